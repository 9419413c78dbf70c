#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "Part.h"
#include "PartTotals.h"
#include "Query.h"
#include "Table.h"
#include "Transaction.h"

class PartStore;

// The data module: the parts table `spec`, its scratch and grouping queries,
// the totals, and the table's notifications passed on as signals. It knows
// nothing of windows or of the drawing.
class Tbase : public QObject {
    Q_OBJECT
public:
    explicit Tbase(QObject* parent = nullptr);
    ~Tbase() override;

    // Points the table and the queries at the data folder, opens the parts
    // store (upgrading an older file) and runs the grouping once. Throws
    // when the table file cannot be opened or is refused; start-up shows
    // that and goes on.
    void DataModuleCreate();
    void DataModuleDestroy();

    dataset::Table spec;
    dataset::Query QSpec;
    dataset::Query SpecGroup;

    // Typing into a bound grid cell puts the current row into edit mode.
    static constexpr bool SpecSourceAutoEdit = true;

    // The file the table lives in.
    [[nodiscard]] QString tableFile() const;
    // The store of the table file, opened on first use; throws as
    // DataModuleCreate does for a file it refuses, every time it is asked,
    // so that nothing writes to such a file.
    [[nodiscard]] PartStore& store();

    // A field of the current row as text, and the row's entity position.
    [[nodiscard]] QString currentText(const QString& field);
    [[nodiscard]] int currentIndex();

    // The amount and area of every row. Between startRefill and endRefill
    // they are running sums kept from each post, so that a scan pays nothing
    // per row for them; otherwise the two sum statements are run.
    [[nodiscard]] PartTotals totals();

    // Empties the table for a scan that refills it with insertPart until
    // endRefill. The emptying and every row posted until then are one
    // transaction of the table file: a program killed in between leaves the
    // rows it had before. endRefill makes them lasting, and throws when they
    // cannot be; then the table holds its rows from before the refill.
    void startRefill();
    void endRefill();
    [[nodiscard]] bool refilling() const { return mRefilling; }
    // Posts one new row at the cursor with the part's eight fields, and
    // keeps the rest of it beside the row (written with the refill's rows).
    void insertPart(const Part& part);

signals:
    // After a row was posted, before the cursor moves on.
    void afterPost();
    // A refill ended, with or without rows: the totals are the table's again.
    void refillEnded();
    // Before the cursor leaves a row, and after it reached one.
    void beforeScroll();
    void afterScroll();
    // The caption or the type of the current row was changed.
    void nameOrTipChanged();

private:
    void specAfterPost();
    void specBeforeScroll();
    void specAfterScroll();
    void specNameChange(dataset::Field& field);
    void specTipChange(dataset::Field& field);

    bool mRefilling = false;
    std::unique_ptr<dataset::Transaction> mRefill;
    RunningTotals mRunning;
    const Part* mPosting = nullptr;  // the part insertPart is posting
    qint64 mPostedRow = 0;           // its row, once posted
    std::unique_ptr<PartStore> mStore;
};
