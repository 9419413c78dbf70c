#pragma once

#include <QDBusPendingCall>
#include <QList>
#include <QStringList>

#include <optional>
#include <vector>

#include "AutomationError.h"
#include "Object.h"

namespace automation {

// The answers for one entity of ReadColumns, each exactly what the single
// call gives, errors included: the error of its Item when that failed (and
// then no reads), else the answer of each member in the order asked.
struct ColumnAnswers {
    std::optional<Error> itemError;
    std::vector<PendingResult> reads;
};

// ReadColumns on its way to the host. answers() waits for the reply and takes
// its arrays apart, entity by entity; when the call as a whole fails it
// throws its Error (a host without the member: a name ending in
// ".UnknownMethod").
class PendingColumns {
public:
    PendingColumns(Object modelSpace, const QDBusPendingCall& call, qsizetype count,
                   qsizetype members)
        : mModelSpace(std::move(modelSpace)), mCall(call), mCount(count), mMembers(members) {}

    [[nodiscard]] bool isFinished() const { return mCall.isFinished(); }
    [[nodiscard]] std::vector<ColumnAnswers> answers() const;

private:
    Object mModelSpace;
    QDBusPendingCall mCall;
    qsizetype mCount;
    qsizetype mMembers;
};

// Whether ReadColumns answers this member: a read without arguments that
// answers numbers or one text.
[[nodiscard]] bool readsInColumns(const QString& member);

// Sends ReadColumns for these model-space indices and members to the host of
// `modelSpace`. At most cadbus::members::kMaxReadItems indices per call.
[[nodiscard]] PendingColumns readColumnsAsync(const Object& modelSpace, const QList<int>& indices,
                                              const QStringList& memberNames);

// Whether the host of `modelSpace` lists ReadColumns for it.
[[nodiscard]] bool offersColumnReads(const Object& modelSpace);

}  // namespace automation
