/*
 * Packs random jobs, checks each plan against the plan checker's rules, orders every sheet's cuts
 * with sawOrder, and replays the saw file written by planToPtx through a strict reader whose
 * counts and codes must match the job. The smaller tests each pin down one behaviour. One is what
 * a single SawCut reports: the piece it splits, the size it takes off and its parent cut. Another
 * is how banded edges shrink the size that is placed. The last is that a part which banding
 * reduces to nothing is refused with an error that names it.
 */
#include "Banding.h"
#include "CutJob.h"
#include "CutSequence.h"
#include "Packer.h"
#include "PlanChecker.h"
#include "Ptx.h"
#include "PtxReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace cutlist {
namespace {

// A random list on two boards, with bands on some edges.
CutJob randomJob(std::mt19937& random, int round) {
    // Gives an inclusive range by modulo: between(1, 6) is 1 + r % 6, so 1 to 6.
    auto between = [&](int lo, int hi) { return lo + int(random() % unsigned(hi - lo + 1)); };
    CutJob job;
    // Cycles with round % 4, so the 36 rounds use every kerf nine times, zero included; round 5
    // takes 3.2.
    job.settings.kerf = std::vector<double>{0, 3.2, 4, 6}[round % 4];
    // Every third round, starting at round 0, runs without trim.
    job.settings.trim = round % 3 == 0 ? 0 : 10;
    // Stages run 2, 3, 4, 2, ... so deeper plans are also ordered.
    job.settings.stages = 2 + round % 3;
    // Changes every four rounds: rounds 0 to 3 use Any, 4 to 7 Length, 8 to 11 Width, then the
    // cycle repeats.
    job.settings.firstCut =
        std::vector<FirstCut>{FirstCut::Any, FirstCut::Length, FirstCut::Width}[(round / 4) % 3];
    // The second band's name holds a comma and quotes, and parts pick it up through bands[1].name,
    // so the saw file must carry it intact.
    job.settings.bands = {{"PVC 2", 2, 0}, {"ABS, 1 \"grey\"", 1, 0}};
    job.settings.sheets[{"Birch", 12}] = {1500, 1000};
    const int kinds = between(1, 18);
    for (int i = 0; i < kinds; ++i) {
        Part part;
        // Names with a comma or a quote must survive the saw file.
        part.label = (i % 5 == 0 ? "Shelf, \"wide\" " : "P") + std::to_string(i);
        part.quantity = between(1, 6);
        part.grain = between(0, 3) == 0;
        // Small parts are Birch at most 1400 x 900, below the 1500 x 1000 Birch sheet set above.
        const bool small = between(0, 1) == 1;
        part.material = small ? "Birch" : "Oak";
        part.thickness = small ? 12 : 18;
        part.length = between(60, small ? 1400 : 2000);
        part.width = between(60, small ? 900 : 1200);
        for (std::string& edge : part.edges) {
            // Pick 0 gives PVC 2, pick 1 gives the second band, and 2 to 5 leave the edge bare, so
            // each edge is banded one time in three.
            const int pick = between(0, 5);
            edge = pick == 0 ? "PVC 2" : pick == 1 ? job.settings.bands[1].name : "";
        }
        job.parts.push_back(part);
    }
    return job;
}

// The saw's order on random plans: the checker's rules (numbers 1..n, every
// cut across its piece, no stage below the one that made its piece), and the
// groups: trim first, all first-stage cuts next, then strip by strip. The
// same plans written as a saw file and replayed by a strict reader.
TEST(CutOrder, RandomPlansAreCutInTheSawsOrderAndReplayFromTheSawFile) {
    // A fixed seed makes every run build the same 36 jobs, so a failure reported under its round
    // number can be repeated.
    std::mt19937 random(271217);
    for (int round = 0; round < 36; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        CutJob job = randomJob(random, round);
        const std::optional<Plan> plan = pack(job.parts, job.settings);
        ASSERT_TRUE(plan);
        job.plan = *plan;
        // Reports every fault message from the checker without stopping, so one round can show
        // several.
        for (const std::string& fault : test::planFaults(job.parts, job.settings, job.plan)) {
            ADD_FAILURE() << fault;
        }
        for (const BoardPlan& board : job.plan.boards) {
            for (const Sheet& sheet : board.sheets) {
                const std::vector<SawCut> order = sawOrder(sheet, job.settings.kerf);
                int group = 0;
                for (const SawCut& cut : order) {
                    // Capping at 2 puts stages 2, 3 and 4 in one group. The capped values may
                    // never fall: 0, 1, 1, 2, 3, 2 maps to 0, 1, 1, 2, 2, 2 and passes, but a 1
                    // after any 2 fails.
                    const int now = std::min(cut.stage, 2);
                    EXPECT_GE(now, group) << "cut " << cut.n << " of stage " << cut.stage;
                    group = std::max(group, now);
                    EXPECT_GE(cut.position, 0);
                }
            }
        }
        test::PtxReading ptx = test::readPtx(planToPtx(job, "random"));
        for (const std::string& fault : ptx.faults) {
            ADD_FAILURE() << fault;
        }
        // Unplaced.part is a zero-based index and the saw file numbers parts from 1, so each
        // left-out copy is counted under index + 1.
        std::map<int, int> unplaced;
        for (const Unplaced& u : job.plan.unplaced) {
            ++unplaced[static_cast<int>(u.part) + 1];
        }
        for (const auto& [part, wanted] : ptx.wanted) {
            // A part with nothing left out finds no entry, and operator[] then gives 0, so it must
            // be cut exactly as often as wanted.
            EXPECT_EQ(ptx.cut[part], wanted - unplaced[part]) << "part " << part;
            // at() throws if the saw file carries no code for a wanted part, which fails the test.
            EXPECT_EQ(ptx.codes.at(part), job.parts[static_cast<std::size_t>(part - 1)].label);
        }
    }
}

TEST(CutOrder, EachCutSaysThePieceItSplitsAndTheSizeItTakesOff) {
    // Two strips across a 1000 x 600 sheet without trim: 300 wide, then the
    // rest; the first strip cut into 200 and the rest.
    Sheet sheet;
    sheet.length = 1000;
    sheet.width = 600;
    // The first cut lies 302 in, which is the middle of a 4 mm kerf. It leaves a 302 - 4 / 2 = 300
    // strip, and the second cut likewise leaves 202 - 2 = 200.
    sheet.cuts = {{302, 0, 302, 600, 1}, {0, 202, 300, 202, 2}};
    const std::vector<SawCut> order = sawOrder(sheet, 4);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0].piece, (Rect{0, 0, 1000, 600}));
    EXPECT_DOUBLE_EQ(order[0].position, 300);
    EXPECT_EQ(order[1].piece, (Rect{0, 0, 300, 600}));
    EXPECT_DOUBLE_EQ(order[1].position, 200);
    // The parent is the index in the order of the cut that made this piece.
    EXPECT_EQ(order[1].parent, 0);
    EXPECT_DOUBLE_EQ(order[1].cut.length(), 300);
}

