#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "CutInput.h"

struct CuttingSettings;

// One line of the cut list: equal parts of one board with the same caption,
// type and grain, their amounts summed.
struct CutListRow {
    double length = 0;
    double width = 0;
    int quantity = 0;
    QString name;
    QString type;
    QString material;
    double thickness = 0;
    bool grain = false;
};

// The parts of the whole table, read from the table file without moving the
// table's cursor, with the board each part got at its last scan.
struct CutList {
    // In the order of the table, equal lines merged into the first.
    std::vector<CutListRow> rows;
    // The parts that have no board (no material, no thickness), merged the
    // same way; the plan cannot place them, the workbook lists them apart.
    std::vector<CutListRow> withoutBoard;
    // Why rows of the table have no line, one text per reason with the count.
    QStringList leftOut;
};

// Reads the parts of `spec` in the table file and the boards beside them.
// Rows with no board (typed in by hand, or kept from before boards were
// scanned) go to withoutBoard; rows with no length or width and rows with an
// amount of 0 or less are left out. A part has grain by its mark in the drawing, else
// when its type is one of the types with grain.
[[nodiscard]] CutList readCutList(const QString& tableFile, const CuttingSettings& settings);

// The packing's parts.
[[nodiscard]] std::vector<cutlist::Part> packParts(const CutList& list);
