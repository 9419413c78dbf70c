#include "ReadAhead.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "CadBusContract.h"

namespace automation {

namespace {

bool readableInBatch(const std::vector<Read>& reads) {
    return std::all_of(reads.begin(), reads.end(), [](const Read& read) {
        return std::any_of(std::begin(cadbus::members::kReadableInBatch),
                           std::end(cadbus::members::kReadableInBatch),
                           [&](const char* name) { return read.member == QLatin1String(name); });
    });
}

}  // namespace

const Object& ItemReads::item() const {
    if (mItemError) {
        throw *mItemError;
    }
    if (!mObject && mSource) {
        mObject = mSource->collection.callObject(QString::fromLatin1(cadbus::members::kItem),
                                                 {mSource->index});
    }
    if (!mObject) {
        throw std::logic_error("ItemReads::item before the item was taken");
    }
    return *mObject;
}

const Read& ItemReads::read(std::size_t position) const {
    if (!mReads || position >= mReads->size()) {
        throw std::out_of_range("ItemReads::read: no read at this position");
    }
    return (*mReads)[position];
}

const PendingResult& ItemReads::answer(std::size_t position) const {
    const Read& asked = read(position);
    if (position >= mAnswers.size()) {
        mAnswers.resize(position + 1);
    }
    std::optional<PendingResult>& answer = mAnswers[position];
    if (!answer) {
        answer = item().callAsync(asked.member, asked.arguments);
    }
    return *answer;
}

void ItemReads::ask(std::size_t position, Read read) {
    (void)this->read(position);
    PendingResult answer = item().callAsync(read.member, read.arguments);
    if (position >= mAnswers.size()) {
        mAnswers.resize(position + 1);
    }
    mAnswers[position] = std::move(answer);
    // The reads are shared with the other items of the batch.
    auto reads = std::make_shared<std::vector<Read>>(*mReads);
    (*reads)[position] = std::move(read);
    mReads = std::move(reads);
}

void ItemReads::takeItem() {
    try {
        mObject = mItemCall.object();
    } catch (const Error& error) {
        mItemError = error;
    }
}

void ItemReads::send(SharedReads reads) {
    if (sent()) {
        return;
    }
    takeItem();
    if (mItemError) {
        return;
    }
    mReads = std::move(reads);
    mAnswers.reserve(mReads->size());
    for (const Read& read : *mReads) {
        mAnswers.emplace_back(mObject->callAsync(read.member, read.arguments));
    }
}

void ItemReads::receive(SharedReads reads, std::vector<PendingResult> answers) {
    takeItem();
    if (mItemError) {
        return;
    }
    mReads = std::move(reads);
    const std::size_t count = std::min(answers.size(), mReads->size());
    mAnswers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        mAnswers.emplace_back(std::move(answers[i]));
    }
}

void ItemReads::receiveColumns(ColumnAnswers answers, SharedReads reads) {
    if (answers.itemError) {
        mItemError = std::move(answers.itemError);
        return;
    }
    mReads = std::move(reads);
    const std::size_t count = std::min(answers.reads.size(), mReads->size());
    mAnswers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        mAnswers.emplace_back(std::move(answers.reads[i]));
    }
}

void ItemReads::receiveRest(std::size_t first, std::vector<PendingResult> answers) {
    const std::size_t end = std::min(first + answers.size(), mReads ? mReads->size() : 0);
    if (end > mAnswers.size()) {
        mAnswers.resize(end);
    }
    for (std::size_t i = first; i < end; ++i) {
        mAnswers[i] = std::move(answers[i - first]);
    }
}

ReadAhead::ReadAhead(Object collection, int count, ReadsOf reads, Window window,
                     std::optional<Batches> batches)
    : mCollection(std::move(collection)),
      mCount(count),
      mReadsOf(std::move(reads)),
      mWindow(window),
      mBatches(std::move(batches)) {
    mWindow.items = std::max(mWindow.items, 1);
    mWindow.reads = std::clamp(mWindow.reads, 1, mWindow.items);
    if (mBatches) {
        mBatches->size = std::clamp(mBatches->size, 1, cadbus::members::kMaxReadItems);
        mBatches->columnsSize =
            std::clamp(mBatches->columnsSize, 1, cadbus::members::kMaxReadItems);
        mBatches->ahead = std::max(mBatches->ahead, 0);
    }
}

