#pragma once

#include <QString>
#include <QVariant>

#include <memory>

#include "SpreadsheetError.h"

namespace spreadsheet {

// A workbook of several worksheets written straight to an .xlsx file, for
// exports that need more than the one sheet of the automation model: sheets
// of their own, numbers as numbers, a frozen header.
class BookFile {
public:
    // Starts the workbook; nothing is written before save(). Throws
    // WriteError when it cannot be started.
    explicit BookFile(const QString& path);
    ~BookFile();
    BookFile(const BookFile&) = delete;
    BookFile& operator=(const BookFile&) = delete;

    // Adds a worksheet and makes it the one the calls below fill. A name the
    // spreadsheet would refuse is made fit: []:*?/\ become "_", it is cut to
    // 31 characters, an empty one is "Sheet", and a name already taken gets
    // " (2)", " (3)", ... Returns the name the sheet got.
    QString addSheet(const QString& name);
    // Puts a value into a cell (0-based) of the current sheet: a text stays a
    // text, a number is a number, a null variant leaves the cell empty.
    void setCell(int row, int column, const QVariant& value);
    // Keeps the first rows in view while the rest scrolls.
    void freezeRows(int rows);
    void setColumnWidth(int column, double characters);
    // Writes the file. Throws WriteError.
    void save();

    [[nodiscard]] const QString& path() const { return mPath; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QString mPath;
};

}  // namespace spreadsheet
