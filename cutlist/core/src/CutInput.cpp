/*
 * Checks the settings and parts before they are planned and, for the first fault found, returns a
 * readable message saying what is wrong and the value given; nothing at all means the input may be
 * used. sheetFor picks a board's sheet size, falling back to the default sheet.
 */
#include "CutInput.h"

#include <cmath>
#include <sstream>

namespace cutlist {

namespace {

// NaN and infinity fail both checks, so a parsed garbage value is caught here.
bool positive(double v) {
    return std::isfinite(v) && v > 0;
}
bool nonNegative(double v) {
    return std::isfinite(v) && v >= 0;
}

std::string number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

SheetSize Settings::sheetFor(const Board& board) const {
    const auto found = sheets.find(board);
    return found == sheets.end() ? defaultSheet : found->second;
}

std::optional<std::string> settingsError(const Settings& settings) {
    if (!nonNegative(settings.kerf)) {
        return "The kerf must be a number of 0 or more, not " + number(settings.kerf) + ".";
    }
    if (!nonNegative(settings.trim)) {
        return "The trim must be a number of 0 or more, not " + number(settings.trim) + ".";
    }
    // Only 2 to 9 stages are accepted; any other number is a fault.
    if (settings.stages < 2 || settings.stages > 9) {
        return "The number of stages must be between 2 and 9, not " +
               std::to_string(settings.stages) + ".";
    }
    // whose is empty or ends in a space so it slots into the sentence: "The sheet size must…" or
    // "The sheet size of stock row 2 must…".
    auto sheetError = [&](const SheetSize& sheet,
                          const std::string& whose) -> std::optional<std::string> {
        if (!positive(sheet.length) || !positive(sheet.width)) {
            return "The sheet size " + whose + "must be more than 0 in both directions.";
        }
        // The trim comes off both sides, so a sheet must be longer and wider than twice it: with a
        // trim of 10, a sheet 20 wide fails.
        if (sheet.length <= 2 * settings.trim || sheet.width <= 2 * settings.trim) {
            return "The sheet " + whose + "is no larger than its trim.";
        }
        return std::nullopt;
    };
    if (auto error = sheetError(settings.defaultSheet, "")) {
        return error;
    }
    for (std::size_t i = 0; i < settings.stock.size(); ++i) {
        const StockItem& item = settings.stock[i];
        // Rows are counted from 1 in the order of settings.stock.
        const std::string row = "of stock row " + std::to_string(i + 1) + " ";
        if (auto error = sheetError(item.size, row)) {
            return error;
        }
        // An absent quantity passes, and only a negative one is a fault.
        if (item.quantity && *item.quantity < 0) {
            return "The quantity " + row + "must be 0 or more, not " +
                   std::to_string(*item.quantity) + ".";
        }
        if (!nonNegative(item.price)) {
            return "The price " + row + "must be a number of 0 or more, not " + number(item.price) +
                   ".";
        }
        if (!nonNegative(item.board.thickness)) {
            return "The thickness " + row + "must be a number of 0 or more, not " +
                   number(item.board.thickness) + ".";
        }
    }
    if (!positive(settings.keep.length) || !positive(settings.keep.width)) {
        return "The keep size must be more than 0 in both directions, not " +
               number(settings.keep.length) + " x " + number(settings.keep.width) + ".";
    }
    for (const auto& [board, sheet] : settings.sheets) {
        if (auto error =
                sheetError(sheet, "for " + board.material + " " + number(board.thickness) + " ")) {
            return error;
        }
    }
    return std::nullopt;
}

// A quantity of 0 and a thickness of 0 are both allowed; length and width must be positive and
// finite.
std::optional<std::string> partError(const Part& part) {
    const std::string name = part.label.empty() ? "A part" : "The part \"" + part.label + "\"";
    if (!positive(part.length)) {
        return name + " has a length of " + number(part.length) + "; it must be more than 0.";
    }
    if (!positive(part.width)) {
        return name + " has a width of " + number(part.width) + "; it must be more than 0.";
    }
    if (part.quantity < 0) {
        return name + " has a negative quantity.";
    }
    if (!nonNegative(part.thickness)) {
        return name + " has a negative thickness.";
    }
    return std::nullopt;
}

}  // namespace cutlist