ItemReads& ReadAhead::at(int index) {
    if (index < mFirst || index >= mCount) {
        throw std::out_of_range("ReadAhead::at: index out of order or range");
    }
    if (mBatches) {
        try {
            return batchedAt(index);
        } catch (const Error& error) {
            if (!offersNoBatch(error)) {
                throw;
            }
            stopBatches(index);
        }
    }
    return singleAt(index);
}

ItemReads& ReadAhead::singleAt(int index) {
    while (mFirst < index) {
        if (!mItems.empty()) {
            mItems.pop_front();
        }
        ++mFirst;
    }
    const int itemsAhead = std::min(mCount, index + mWindow.items);
    while (mFirst + static_cast<int>(mItems.size()) < itemsAhead) {
        const int position = mFirst + static_cast<int>(mItems.size());
        mItems.push_back(ItemReads(
            mCollection.callAsync(QString::fromLatin1(cadbus::members::kItem), {position})));
    }
    const int readsAhead = std::min(itemsAhead, index + mWindow.reads);
    for (int i = index; i < readsAhead; ++i) {
        ItemReads& item = mItems[static_cast<std::size_t>(i - mFirst)];
        if (!item.sent()) {
            item.send(std::make_shared<const std::vector<Read>>(mReadsOf(i)));
        }
    }
    return mItems.front();
}

void ReadAhead::stopBatches(int index) {
    mBatches.reset();
    mSent.clear();
    mItems.clear();
    mFirst = index;
}

ItemReads& ReadAhead::batchedAt(int index) {
    mFirst = index;
    while (!mSent.empty() && mSent.front().first + mSent.front().count <= index) {
        mSent.pop_front();
    }
    while (mNextBatch < mCount &&
           (static_cast<int>(mSent.size()) <= mBatches->ahead || mNextBatch <= index)) {
        sendBatch();
    }
    // Calls that have come in send the rest of their reads now, so that those
    // are on their way before they are needed.
    for (std::size_t b = 1; b < mSent.size(); ++b) {
        Batch& later = mSent[b];
        if (!later.ready && (later.columns ? later.columns->isFinished()
                                           : later.answers && later.answers->isFinished())) {
            settle(later);
        }
    }
    Batch& batch = mSent.front();
    if (!batch.ready) {
        settle(batch);
    }
    settleRest(batch);
    return batch.items[static_cast<std::size_t>(index - batch.first)];
}

void ReadAhead::sendBatch() {
    Batch batch;
    batch.first = mNextBatch;
    batch.reads = std::make_shared<const std::vector<Read>>(mReadsOf(batch.first));
    const std::vector<Read>& reads = *batch.reads;
    if (!readableInBatch(reads)) {
        // Reads that ReadItems does not make go as single calls.
        batch.count = std::min(mBatches->size, mCount - mNextBatch);
        mNextBatch += batch.count;
        readSingly(batch);
        mSent.push_back(std::move(batch));
        return;
    }
    // Reads that are all first reads are asked whole, unless columns can
    // carry them: the picked items are read again whole for their items.
    const bool columns = mBatches->columns && inColumns(reads);
    batch.whole = mAskWhole || (mBatches->firstReads >= reads.size() && !columns);
    const bool byColumns = !batch.whole && columns;
    batch.count = std::min(byColumns ? mBatches->columnsSize : mBatches->size, mCount - mNextBatch);
    mNextBatch += batch.count;
    const auto end = batch.whole ? reads.end() : reads.begin() + firstReadCount(reads);
    QList<int> indices;
    for (int i = batch.first; i < batch.first + batch.count; ++i) {
        indices.append(i);
    }
    if (byColumns) {
        QStringList members;
        for (auto read = reads.begin(); read != end; ++read) {
            members.append(read->member);
        }
        batch.columns = readColumnsAsync(mCollection, indices, members);
        batch.byColumns = true;
    } else {
        std::vector<EntityRead> asked;
        for (auto read = reads.begin(); read != end; ++read) {
            asked.push_back({read->member, read->arguments});
        }
        batch.answers = readItemsAsync(mCollection, indices, asked);
    }
    mSent.push_back(std::move(batch));
}

std::ptrdiff_t ReadAhead::firstReadCount(const std::vector<Read>& reads) const {
    return static_cast<std::ptrdiff_t>(std::min(mBatches->firstReads, reads.size()));
}

