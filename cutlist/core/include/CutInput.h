#pragma once

#include <compare>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cutlist {

// All sizes are millimetres. A sheet's length runs along x, its width along y.

// The stock a part is cut from: parts of one board share sheets.
struct Board {
    std::string material;
    double thickness = 0;

    auto operator<=>(const Board&) const = default;
};

// One row of the parts list: quantity copies of a length x width rectangle.
// A part with grain keeps its length along the sheet's length.
struct Part {
    double length = 0;
    double width = 0;
    int quantity = 1;
    std::string label;
    std::string material;
    double thickness = 0;
    bool grain = false;

    [[nodiscard]] Board board() const { return {material, thickness}; }
};

// Which way the first-stage cuts run across the whole trimmed sheet.
enum class FirstCut {
    // Chosen sheet by sheet.
    Any,
    // Along the sheet's length (x): the sheet is split into strips across its
    // width, as on a panel saw whose rip fence runs along the length.
    Length,
    // Along the sheet's width (y): strips side by side along the length.
    Width,
};

struct SheetSize {
    double length = 2800;
    double width = 2070;

    auto operator<=>(const SheetSize&) const = default;
};

struct Settings {
    // The sheet for boards that have no entry in sheets.
    SheetSize defaultSheet;
    std::map<Board, SheetSize> sheets;
    // The width of the saw's cut.
    double kerf = 4;
    // Cut off each of the four edges of a sheet before the parts are cut.
    double trim = 10;
    // The number of stages of guillotine cuts, each stage cutting the pieces
    // of the one before across, the first cutting the whole trimmed sheet.
    // As at the saw, a last cut that only frees a single part from the waste
    // beside it is not counted.
    int stages = 3;
    FirstCut firstCut = FirstCut::Any;

    [[nodiscard]] SheetSize sheetFor(const Board& board) const;
};

// What is wrong with the settings, in a sentence naming the value, or nothing
// when they can be used.
[[nodiscard]] std::optional<std::string> settingsError(const Settings& settings);

// What is wrong with a part (a size that is not more than 0, a negative
// quantity), or nothing.
[[nodiscard]] std::optional<std::string> partError(const Part& part);

}  // namespace cutlist
