#pragma once

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

#include "AutomationError.h"
#include "Object.h"

namespace automation {

// A member called on each entity of a batch, with its arguments.
struct EntityRead {
    QString member;
    QVariantList arguments;
};

// The answers for one entity, each ready and exactly what the single call
// gives, errors included: its Item, then each read in the order asked. When
// Item failed there are no reads.
struct ItemAnswers {
    PendingResult item;
    std::vector<PendingResult> reads;
};

// ReadItems on its way to the host. answers() waits for the reply; the
// answer of every Item and read is then exactly what the single call would
// give, errors included. When the call as a whole fails, answers() throws
// its Error; a host that does not offer ReadItems fails it with a name
// ending in ".UnknownMethod" (see offersNoBatch).
class PendingItems {
public:
    PendingItems(Object modelSpace, const QDBusPendingCall& call, qsizetype count)
        : mModelSpace(std::move(modelSpace)), mCall(call), mCount(count) {}

    [[nodiscard]] bool isFinished() const { return mCall.isFinished(); }
    [[nodiscard]] std::vector<ItemAnswers> answers() const;

private:
    Object mModelSpace;
    QDBusPendingCall mCall;
    qsizetype mCount;
};

// The reply of a batch read on `modelSpace`, once it has come; throws the
// Error it failed with, or NoReply.
[[nodiscard]] QDBusMessage batchReply(const QDBusPendingCall& pending, const Object& modelSpace);

// Sends ReadItems for these model-space indices and reads to the host of
// `modelSpace`. At most cadbus::members::kMaxReadItems indices per call.
[[nodiscard]] PendingItems readItemsAsync(const Object& modelSpace, const QList<int>& indices,
                                          const std::vector<EntityRead>& reads);

// Whether the host of `modelSpace` lists ReadItems for it when asked what it
// offers (D-Bus introspection); false also when it cannot be asked.
[[nodiscard]] bool offersItemReads(const Object& modelSpace);
// The same for any member of the model space.
[[nodiscard]] bool offersModelSpaceMember(const Object& modelSpace, const char* member);

// Whether an error of ReadItems says that the host lacks the member, so that
// the single calls must be made instead.
[[nodiscard]] bool offersNoBatch(const Error& error);

}  // namespace automation
