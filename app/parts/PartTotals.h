#pragma once

#include <QString>

#include <QtGlobal>

// The figures of the totals line: the sum of the amounts as text (empty for
// a table without rows) and the area in square metres.
struct PartTotals {
    QString amount;
    double squareMetres = 0;
};

// The totals of rows added one at a time, equal to what the two sum
// statements give for the same rows: amounts are whole numbers and summed
// exactly; areas are summed with compensation, exactly for the whole
// millimetres a scan stores.
class RunningTotals {
public:
    void clear();
    // One row's amount and sizes.
    void add(qint64 amount, double x, double y);
    [[nodiscard]] PartTotals totals() const;

private:
    qint64 mAmounts = 0;
    qint64 mRows = 0;
    double mArea = 0;
    double mCompensation = 0;
};
