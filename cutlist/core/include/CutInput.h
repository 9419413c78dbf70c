#pragma once

#include <array>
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

// A strip of PVC, ABS or veneer glued onto a cut edge. The saw cuts a banded
// part smaller than its finished size by the band's thickness on that edge.
struct Band {
    std::string name;
    double thickness = 0;
    // Per metre; 0 when no price is set.
    double price = 0;
};

// The four edges of a part: the two long edges along its length, then the two
// short edges along its width. Used as indexes of Part::edges.
enum Edge { L1 = 0, L2 = 1, W1 = 2, W2 = 3 };
inline constexpr int edgeCount = 4;

// One row of the parts list: quantity copies of a length x width rectangle.
// A part with grain keeps its length along the sheet's length.
// length and width are the finished size, bands included.
struct Part {
    double length = 0;
    double width = 0;
    int quantity = 1;
    std::string label;
    std::string material;
    double thickness = 0;
    bool grain = false;
    // The band name on each edge (indexed by Edge), empty for none.
    std::array<std::string, edgeCount> edges;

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

// A size of board in the rack: full sheets, or offcuts kept from earlier
// plans. Pieces of limited quantity are used before unlimited ones.
struct StockItem {
    SheetSize size;
    Board board;
    // How many pieces there are; none for as many as needed.
    std::optional<int> quantity;
    // Per piece; 0 when no price is set.
    double price = 0;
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
    // The bands that parts' edges may name.
    std::vector<Band> bands;
    // Milled off each banded edge before the band is glued on.
    double bandAllowance = 0;
    // Added to each banded edge's length when bands are ordered.
    double bandOverlength = 30;
    // The rack; when empty, each board is cut from unlimited sheets of
    // sheetFor(board).
    std::vector<StockItem> stock;
    // A leftover at least this large (either way round) is kept as an offcut.
    SheetSize keep{300, 300};

    [[nodiscard]] SheetSize sheetFor(const Board& board) const;
};

// What is wrong with the settings, in a sentence naming the value, or nothing
// when they can be used.
[[nodiscard]] std::optional<std::string> settingsError(const Settings& settings);

// What is wrong with a part (a size that is not more than 0, a negative
// quantity), or nothing.
[[nodiscard]] std::optional<std::string> partError(const Part& part);

}  // namespace cutlist
