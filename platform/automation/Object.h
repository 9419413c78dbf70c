#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>
#include <variant>

#include "AutomationError.h"

namespace automation {

class PendingResult;

// A reference to an object of a running application: a proxy that calls its
// members by name, late-bound, with variant arguments. The connection is part
// of the reference, so a direct (peer-to-peer) connection serves as well as
// the session bus; on a peer connection the service is empty.
//
// Arguments go out as their bus types: int as a 32-bit integer, bool, double,
// QString, QList<qint16> as an array of 16-bit integers, QVariantList as an
// array of variants, an Object as its object path.
//
// Results come back as plain values: numbers, texts, QList<double> and
// QList<qint16> for arrays of those, QVariantList for arrays of variants and
// for structures, and Object for every object path, on the same connection
// and service. Every call has automatic start of services switched off, so a
// name without an owner fails instead of starting a program.
class Object {
public:
    Object() = default;
    Object(QDBusConnection connection, QString service, QString path, QString interface = {});

    [[nodiscard]] bool isNull() const { return mPath.isEmpty(); }
    [[nodiscard]] const QDBusConnection& connection() const { return mConnection; }
    [[nodiscard]] const QString& service() const { return mService; }
    [[nodiscard]] const QString& path() const { return mPath; }
    // The interface the calls name; empty lets the server choose by member.
    [[nodiscard]] const QString& interface() const { return mInterface; }

    // The same object seen through another interface. No call is made: the
    // first call through the result fails when the object does not answer
    // that interface.
    [[nodiscard]] Object as(const QString& interface) const;

    // Calls a member and waits for the answer; throws Error on failure.
    // call() gives the first out value (an invalid variant when there is
    // none), callValues() all of them in order.
    QVariant call(const QString& member, const QVariantList& arguments = {}) const;
    QVariantList callValues(const QString& member, const QVariantList& arguments = {}) const;
    // A call whose result must be an object reference.
    [[nodiscard]] Object callObject(const QString& member,
                                    const QVariantList& arguments = {}) const;

    // Sends the call and returns at once, so that several calls can be on
    // their way together; the answer is taken from the PendingResult.
    [[nodiscard]] PendingResult callAsync(const QString& member,
                                          const QVariantList& arguments = {}) const;

    friend bool operator==(const Object& a, const Object& b) {
        return a.mConnection.name() == b.mConnection.name() && a.mService == b.mService &&
               a.mPath == b.mPath && a.mInterface == b.mInterface;
    }

private:
    friend class PendingResult;
    [[nodiscard]] QDBusMessage message(const QString& member, const QVariantList& arguments) const;
    [[nodiscard]] QVariantList results(const QDBusMessage& reply) const;

    QDBusConnection mConnection{QString()};
    QString mService;
    QString mPath;
    QString mInterface;
};

// The answer of an asynchronous call. values() and value() wait for it when
// it has not come yet and throw the same Error as a synchronous call would.
// An answer that came another way (inside a batch) is ready from the start.
// Small to hold and copy: batches keep one per read of every entity.
class PendingResult {
public:
    PendingResult(Object target, const QDBusPendingCall& call)
        : mState(std::make_shared<const Waiting>(Waiting{std::move(target), call})) {}
    // A call's plain out values, as values() gives them.
    explicit PendingResult(QVariantList values) : mState(std::move(values)) {}
    // A call that failed with `error`.
    explicit PendingResult(const Error& error) : mState(std::make_shared<const Error>(error)) {}

    [[nodiscard]] bool isFinished() const;
    [[nodiscard]] bool failed() const;
    [[nodiscard]] QVariantList values() const;
    [[nodiscard]] QVariant value() const;
    [[nodiscard]] Object object() const;

private:
    // A call on its way: the object it was made on, which reads its reply.
    struct Waiting {
        Object target;
        QDBusPendingCall call;
    };
    std::variant<QVariantList, std::shared_ptr<const Error>, std::shared_ptr<const Waiting>> mState;
};

// The object of a first out value, or Error when it is no object reference.
[[nodiscard]] Object toObject(const QVariant& value, const QString& member);

}  // namespace automation

Q_DECLARE_METATYPE(automation::Object)
