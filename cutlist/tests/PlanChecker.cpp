/*
 * Judges a packed plan against the parts and settings it came from, returning readable faults,
 * none when every rule holds. planFaults first tallies the sheets taken from each stock row. It
 * then passes each sheet to checkSheet and counts every copy placed or reported unplaced, and
 * finally requires each part's count to equal its quantity. checkSheet checks the sheet's size,
 * offcuts, part sizes, turns and trim margins, kerf gaps, guillotine cuttability within the stage
 * count, cut lines, the saw's order from sawOrder, and the area and length totals. Messages begin
 * with the board and a 1-based sheet number.
 */
#include "PlanChecker.h"

#include "Banding.h"
#include "CutSequence.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>

namespace cutlist::test {

namespace {

// Tolerance for comparing positions and sizes held as doubles. The sheet's totals use a looser
// 1e-3.
constexpr double kEps = 1e-6;

// The sheet index is 0-based here and printed from 1.
std::string where(const Board& board, std::size_t sheet) {
    std::ostringstream out;
    out << board.material << " " << board.thickness << " sheet " << sheet + 1 << ": ";
    return out.str();
}

std::string describe(const Placement& p) {
    std::ostringstream out;
    out << "\"" << p.label << "\" at " << p.rect.x << "," << p.rect.y << " (" << p.rect.length
        << " x " << p.rect.width << ")";
    return out.str();
}

// Tells whether an x by y piece fits in sizeX by sizeY, allowing kEps for rounding. Callers try
// the turned order themselves.
bool fits(double x, double y, double sizeX, double sizeY) {
    return x <= sizeX + kEps && y <= sizeY + kEps;
}

// Start and end of a rect on one axis: x runs over length and y over width.
double lo(const Rect& r, bool alongX) {
    return alongX ? r.x : r.y;
}
double hi(const Rect& r, bool alongX) {
    return alongX ? r.x + r.length : r.y + r.width;
}

// Whether the parts in a piece can be freed by guillotine cuts, the cuts of
// this level running across axis alongX. A single part may take one more
// cut than the stages allow, to free it from the waste beside it.
bool cuttable(std::vector<Rect> parts, int level, bool alongX, int stages, double kerf) {
    if (parts.size() <= 1) {
        return level <= stages + 1;
    }
    // Two or more parts still together after the last stage cannot be separated.
    if (level > stages) {
        return false;
    }
    // Sorting by start lets one pass merge spans. A part joins the current group while it starts
    // less than a kerf past the group's reach. With kerf 4, spans 0-100 and 103-200 stay together
    // because 103 < 104, while a part starting at 104 begins a new group.
    std::sort(parts.begin(), parts.end(),
              [&](const Rect& a, const Rect& b) { return lo(a, alongX) < lo(b, alongX); });
    std::vector<std::vector<Rect>> groups{{parts.front()}};
    double reach = hi(parts.front(), alongX);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // A cut fits between two pieces only with a kerf's room.
        if (lo(parts[i], alongX) < reach + kerf - kEps) {
            groups.back().push_back(parts[i]);
        } else {
            groups.push_back({parts[i]});
        }
        reach = std::max(reach, hi(parts[i], alongX));
    }
    // No cut in this direction splits the set, so the whole set is tried in the other direction at
    // the next level. That spends a stage, so a set that can never be split fails once the level
    // passes the stage count.
    if (groups.size() == 1) {
        return cuttable(std::move(groups.front()), level + 1, !alongX, stages, kerf);
    }
    return std::all_of(groups.begin(), groups.end(), [&](std::vector<Rect>& group) {
        return cuttable(std::move(group), level + 1, !alongX, stages, kerf);
    });
}

void checkSheet(const BoardPlan& board, std::size_t index, const Settings& settings,
                const std::vector<Part>& parts, std::vector<std::string>& faults) {
    const Sheet& sheet = board.sheets[index];
    const std::string at = where(board.board, index);
    const double t = settings.trim;
    const double k = settings.kerf;
    // stock 0 means the board's own sheet, allowed only when there is no stock list; its size must
    // then equal sheetFor. Positive values are 1-based rows of settings.stock.
    if (sheet.stock == 0) {
        const SheetSize size = settings.sheetFor(board.board);
        if (!settings.stock.empty()) {
            faults.push_back(at + "from no row of the stock");
        } else if (sheet.length != size.length || sheet.width != size.width) {
            faults.push_back(at + "not the board's sheet size");
        }
    } else if (sheet.stock < 0 || static_cast<std::size_t>(sheet.stock) > settings.stock.size()) {
        faults.push_back(at + "from stock row " + std::to_string(sheet.stock) + ", which is not");
    } else {
        const StockItem& item = settings.stock[static_cast<std::size_t>(sheet.stock - 1)];
        if (item.board != board.board) {
            faults.push_back(at + "from a stock row of another board");
        }
        if (sheet.length != item.size.length || sheet.width != item.size.width) {
            faults.push_back(at + "not the size of its stock row");
        }
    }
    for (const Rect& offcut : sheet.offcuts) {
        // An offcut counts as kept only if it reaches the keep size in either orientation, with
        // kEps of slack.
        const bool large = (offcut.length + kEps >= settings.keep.length &&
                            offcut.width + kEps >= settings.keep.width) ||
                           (offcut.length + kEps >= settings.keep.width &&
                            offcut.width + kEps >= settings.keep.length);
        if (!large) {
            faults.push_back(at + "an offcut smaller than the keep size");
        }
        if (offcut.x < t - kEps || offcut.y < t - kEps ||
            offcut.x + offcut.length > sheet.length - t + kEps ||
            offcut.y + offcut.width > sheet.width - t + kEps) {
            faults.push_back(at + "an offcut outside the trimmed sheet");
        }
        for (const Placement& p : sheet.parts) {
            const Rect& r = p.rect;
            // The overlap test is strict by kEps, so an offcut that only touches a part's edge
            // passes.
            if (offcut.x < r.x + r.length - kEps && r.x < offcut.x + offcut.length - kEps &&
                offcut.y < r.y + r.width - kEps && r.y < offcut.y + offcut.width - kEps) {
                faults.push_back(at + "an offcut covers " + describe(p));
            }
        }
    }

    double used = 0;
    std::vector<Rect> rects;
    for (const Placement& p : sheet.parts) {
        used += p.rect.area();
        rects.push_back(p.rect);
        // An index past the parts is reported and skipped, since every later check reads
        // parts[p.part].
        if (p.part >= parts.size()) {
            faults.push_back(at + describe(p) + " names no part");
            continue;
        }
        const Part& part = parts[p.part];
        if (part.board() != board.board) {
            faults.push_back(at + describe(p) + " is on another board's sheet");
        }
        if (p.label != part.label || p.grain != part.grain) {
            faults.push_back(at + describe(p) + " does not carry its row's label and grain");
        }
        // The sheet holds the cut size: the finished size less the bands.
        const CutSize cut = cutSize(part, settings);
        // A turned part lies with its cut width along x, so the expected sides swap.
        const double x = p.turned ? cut.width : cut.length;
        const double y = p.turned ? cut.length : cut.width;
        if (std::fabs(p.rect.length - x) > kEps || std::fabs(p.rect.width - y) > kEps) {
            faults.push_back(at + describe(p) + " has the wrong size for its turn");
        }
        if (part.grain && p.turned) {
            faults.push_back(at + describe(p) + " has grain and is turned");
        }
        if (p.rect.x < t - kEps || p.rect.y < t - kEps ||
            p.rect.x + p.rect.length > sheet.length - t + kEps ||
            p.rect.y + p.rect.width > sheet.width - t + kEps) {
            faults.push_back(at + describe(p) + " lies outside the trimmed sheet");
        }
    }
    for (std::size_t i = 0; i < rects.size(); ++i) {
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            const Rect& a = rects[i];
            const Rect& b = rects[j];
            // Each gap is the distance between the two rects on one axis, negative when they
            // overlap on it; a pair is far enough apart if either gap reaches the kerf. With kerf
            // 4, a ending at x 100 and b starting at x 103 give gapX 3. If they also overlap in y,
            // the larger gap is 3 < 4 and the pair is too close.
            const double gapX = std::max(b.x - (a.x + a.length), a.x - (b.x + b.length));
            const double gapY = std::max(b.y - (a.y + a.width), a.y - (b.y + b.width));
            if (std::max(gapX, gapY) < k - kEps) {
                faults.push_back(at + describe(sheet.parts[i]) + " and " +
                                 describe(sheet.parts[j]) + " are closer than a kerf");
            }
        }
    }
    // The sheet passes if its parts can be freed starting with cuts in either direction.
    if (!cuttable(rects, 1, true, settings.stages, k) &&
        !cuttable(rects, 1, false, settings.stages, k)) {
        faults.push_back(at + "needs more than " + std::to_string(settings.stages) + " stages");
    }