TEST(CutOrder, PlansPlaceTheCutSizeOfBandedParts) {
    Settings settings;
    settings.defaultSheet = {1000, 600};
    settings.bands = {{"PVC 2", 2, 0}, {"ABS 1", 1, 0}};
    settings.bandAllowance = 0.5;
    // Bands on the two length edges (L1, L2) shrink the width, bands on the width edges shrink the
    // length, and each banded edge also loses the 0.5 allowance. Four PVC 2 edges give 500 - 2 ×
    // (2 + 0.5) = 495. The mixed case gives 300 - (1 + 0.5) = 298.5 and 500 - (2 + 0.5) = 497.5.
    const struct {
        const char* what;
        std::array<std::string, edgeCount> edges;
        bool grain;
        double cutLength;
        double cutWidth;
    } cases[] = {
        {"bare", {"", "", "", ""}, true, 500, 300},
        {"four edges", {"PVC 2", "PVC 2", "PVC 2", "PVC 2"}, true, 495, 295},
        {"mixed, may turn", {"ABS 1", "", "PVC 2", ""}, false, 497.5, 298.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Part part;
        part.length = 500;
        part.width = 300;
        part.quantity = 3;
        part.label = "Door";
        part.grain = c.grain;
        part.edges = c.edges;
        const std::optional<Plan> plan = pack({part}, settings);
        ASSERT_TRUE(plan);
        EXPECT_TRUE(test::planFaults({part}, settings, *plan).empty());
        for (const Placement& placed : plan->boards.at(0).sheets.at(0).parts) {
            // A turned placement has swapped sides, so both sizes are read back in the part's own
            // orientation.
            const double l = placed.turned ? placed.rect.width : placed.rect.length;
            const double w = placed.turned ? placed.rect.length : placed.rect.width;
            EXPECT_DOUBLE_EQ(l, c.cutLength);
            EXPECT_DOUBLE_EQ(w, c.cutWidth);
        }
    }
}

TEST(CutOrder, APartThatBandingLeavesNothingOfIsRefusedByName) {
    Settings settings;
    settings.bands = {{"PVC 2", 2, 0}};
    Part part;
    part.length = 500;
    // Two PVC 2 bands on the length edges take 2 + 2 off the width of 4, leaving 0.
    part.width = 4;
    part.label = "Strip";
    part.edges = {"PVC 2", "PVC 2", "", ""};
    try {
        (void)pack({part}, settings);
        FAIL() << "no error";
    } catch (const PackError& error) {
        EXPECT_NE(std::string(error.what()).find("\"Strip\""), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace cutlist
