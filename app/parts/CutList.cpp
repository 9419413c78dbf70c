/*
 * Turns the parts read from the table into the cut list, and that list into the cutting library's
 * parts. makeCutList drops rows without a positive, finite length and width or without a positive
 * amount, then decides each kept row's grain. It merges equal rows through a map from a key of the
 * row's fields to the index of the row's first line, one map for rows with a board and one for
 * rows without. cutParts converts only the lines with a board, each through cutPart.
 */
#include "CutList.h"

#include <QCoreApplication>

#include <cmath>
#include <map>
#include <tuple>

#include "Grain.h"

namespace {

using LineKey = std::tuple<double, double, QString, QString, QString, double, bool, QStringList>;

LineKey lineKey(const Part& line) {
    // x and y are read without a check because makeCutList builds a key only after it has found
    // both to hold a positive size.
    return {*line.x,
            *line.y,
            line.name,
            line.tip,
            line.material,
            line.thickness.value_or(0),
            line.grain.value_or(false),
            QStringList(line.edges.begin(), line.edges.end())};
}

bool positive(const std::optional<double>& size) {
    // Rejects nothing, zero, negative, infinite and NaN sizes; NaN already fails the > 0 test.
    return size && *size > 0 && std::isfinite(*size);
}

}  // namespace

CutList makeCutList(const std::vector<Part>& parts, const QStringList& grainTypes) {
    int withoutBoard = 0;
    int withoutSize = 0;
    int withoutAmount = 0;
    CutList list;
    std::map<LineKey, std::size_t> lines;
    std::map<LineKey, std::size_t> linesWithoutBoard;
    for (const Part& part : parts) {
        if (!positive(part.x) || !positive(part.y)) {
            ++withoutSize;
            continue;
        }
        if (!part.amount || *part.amount <= 0) {
            ++withoutAmount;
            continue;
        }
        Part line = part;
        // Grain is decided before the key is built, so a row marked "1" and a row whose type has
        // grain merge when everything else matches.
        line.grain = hasGrain(part.grain, part.tip, grainTypes);
        const bool hasBoard = line.hasBoard();
        if (!hasBoard) {
            ++withoutBoard;
        }
        std::vector<Part>& into = hasBoard ? list.lines : list.withoutBoard;
        auto& keys = hasBoard ? lines : linesWithoutBoard;
        // emplace keeps the first index for a key; e.g. three rows equal in every key field, with
        // amounts 2, 1 and 4, give one line at the first row's place with amount 7.
        const auto [at, added] = keys.emplace(lineKey(line), into.size());
        if (added) {
            into.push_back(std::move(line));
        } else {
            *into[at->second].amount += *line.amount;
        }
    }
    // translate with a count fills %n and picks the plural form for that number.
    const auto rows = [](const char* text, int count) {
        return QCoreApplication::translate("CutList", text, nullptr, count);
    };
    if (withoutBoard > 0) {
        list.leftOut << rows("%n row(s) without thickness: scan the drawing again", withoutBoard);
    }
    if (withoutSize > 0) {
        list.leftOut << rows("%n row(s) without length or width", withoutSize);
    }
    if (withoutAmount > 0) {
        list.leftOut << rows("%n row(s) with no amount", withoutAmount);
    }
    return list;
}

cutlist::Part cutPart(const Part& line) {
    cutlist::Part part;
    part.length = line.x.value_or(0);
    part.width = line.y.value_or(0);
    part.quantity = line.amount.value_or(0);
    part.label = (line.name.isEmpty() ? line.tip : line.name).toStdString();
    part.material = line.material.toStdString();
    part.thickness = line.thickness.value_or(0);
    part.grain = line.grain.value_or(false);
    // Edges go over by index, so the library gets them in the same order as PartEdges.
    for (std::size_t i = 0; i < kEdgeCount; ++i) {
        part.edges[i] = line.edges[i].toStdString();
    }
    return part;
}

std::vector<cutlist::Part> cutParts(const CutList& list) {
    std::vector<cutlist::Part> parts;
    parts.reserve(list.lines.size());
    for (const Part& line : list.lines) {
        parts.push_back(cutPart(line));
    }
    return parts;
}
