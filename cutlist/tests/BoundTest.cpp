// The lower bound on sheets against the fewest sheets found by trying every
// three-stage layout of small lists, and the exact pricing that proves it.
#include "ExactPricer.h"
#include "Packer.h"
#include "PlanChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace cutlist {
namespace {

// One copy of a part as laid in a frame: a along the strips' side by side
// direction, b across.
struct Piece {
    double a = 0;
    double b = 0;
};

// Whether the pieces fit one sheet of sizeA x sizeB in one frame as three
// stages: strips side by side along a, rows stacked along b in a strip,
// pieces side by side along a in a row, with the kerf between neighbours.
// Tries every split into strips and rows; written apart from the packer.
class Exhaustive {
public:
    Exhaustive(double sizeA, double sizeB, double kerf) : mA(sizeA), mB(sizeB), mKerf(kerf) {}

    [[nodiscard]] bool fits(const std::vector<Piece>& pieces) const {
        std::vector<int> strip(pieces.size(), -1);
        return assign(pieces, strip, 0, 0);
    }

private:
    // Every set partition of the pieces into strips, then each strip's
    // pieces into rows.
    bool assign(const std::vector<Piece>& pieces, std::vector<int>& group, std::size_t next,
                int groups) const {
        if (next == pieces.size()) {
            double usedA = -mKerf;
            for (int g = 0; g < groups; ++g) {
                std::vector<Piece> members;
                for (std::size_t i = 0; i < pieces.size(); ++i) {
                    if (group[i] == g) {
                        members.push_back(pieces[i]);
                    }
                }
                const double width = narrowestStrip(members);
                if (width < 0) {
                    return false;
                }
                usedA += width + mKerf;
            }
            return usedA <= mA + 1e-9;
        }
        for (int g = 0; g <= groups; ++g) {
            group[next] = g;
            if (assign(pieces, group, next + 1, std::max(groups, g + 1))) {
                return true;
            }
        }
        group[next] = -1;
        return false;
    }

    // The least width of a strip that holds the pieces in rows within mB,
    // or -1.
    double narrowestStrip(const std::vector<Piece>& pieces) const {
        double best = -1;
        std::vector<int> row(pieces.size(), -1);
        std::function<void(std::size_t, int)> split = [&](std::size_t next, int rows) {
            if (next == pieces.size()) {
                double usedB = -mKerf;
                double width = 0;
                for (int r = 0; r < rows; ++r) {
                    double length = -mKerf;
                    double height = 0;
                    for (std::size_t i = 0; i < pieces.size(); ++i) {
                        if (row[i] == r) {
                            length += pieces[i].a + mKerf;
                            height = std::max(height, pieces[i].b);
                        }
                    }
                    usedB += height + mKerf;
                    width = std::max(width, length);
                }
                if (usedB <= mB + 1e-9 && (best < 0 || width < best)) {
                    best = width;
                }
                return;
            }
            for (int r = 0; r <= rows; ++r) {
                row[next] = r;
                split(next + 1, std::max(rows, r + 1));
            }
        };
        split(0, 0);
        return best;
    }

    double mA;
    double mB;
    double mKerf;
};

struct Small {
    std::vector<Part> parts;  // one copy each
    Settings settings;
};

// Whether the copies in mask fit one sheet, in any orientation their grain
// allows and either frame the first cut allows.
bool sheetHolds(const Small& small, unsigned mask) {
    const Settings& s = small.settings;
    const double length = s.defaultSheet.length - 2 * s.trim;
    const double width = s.defaultSheet.width - 2 * s.trim;
    std::vector<const Part*> chosen;
    for (std::size_t i = 0; i < small.parts.size(); ++i) {
        if (mask & (1U << i)) {
            chosen.push_back(&small.parts[i]);
        }
    }
    for (const bool alongLength : {true, false}) {
        if ((alongLength && s.firstCut == FirstCut::Length) ||
            (!alongLength && s.firstCut == FirstCut::Width)) {
            continue;
        }
        const Exhaustive exhaustive(alongLength ? length : width, alongLength ? width : length,
                                    s.kerf);
        for (unsigned turns = 0; turns < (1U << chosen.size()); ++turns) {
            std::vector<Piece> pieces;
            bool allowed = true;
            for (std::size_t i = 0; i < chosen.size(); ++i) {
                const bool turned = (turns & (1U << i)) != 0;
                allowed = allowed && !(turned && chosen[i]->grain);
                const double x = turned ? chosen[i]->width : chosen[i]->length;
                const double y = turned ? chosen[i]->length : chosen[i]->width;
                pieces.push_back(alongLength ? Piece{x, y} : Piece{y, x});
            }
            if (allowed && exhaustive.fits(pieces)) {
                return true;
            }
        }
    }
    return false;
}

// The fewest sheets for all the copies, over every split into sheets.
int fewestSheets(const Small& small) {
    const unsigned all = (1U << small.parts.size()) - 1;
    std::vector<bool> holds(all + 1, false);
    for (unsigned mask = 1; mask <= all; ++mask) {
        holds[mask] = sheetHolds(small, mask);
    }
    std::vector<int> fewest(all + 1, 1 << 20);
    fewest[0] = 0;
    for (unsigned mask = 1; mask <= all; ++mask) {
        const unsigned low = mask & (~mask + 1);
        for (unsigned sub = mask; sub > 0; sub = (sub - 1) & mask) {
            if ((sub & low) && holds[sub]) {
                fewest[mask] = std::min(fewest[mask], fewest[mask ^ sub] + 1);
            }
        }
    }
    return fewest[all];
}

Small randomSmall(std::mt19937& random) {
    Small small;
    Settings& s = small.settings;
    s.defaultSheet = {12, 10};
    s.kerf = static_cast<double>(random() % 2);
    s.trim = static_cast<double>(random() % 2);
    const FirstCut cuts[] = {FirstCut::Any, FirstCut::Length, FirstCut::Width};
    s.firstCut = cuts[random() % 3];
    const int count = 4 + static_cast<int>(random() % 3);
    for (int i = 0; i < count; ++i) {
        Part part;
        part.length = 2 + static_cast<double>(random() % 8);
        part.width = 2 + static_cast<double>(random() % 7);
        part.grain = random() % 3 == 0;
        part.label = "P" + std::to_string(i);
        small.parts.push_back(part);
    }
    return small;
}

TEST(Bound, NeverAboveTheFewestSheetsOfSmallLists) {
    std::mt19937 random(2026);
    int tight = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const Small small = randomSmall(random);
        const int fewest = fewestSheets(small);
        PackOptions options;
        options.bound = true;
        const std::optional<Plan> plan = pack(small.parts, small.settings, options);
        ASSERT_TRUE(plan && plan->boards.size() == 1) << "trial " << trial;
        const BoardPlan& board = plan->boards.front();
        EXPECT_LE(board.bound, fewest) << "trial " << trial;
        EXPECT_LE(board.lpBound, fewest + 1e-6) << "trial " << trial;
        EXPECT_GE(static_cast<int>(board.sheets.size()), fewest) << "trial " << trial;
        for (const std::string& fault : test::planFaults(small.parts, small.settings, *plan)) {
            ADD_FAILURE() << "trial " << trial << ": " << fault;
        }
        tight += board.bound == fewest ? 1 : 0;
    }
    // A bound that is always valid but never tight would pass the above.
    EXPECT_GE(tight, 40);
}

