/*
 * Reads the cut list straight from the table file with its own SQL: the rows of spec in rowid
 * order, each joined by Handle to the boards that PartBoards returns. Each row is filtered, given
 * its board and grain, and merged into the first equal line through a key-to-index map, kept
 * separately for rows with and without a board. The counts of dropped rows become translated texts
 * in leftOut. packParts then turns the lines with a board into the cutting library's parts.
 */
#include "CutListRows.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "Connection.h"
#include "CuttingSettings.h"
#include "Grain.h"
#include "PartBoards.h"
#include "Statement.h"

namespace {

using LineKey = std::tuple<double, double, QString, QString, QString, double, bool>;

LineKey lineKey(const CutListRow& row) {
    // Two rows merge only when size, caption, type, board and grain all match; there are no edges
    // in this key.
    return {row.length, row.width, row.name, row.type, row.material, row.thickness, row.grain};
}

}  // namespace

CutList readCutList(const QString& tableFile, const CuttingSettings& settings) {
    const std::shared_ptr<dataset::Connection> connection = dataset::Connection::open(tableFile);
    // All boards are read once, before the walk; a row whose handle has no entry here goes to
    // withoutBoard.
    const std::map<QString, PartBoard> boards = PartBoards(tableFile).all();

    int withoutBoard = 0;
    int withoutSize = 0;
    int withoutAmount = 0;
    CutList list;
    std::map<LineKey, std::size_t> lines;
    std::map<LineKey, std::size_t> linesWithoutBoard;
    dataset::Statement select(*connection,
                              QStringLiteral("SELECT X, Y, Kol_vo, Name, Tip, Handle FROM spec "
                                             "ORDER BY rowid"));
    while (select.step()) {
        const QVariant x = select.column(0);
        const QVariant y = select.column(1);
        const QVariant amount = select.column(2);
        // isNull comes first because a null converts to 0; the !(> 0) form also rejects NaN, and a
        // text such as "abc" converts to 0 and is dropped.
        if (x.isNull() || y.isNull() || !(x.toDouble() > 0) || !(y.toDouble() > 0) ||
            !std::isfinite(x.toDouble()) || !std::isfinite(y.toDouble())) {
            ++withoutSize;
            continue;
        }
        // An amount that is null, 0, negative, or a text that toInt turns into 0 is counted and
        // dropped.
        if (amount.isNull() || amount.toInt() <= 0) {
            ++withoutAmount;
            continue;
        }
        CutListRow row;
        row.length = x.toDouble();
        row.width = y.toDouble();
        row.quantity = amount.toInt();
        row.name = select.column(3).toString();
        row.type = select.column(4).toString();
        const auto board = boards.find(select.column(5).toString());
        const bool hasBoard = board != boards.end();
        if (hasBoard) {
            row.material = board->second.material;
            row.thickness = board->second.thickness;
        } else {
            ++withoutBoard;
        }
        // A row without a board has no mark from the drawing, so only its type decides its grain.
        row.grain =
            hasGrain(hasBoard ? board->second.grain : std::nullopt, row.type, settings.grainTypes);
        std::vector<CutListRow>& rows = hasBoard ? list.rows : list.withoutBoard;
        auto& keys = hasBoard ? lines : linesWithoutBoard;
        // The first equal row keeps its place and takes the later amounts; e.g. quantities 2 and 3
        // of equal rows give one line of 5.
        const auto [line, added] = keys.emplace(lineKey(row), rows.size());
        if (added) {
            rows.push_back(row);
        } else {
            rows[line->second].quantity += row.quantity;
        }
    }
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

std::vector<cutlist::Part> packParts(const CutList& list) {
    std::vector<cutlist::Part> parts;
    parts.reserve(list.rows.size());
    for (const CutListRow& row : list.rows) {
        cutlist::Part part;
        part.length = row.length;
        part.width = row.width;
        part.quantity = row.quantity;
        // The caption falls back to the type when the name is empty.
        part.label = (row.name.isEmpty() ? row.type : row.name).toStdString();
        part.material = row.material.toStdString();
        part.thickness = row.thickness;
        part.grain = row.grain;
        parts.push_back(std::move(part));
    }
    return parts;
}