bool ReadAhead::inColumns(const std::vector<Read>& reads) const {
    return std::all_of(reads.begin(), reads.begin() + firstReadCount(reads), [](const Read& read) {
        return read.arguments.isEmpty() && readsInColumns(read.member);
    });
}

void ReadAhead::readSingly(Batch& batch) {
    batch.items.clear();
    for (int i = batch.first; i < batch.first + batch.count; ++i) {
        ItemReads item(mCollection.callAsync(QString::fromLatin1(cadbus::members::kItem), {i}));
        item.send(batch.reads);
        batch.items.push_back(std::move(item));
    }
    batch.ready = true;
}

void ReadAhead::settle(Batch& batch) {
    try {
        if (batch.byColumns) {
            takeColumns(batch);
        } else {
            takeItems(batch);
        }
    } catch (const Error& error) {
        if (offersNoBatch(error)) {
            throw;
        }
        // The call failed as a whole (a host going away): its items are
        // asked one by one, so that each gives what its own calls give.
        batch.answers.reset();
        batch.columns.reset();
        batch.byColumns = false;
        readSingly(batch);
        return;
    }
    askRest(batch);
    batch.ready = true;
}

void ReadAhead::takeItems(Batch& batch) {
    std::vector<ItemAnswers> answers = batch.answers->answers();
    batch.answers.reset();
    batch.items.reserve(answers.size());
    for (ItemAnswers& answer : answers) {
        ItemReads item(std::move(answer.item));
        item.receive(batch.reads, std::move(answer.reads));
        batch.items.push_back(std::move(item));
    }
}

void ReadAhead::takeColumns(Batch& batch) {
    std::vector<ColumnAnswers> answers = batch.columns->answers();
    batch.columns.reset();
    batch.items.reserve(answers.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
        ItemReads item(mCollection, batch.first + static_cast<int>(i));
        item.receiveColumns(std::move(answers[i]), batch.reads);
        batch.items.push_back(std::move(item));
    }
}

void ReadAhead::askRest(Batch& batch) {
    int withItem = 0;
    int picked = 0;
    QList<int> pickedIndices;
    for (std::size_t i = 0; i < batch.items.size(); ++i) {
        const ItemReads& item = batch.items[i];
        if (!item.itemFailed() && mBatches->wantsRest) {
            ++withItem;
            if (mBatches->wantsRest(item)) {
                ++picked;
                if (!batch.whole) {
                    pickedIndices.append(batch.first + static_cast<int>(i));
                    batch.picked.push_back(i);
                }
            }
        }
    }
    // While most items are picked, the next calls ask everything at once, so
    // that a drawing of parts takes one call per run of items and a plan,
    // where few are, reads the rest of the kept ones only.
    mAskWhole = withItem > 0 && 2 * picked > withItem;
    if (pickedIndices.isEmpty()) {
        return;
    }
    // Answers by columns came without their items: the picked ones are read
    // again whole, so that each has its item and all its answers come from
    // that item.
    batch.restFrom = batch.byColumns ? 0 : mBatches->firstReads;
    std::vector<EntityRead> rest;
    for (std::size_t k = batch.restFrom; k < batch.reads->size(); ++k) {
        rest.push_back({(*batch.reads)[k].member, (*batch.reads)[k].arguments});
    }
    batch.rest = readItemsAsync(mCollection, pickedIndices, rest);
}

void ReadAhead::settleRest(Batch& batch) {
    if (!batch.rest) {
        return;
    }
    std::vector<ItemAnswers> answers;
    try {
        answers = batch.rest->answers();
    } catch (const Error&) {
        // The rest is asked of each item itself when taken.
        batch.rest.reset();
        return;
    }
    batch.rest.reset();
    for (std::size_t k = 0; k < batch.picked.size() && k < answers.size(); ++k) {
        ItemReads& item = batch.items[batch.picked[k]];
        ItemAnswers& answer = answers[k];
        if (batch.restFrom == 0) {
            ItemReads whole(std::move(answer.item));
            whole.receive(batch.reads, std::move(answer.reads));
            item = std::move(whole);
            continue;
        }
        // The position must still hold the same item; should the collection
        // have changed in between, its reads are asked of the item itself
        // when taken.
        if (!answer.item.failed() && answer.item.object().path() == item.item().path()) {
            item.receiveRest(mBatches->firstReads, std::move(answer.reads));
        }
    }
}

}  // namespace automation
