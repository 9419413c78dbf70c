/*
 * Writes the parts list into a new spreadsheet through the spreadsheet wrapper. A Sheet owns the
 * application and workbook of one export: it writes a header, then fills rows cell by cell in
 * columns A to D, and hands the workbook over on release. exportAllRecords reads the grouping
 * query's sums, while exportSelectedRecords walks the table's own cursor. Both round lengths half
 * to even through wholeLength.
 */
#include "ExcelExport.h"

#include <cmath>
#include <limits>
#include <memory>

#include "PartStore.h"
#include "Query.h"
#include "Spreadsheet.h"
#include "Table.h"

namespace {

// Works from the floor, so negative values round the same way: for -0.5 the floor is -1, which is
// odd, so the result is 0; 601.5 has floor 601 and gives 602.
double roundHalfToEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;
    double rounded = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) {
        rounded = below + 1.0;
    }
    return rounded + 0.0;  // no "-0" for small negative lengths
}

// An amount as a 32-bit number; a sum beyond that range still goes as a
// number instead of wrapping around.
QVariant amountValue(double amount) {
    // A value inside the 32-bit range goes as an integer; e.g. a summed 3e9 stays a double.
    const double rounded = roundHalfToEven(amount);
    if (rounded >= std::numeric_limits<qint32>::min() &&
        rounded <= std::numeric_limits<qint32>::max()) {
        return QVariant(static_cast<qint32>(rounded));
    }
    return QVariant(rounded);
}

// One spreadsheet application for one export, with the sheet filled cell by
// cell, row by row, A to D.
class Sheet {
public:
    explicit Sheet(spreadsheet::Factory& spreadsheets) {
        // The user's default locale id is passed to each wrapper call that takes one.
        const int locale = spreadsheet::userDefaultLocaleId();
        mApplication = spreadsheets.createApplication();
        mApplication->setVisible(locale, true);
        mWorkbook = mApplication->workbooks().add(spreadsheet::xlWBATWorksheet, locale);
    }

    void writeRow(int row, const QVariant& x, const QVariant& y, const QVariant& amount,
                  const QVariant& name) {
        put(QStringLiteral("A%1").arg(row), x);
        put(QStringLiteral("B%1").arg(row), y);
        put(QStringLiteral("C%1").arg(row), amount);
        put(QStringLiteral("D%1").arg(row), name);
    }

    void writeHeader() {
        writeRow(1, QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Amount"),
                 QStringLiteral("Name"));
    }

    // Hands the workbook over on the normal path; on a failure path the
    // application's destructor does it, keeping what was written.
    void release() {
        // The workbook wrapper is dropped before the application is released.
        mWorkbook.reset();
        mApplication->release();
    }

private:
    void put(const QString& cell, const QVariant& value) {
        mApplication->range(cell, cell)->setValue(value);
    }

    std::unique_ptr<spreadsheet::Application> mApplication;
    std::unique_ptr<spreadsheet::Workbook> mWorkbook;
};

}  // namespace

double wholeLength(double value) {
    return roundHalfToEven(value);
}

void exportAllRecords(dataset::Table& spec, dataset::Query& specGroup,
                      spreadsheet::Factory& spreadsheets) {
    specGroup.close();
    specGroup.open();
    Sheet sheet(spreadsheets);
    sheet.writeHeader();
    // An empty table skips the walk, but the header is still written and the spreadsheet still
    // shown.
    if (spec.recordCount() != 0) {
        specGroup.first();
        // The count is taken after first(), and next() runs once per row, so group i lands in row
        // i + 2.
        const int groups = specGroup.recordCount();
        for (int i = 0; i < groups; ++i) {
            const QString name = specGroup.isNull(specfield::kName)
                                     ? QString()
                                     : specGroup.value(specfield::kName).toString();
            // The sum is read as a float, since a summed amount can leave the 32-bit range.
            sheet.writeRow(i + 2, wholeLength(specGroup.asFloat(specfield::kX)),
                           wholeLength(specGroup.asFloat(specfield::kY)),
                           amountValue(specGroup.asFloat(specsql::kSum)), name);
            specGroup.next();
        }
    }
    specGroup.close();
    sheet.release();
}

void exportSelectedRecords(dataset::Table& spec, const std::function<bool()>& isCurrentSelected,
                           spreadsheet::Factory& spreadsheets) {
    Sheet sheet(spreadsheets);
    sheet.writeHeader();
    const int records = spec.recordCount();
    if (records != 0) {
        spec.first();
        for (int i = 0; i < records; ++i) {
            if (isCurrentSelected()) {
                const dataset::Field& name = spec.fieldByName(specfield::kName);
                sheet.writeRow(
                    i + 2, wholeLength(spec.fieldByName(specfield::kX).asFloat()),
                    wholeLength(spec.fieldByName(specfield::kY).asFloat()),
                    QVariant(static_cast<qint32>(spec.fieldByName(specfield::kAmount).asInteger())),
                    name.isNull() ? QString() : name.value().toString());
            }
            spec.next();
        }
    }
    sheet.release();
}
