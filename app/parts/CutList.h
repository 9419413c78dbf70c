#pragma once

#include <QStringList>

#include <vector>

#include "CutInput.h"
#include "Part.h"

// The cut list: the parts of the table that the saw cuts, in the order of
// the table, equal parts (the same size, caption, type, board, grain and
// edges) merged into the first with their amounts summed. Each line's grain
// is decided: its mark in the drawing, else its type's.
struct CutList {
    std::vector<Part> lines;
    // The parts that have no board (no material, no thickness), merged the
    // same way; the plan cannot place them, the workbook lists them apart.
    std::vector<Part> withoutBoard;
    // Why rows of the table have no line, one text per reason with the count.
    QStringList leftOut;
};

// Rows with no board (typed in by hand, or kept from before boards were
// scanned) go to withoutBoard; rows with no length or width and rows with an
// amount of 0 or less are left out.
[[nodiscard]] CutList makeCutList(const std::vector<Part>& parts, const QStringList& grainTypes);

// A line as the cutting library takes it: the one place where a part becomes
// the library's.
[[nodiscard]] cutlist::Part cutPart(const Part& line);
[[nodiscard]] std::vector<cutlist::Part> cutParts(const CutList& list);
