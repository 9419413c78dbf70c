#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "AutomationError.h"
#include "ColumnReads.h"
#include "ItemReads.h"
#include "Object.h"

namespace automation {

// One call to make on an item: a member and its arguments.
struct Read {
    QString member;
    QVariantList arguments = {};
};

// The reads of an item, shared by the items of a batch.
using SharedReads = std::shared_ptr<const std::vector<Read>>;

// The answers for one item of a collection: the item itself, as its Item call
// gave it, and the reads asked of it, in the order they were listed.
class ItemReads {
public:
    // Whether the collection refused the item; item() then throws its error.
    [[nodiscard]] bool itemFailed() const { return mItemError.has_value(); }
    // The item, or the error the collection answered with.
    [[nodiscard]] const Object& item() const;
    // What was asked at `position`, and its answer, which throws the error the
    // host answered with when it is taken. Only for an item that did not fail.
    // A read a batch left out (ReadAhead::Batches) is asked when it is taken.
    [[nodiscard]] const Read& read(std::size_t position) const;
    [[nodiscard]] const PendingResult& answer(std::size_t position) const;
    // Asks the read at `position` again, in another form (a host that refused
    // one member may offer another); the new answer replaces the old one.
    void ask(std::size_t position, Read read);

private:
    friend class ReadAhead;
    explicit ItemReads(PendingResult item) : mItemCall(std::move(item)) {}
    // An item whose answers come without the item itself (ReadColumns): its
    // Item call is made when item() is first taken.
    ItemReads(Object collection, int index)
        : mItemCall(QVariantList()), mSource(Source{std::move(collection), index}) {}
    // Takes the item's answer and sends its reads, once.
    void send(SharedReads reads);
    // Takes the item and the answers a batch brought; the reads from
    // answers.size() on are left to be asked when taken.
    void receive(SharedReads reads, std::vector<PendingResult> answers);
    // Takes the answers of the reads from `first` on, brought by a later batch.
    void receiveRest(std::size_t first, std::vector<PendingResult> answers);
    // Takes what ReadColumns answered: the error of the Item, or the answers
    // of the first reads.
    void receiveColumns(ColumnAnswers answers, SharedReads reads);
    [[nodiscard]] bool sent() const {
        return mObject.has_value() || mItemError.has_value() || mSource.has_value();
    }
    void takeItem();

    struct Source {
        Object collection;
        int index = 0;
    };

    PendingResult mItemCall;
    std::optional<Source> mSource;
    mutable std::optional<Object> mObject;
    std::optional<Error> mItemError;
    SharedReads mReads;
    // The answers so far, by position; shorter than the reads while the last
    // ones have not been asked.
    mutable std::vector<std::optional<PendingResult>> mAnswers;
};

// The items of a collection read ahead of time: while item i is handled, the
// Item calls of the next items and the reads of the next few are already on
// their way, so the host works while the caller does. Only for reads that
// change nothing. Each answer is still taken, errors included, in the order
// the caller asks for them, so the caller sees what calls made one after
// another would have given.
//
// A host that offers ReadItems answers whole runs of items in one reply
// (Batches); the answers are the same.
class ReadAhead {
public:
    struct Window {
        int items = 96;  // Item calls on their way beyond the current item
        int reads = 48;  // items whose reads are on their way
    };

    // Reading through ReadItems, `size` items a call, `ahead` calls on their
    // way beyond the current one. The reads from `firstReads` on are asked
    // only for the items `wantsRest` picks once the reads before it are
    // answered (the items a filter keeps); the others ask them when taken.
    // Once most items of a call were picked, the next calls ask everything at
    // once.
    //
    // With `columns` (a host that offers ReadColumns), first reads that it
    // answers go through it; that brings no items, so the picked ones are
    // then read again whole through ReadItems, each with its item, and the
    // others make their Item call only if item() is taken. Such a call
    // carries `columnsSize` items. Reads that are all first reads go through
    // it too when it answers them all.
    struct Batches {
        int size = 256;
        int ahead = 3;
        std::size_t firstReads = std::numeric_limits<std::size_t>::max();
        std::function<bool(const ItemReads&)> wantsRest = {};
        bool columns = false;
        int columnsSize = 1024;
    };

    // The reads of item `index`; asked when they are sent, so that a caller
    // may change what later items are asked.
    using ReadsOf = std::function<std::vector<Read>(int index)>;

    ReadAhead(Object collection, int count, ReadsOf reads, Window window,
              std::optional<Batches> batches = std::nullopt);
    ReadAhead(Object collection, int count, ReadsOf reads)
        : ReadAhead(std::move(collection), count, std::move(reads), Window{}) {}

    // The answers for item `index`, with those of the next items sent. The
    // index never goes back; the answers of earlier items are dropped.
    [[nodiscard]] ItemReads& at(int index);

private:
    struct Batch {
        int first = 0;
        int count = 0;
        SharedReads reads;
        bool whole = false;  // every read asked, not only the first ones
        std::optional<PendingItems> answers;
        std::optional<PendingColumns> columns;  // the first reads, by ReadColumns
        bool byColumns = false;
        std::optional<PendingItems> rest;  // of the picked items
        std::size_t restFrom = 0;          // the first read the rest asks
        std::vector<std::size_t> picked;
        std::vector<ItemReads> items;
        bool ready = false;
    };

    ItemReads& singleAt(int index);
    ItemReads& batchedAt(int index);
    void sendBatch();
    // How many reads from the front are first reads, and whether ReadColumns
    // answers them all.
    [[nodiscard]] std::ptrdiff_t firstReadCount(const std::vector<Read>& reads) const;
    [[nodiscard]] bool inColumns(const std::vector<Read>& reads) const;
    void settle(Batch& batch);
    void takeItems(Batch& batch);
    void takeColumns(Batch& batch);
    void askRest(Batch& batch);
    void readSingly(Batch& batch);
    void settleRest(Batch& batch);
    // From `index` on, every item is read with single calls.
    void stopBatches(int index);

    Object mCollection;
    int mCount;
    ReadsOf mReadsOf;
    Window mWindow;
    int mFirst = 0;
    std::deque<ItemReads> mItems;

    std::optional<Batches> mBatches;
    int mNextBatch = 0;
    bool mAskWhole = false;
    std::deque<Batch> mSent;
};

}  // namespace automation
