#pragma once

#include "CutInput.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace cutlist {

// Positions are millimetres from the sheet's corner; the trim lies outside
// every part.
struct Rect {
    double x = 0;
    double y = 0;
    double length = 0;  // along x
    double width = 0;   // along y

    [[nodiscard]] double area() const { return length * width; }
    auto operator<=>(const Rect&) const = default;
};

// One copy of a part on a sheet. length and width are as placed: a turned
// part has them swapped against its row.
struct Placement {
    std::size_t part = 0;  // index of the row in the parts given to pack()
    std::string label;
    Rect rect;
    bool turned = false;
    bool grain = false;  // as the part's row: its length runs along the sheet's length

    auto operator<=>(const Placement&) const = default;
};

// A straight saw cut, given by the middle line of the kerf. It goes right
// across the piece it splits.
struct Cut {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    // 0 for the cuts that trim the sheet's edges, then 1, 2, ... for the
    // stages. A cut that only frees a single part from the waste beside it
    // may come one stage after the last (see Settings::stages).
    int stage = 0;

    [[nodiscard]] double length() const;
    auto operator<=>(const Cut&) const = default;
};

struct Sheet {
    double length = 0;
    double width = 0;
    // The row of Settings::stock the sheet comes from, counted from 1; 0 for
    // an unlimited sheet of Settings::sheetFor.
    int stock = 0;
    std::vector<Placement> parts;
    // In the order a saw makes them.
    std::vector<Cut> cuts;
    // The area of the parts.
    double usedArea = 0;
    // Everything that is neither a part nor the leftover.
    double wasteArea = 0;
    // The sum of the cuts' lengths.
    double cutLength = 0;
    // On the last sheet of a board: the unused rest kept as one rectangle for
    // later plans, when there is one worth keeping.
    std::optional<Rect> leftover;
    // The leftovers at least Settings::keep in size (either way round), kept
    // for later plans: the rest beyond the last first-stage strip and the
    // rest of each strip beyond its last row. On the last sheet the first of
    // them is the leftover.
    std::vector<Rect> offcuts;
};

struct BoardPlan {
    Board board;
    SheetSize sheetSize;
    std::vector<Sheet> sheets;
    // Lower bounds on the number of sheets: the parts' area over the trimmed
    // sheet's, the linear program over all cutting patterns of one sheet (0
    // when it was not asked for), and the whole number both allow.
    double areaBound = 0;
    double lpBound = 0;
    int bound = 0;

    [[nodiscard]] double usedArea() const;
    [[nodiscard]] double wasteArea() const;
    [[nodiscard]] double cutLength() const;
    // The parts' share of the sheets' area, leftover not counted, 0 to 100:
    // the use once the kept offcut is set aside.
    [[nodiscard]] double usePercent() const;
    // The parts' share of the sheets' whole area, 0 to 100.
    [[nodiscard]] double coverPercent() const;
};

// A copy of a part that fits no sheet of its board in either orientation,
// or for which the stock has no piece left.
struct Unplaced {
    std::size_t part = 0;
    std::string label;
    double length = 0;
    double width = 0;
    Board board;
    // True when the stock holds no piece of the part's board that it fits
    // and that is left; false when it is larger than every sheet of its board.
    bool noStock = false;
};

struct Plan {
    // In the order of their first part in the input.
    std::vector<BoardPlan> boards;
    std::vector<Unplaced> unplaced;

    // The least number of sheets any plan of the same parts needs: the sum
    // of the boards' bounds.
    [[nodiscard]] int bound() const;
};

}  // namespace cutlist
