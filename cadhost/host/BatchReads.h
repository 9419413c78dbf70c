#pragma once

#include <QString>
#include <QVariantList>

#include "CallAnswer.h"

namespace cadhost {

// Whether the host offers ReadItems, ReadColumns and ReadLeaves. Only a host built for
// tests leaves them out, so that a client's way without them can be tested on
// a real host.
void setBatchReadsOffered(bool offered);
[[nodiscard]] bool batchReadsOffered();
// Whether ReadColumns is offered, as long as batch reads are.
void setColumnReadsOffered(bool offered);
[[nodiscard]] bool columnReadsOffered();

// Fails a batch read `member` with InvalidArgument: "member: message".
[[noreturn]] void invalidBatch(const char* member, const QString& message);

// The indices argument (ai) of a batch read `member`; InvalidArgument for
// more than one call may carry.
[[nodiscard]] QList<int> batchIndices(const char* member, const QVariant& argument);

// ReadItems (ai indices, a(sav) reads) on the model space at `modelSpacePath`:
// the reply's one argument, a(ssoa(ssav)). Every Item and every read is made
// through `answer`, the host's own way of answering a single call, so each
// answer is the single call's. Throws BusError (InvalidArgument) for a member
// that is not a read and for more indices than one call may carry.
[[nodiscard]] QVariantList readItems(const QString& modelSpacePath, const QVariantList& arguments,
                                     const AnswerCall& answer);

}  // namespace cadhost