    // Cuts: straight, on the sheet, never through a part.
    double cutLength = 0;
    for (const Cut& cut : sheet.cuts) {
        cutLength += cut.length();
        // Equal x ends make a cut across x and equal y ends a cut across y. Both at once is a
        // point and neither is a slant, and each is reported.
        const bool acrossX = std::fabs(cut.x1 - cut.x2) <= kEps;
        const bool acrossY = std::fabs(cut.y1 - cut.y2) <= kEps;
        if (acrossX == acrossY) {
            faults.push_back(at + "a cut is not straight along an edge");
        }
        // A cut on the sheet's edge took a sliver narrower than the kerf; only
        // its line must keep off the parts.
        const bool onEdge = acrossX ? (cut.x1 <= kEps || cut.x1 >= sheet.length - kEps)
                                    : (cut.y1 <= kEps || cut.y1 >= sheet.width - kEps);
        const double half = onEdge ? 0 : k / 2;
        // The band is the kerf-wide strip centred on the cut line, or just the line itself for an
        // edge cut. Any part overlapping it by more than kEps is cut through.
        const Rect band = acrossX ? Rect{cut.x1 - half, std::min(cut.y1, cut.y2), 2 * half,
                                         std::fabs(cut.y2 - cut.y1)}
                                  : Rect{std::min(cut.x1, cut.x2), cut.y1 - half,
                                         std::fabs(cut.x2 - cut.x1), 2 * half};
        for (const Placement& p : sheet.parts) {
            const Rect& r = p.rect;
            const bool cross = band.x < r.x + r.length - kEps &&
                               r.x < band.x + band.length - kEps && band.y < r.y + r.width - kEps &&
                               r.y < band.y + band.width - kEps;
            if (cross) {
                faults.push_back(at + "a cut runs through " + describe(p));
            }
        }
        // Both ends must lie on the untrimmed sheet, from 0 to its length and width.
        if (std::min(cut.x1, cut.x2) < -kEps || std::max(cut.x1, cut.x2) > sheet.length + kEps ||
            std::min(cut.y1, cut.y2) < -kEps || std::max(cut.y1, cut.y2) > sheet.width + kEps) {
            faults.push_back(at + "a cut leaves the sheet");
        }
    }
    // The saw's order: numbered from 1, each cut right across the piece it
    // splits, and no piece cut at a lower stage than the cut that made it.
    const std::vector<SawCut> order = sawOrder(sheet, k);
    if (order.size() != sheet.cuts.size()) {
        faults.push_back(at + "the saw's order lost or added cuts");
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        const SawCut& c = order[i];
        if (c.n != static_cast<int>(i) + 1) {
            faults.push_back(at + "cut " + std::to_string(i + 1) + " is numbered " +
                             std::to_string(c.n));
        }
        if (!c.crossesPiece) {
            faults.push_back(at + "cut " + std::to_string(c.n) + " crosses no piece");
            continue;
        }
        // parent is the index in order of the cut that made the split piece and must come earlier.
        // A negative parent skips the stage test.
        if (c.parent >= static_cast<int>(i)) {
            faults.push_back(at + "cut " + std::to_string(c.n) + " splits a piece not yet cut");
        } else if (c.parent >= 0 && order[static_cast<std::size_t>(c.parent)].stage > c.stage) {
            faults.push_back(at + "cut " + std::to_string(c.n) + " of stage " +
                             std::to_string(c.stage) + " splits a piece made at stage " +
                             std::to_string(order[static_cast<std::size_t>(c.parent)].stage));
        }
    }
    if (std::fabs(cutLength - sheet.cutLength) > 1e-3) {
        faults.push_back(at + "the cut length is not the sum of the cuts");
    }
    if (std::fabs(used - sheet.usedArea) > 1e-3) {
        faults.push_back(at + "the used area is not the parts' area");
    }
    const double leftover = sheet.leftover ? sheet.leftover->area() : 0;
    // Used, waste and leftover areas must add up to the whole untrimmed sheet, so the trim is part
    // of the waste.
    if (std::fabs(sheet.usedArea + sheet.wasteArea + leftover - sheet.length * sheet.width) >
        1e-3) {
        faults.push_back(at + "used, waste and leftover do not make the sheet");
    }
    if (sheet.leftover) {
        // Only a board's last sheet may keep a leftover.
        if (index + 1 != board.sheets.size()) {
            faults.push_back(at + "a leftover on a sheet that is not the last");
        }
        for (const Placement& p : sheet.parts) {
            const Rect& r = p.rect;
            const Rect& l = *sheet.leftover;
            if (l.x < r.x + r.length - kEps && r.x < l.x + l.length - kEps &&
                l.y < r.y + r.width - kEps && r.y < l.y + l.width - kEps) {
                faults.push_back(at + "the leftover covers " + describe(p));
            }
        }
    }
}

}  // namespace