TEST(Bound, IsTheAreaAloneUnlessAskedFor) {
    Part shelf;
    shelf.length = 600;
    shelf.width = 400;
    shelf.quantity = 7;
    const std::vector<Part> parts{shelf};
    Settings settings;
    const std::optional<Plan> plan = pack(parts, settings);
    ASSERT_TRUE(plan);
    const BoardPlan& board = plan->boards.front();
    EXPECT_EQ(board.lpBound, 0);
    EXPECT_EQ(board.bound, 1);
    EXPECT_NEAR(board.areaBound, 7 * 600.0 * 400 / (2780.0 * 2050), 1e-9);
}

// The pricing's value bounds that of every layout the exhaustive search
// finds for the same prices, and meets the best of them where a sheet holds
// no more than the copies asked.
TEST(ExactPricer, NoLayoutIsWorthMore) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 40; ++trial) {
        const Small small = randomSmall(random);
        const Settings& s = small.settings;
        std::vector<PartKind> kinds;
        std::vector<int> demand;
        std::vector<double> price;
        for (const Part& part : small.parts) {
            kinds.push_back({part.length, part.width, part.grain, 1});
            demand.push_back(1);
            price.push_back(static_cast<double>(1 + random() % 9) / 10);
        }
        const double length = s.defaultSheet.length - 2 * s.trim;
        const double width = s.defaultSheet.width - 2 * s.trim;
        double upper = 0;
        for (const bool alongLength : {true, false}) {
            if ((alongLength && s.firstCut == FirstCut::Length) ||
                (!alongLength && s.firstCut == FirstCut::Width)) {
                continue;
            }
            const ExactPricer pricer(kinds, demand, alongLength ? length : width,
                                     alongLength ? width : length, s.kerf, alongLength);
            const ExactPricer::Result result = pricer.best(price);
            EXPECT_TRUE(result.fits) << "trial " << trial;
            double worth = 0;
            for (const LayoutStrip& strip : result.layout.strips) {
                for (const LayoutRow& row : strip.rows) {
                    for (const LayoutItem& item : row.items) {
                        worth += price[static_cast<std::size_t>(item.kind)];
                    }
                }
            }
            EXPECT_NEAR(worth, result.upper, 1e-9) << "trial " << trial;
            upper = std::max(upper, result.upper);
        }
        double best = 0;
        for (unsigned mask = 1; mask < (1U << small.parts.size()); ++mask) {
            double worth = 0;
            for (std::size_t i = 0; i < small.parts.size(); ++i) {
                worth += (mask & (1U << i)) ? price[i] : 0;
            }
            if (worth > best && sheetHolds(small, mask)) {
                best = worth;
            }
        }
        EXPECT_GE(upper, best - 1e-9) << "trial " << trial;
    }
}

// Sizes that are not whole units are rounded so that the value found is
// still an upper bound.
TEST(ExactPricer, CoarseUnitsStillBoundTheValue) {
    // Three parts of 3.4 fit a room of 10.2 exactly; in whole units the room
    // is 10 and they count 3 each.
    const std::vector<PartKind> kinds{{3.4, 5, true, 3}};
    const ExactPricer fine(kinds, {3}, 10.2, 5, 0, true, 0.2);
    const ExactPricer coarse(kinds, {3}, 10.2, 5, 0, true, 1);
    EXPECT_NEAR(fine.best({1}).upper, 3, 1e-9);
    EXPECT_GE(coarse.best({1}).upper, 3 - 1e-9);
}

}  // namespace
}  // namespace cutlist