std::vector<std::string> planFaults(const std::vector<Part>& parts, const Settings& settings,
                                    const Plan& plan) {
    std::vector<std::string> faults;
    // seen counts copies per part index, placed or reported, and is compared with each quantity at
    // the end.
    std::vector<int> seen(parts.size(), 0);
    // The pieces taken of each stock row, never more than it holds.
    std::vector<int> used(settings.stock.size(), 0);
    for (const BoardPlan& board : plan.boards) {
        for (const Sheet& sheet : board.sheets) {
            // Out-of-range stock numbers are skipped here; checkSheet reports them.
            if (sheet.stock > 0 && static_cast<std::size_t>(sheet.stock) <= used.size()) {
                ++used[static_cast<std::size_t>(sheet.stock - 1)];
            }
        }
    }
    for (std::size_t row = 0; row < used.size(); ++row) {
        const auto& quantity = settings.stock[row].quantity;
        // A row without a quantity is taken as unlimited.
        if (quantity && used[row] > *quantity) {
            faults.push_back("stock row " + std::to_string(row + 1) + " used " +
                             std::to_string(used[row]) + " times, but holds " +
                             std::to_string(*quantity));
        }
    }
    for (const BoardPlan& board : plan.boards) {
        if (board.sheets.empty()) {
            faults.push_back(where(board.board, 0) + "a board without sheets");
        }
        for (std::size_t s = 0; s < board.sheets.size(); ++s) {
            checkSheet(board, s, settings, parts, faults);
            for (const Placement& p : board.sheets[s].parts) {
                if (p.part < parts.size()) {
                    ++seen[p.part];
                }
            }
        }
    }
    for (const Unplaced& u : plan.unplaced) {
        if (u.part >= parts.size()) {
            faults.push_back("an unplaced part names no part");
            continue;
        }
        // Each unplaced entry stands for one copy.
        ++seen[u.part];
        const Part& part = parts[u.part];
        const CutSize cut = cutSize(part, settings);
        // Sizes must match exactly, being copied from the same cut size rather than computed
        // apart.
        if (u.label != part.label || u.length != cut.length || u.width != cut.width) {
            faults.push_back("unplaced \"" + u.label + "\" does not match its row");
        }
        // The sheets the part could go on, each with whether a piece of it
        // is left.
        std::vector<std::pair<SheetSize, bool>> sheets;
        // Without a stock list the board's sheet is the one choice and is always available.
        if (settings.stock.empty()) {
            sheets.push_back({settings.sheetFor(part.board()), true});
        }
        for (std::size_t row = 0; row < settings.stock.size(); ++row) {
            const StockItem& item = settings.stock[row];
            if (item.board == part.board()) {
                // A row still has a piece left when it has no quantity or is not used up.
                sheets.push_back({item.size, !item.quantity || used[row] < *item.quantity});
            }
        }
        for (const auto& [size, left] : sheets) {
            const double x = size.length - 2 * settings.trim;
            const double y = size.width - 2 * settings.trim;
            const bool fitsSheet = fits(cut.length, cut.width, x, y) ||
                                   (!part.grain && fits(cut.width, cut.length, x, y));
            // Fitting an available sheet means the part should have been placed. Fitting only a
            // used-up row is a fault unless the entry is marked noStock.
            if (fitsSheet && (left || !u.noStock)) {
                faults.push_back("\"" + part.label + "\" fits a sheet " +
                                 (left ? "left in the stock" : "of its board") +
                                 " but is reported unplaced");
            }
        }
    }
    // Every part's copies, placed or reported, must equal its quantity, so a copy lost or counted
    // twice shows here.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (seen[i] != parts[i].quantity) {
            faults.push_back("\"" + parts[i].label + "\": " + std::to_string(parts[i].quantity) +
                             " wanted, " + std::to_string(seen[i]) + " placed or reported");
        }
    }
    return faults;
}

}  // namespace cutlist::test
