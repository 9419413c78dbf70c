/*
 * Groups a plan's sheets into pages of identical layouts. sameLayout compares size, placements,
 * cuts and leftover. sheetPages adds each sheet to the first earlier page of its own board with
 * the same layout, or opens a page with a count of 1.
 */
#include "SheetPages.h"

namespace cutlist {

bool sameLayout(const Sheet& a, const Sheet& b) {
    if (a.length != b.length || a.width != b.width || a.parts.size() != b.parts.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.parts.size(); ++i) {
        const Placement& p = a.parts[i];
        const Placement& q = b.parts[i];
        if (p.label != q.label || p.rect != q.rect || p.turned != q.turned || p.grain != q.grain) {
            return false;
        }
    }
    return a.cuts == b.cuts && a.leftover == b.leftover;
}

std::vector<SheetPage> sheetPages(const Plan& plan) {
    std::vector<SheetPage> pages;
    for (std::size_t b = 0; b < plan.boards.size(); ++b) {
        const auto& sheets = plan.boards[b].sheets;
        const std::size_t first = pages.size();
        for (std::size_t s = 0; s < sheets.size(); ++s) {
            bool grouped = false;
            // Only this board's pages are searched, from first on, so equal layouts on two boards
            // stay apart; sheets A, B, A give pages {0, ×2} and {1, ×1}.
            for (std::size_t p = first; p < pages.size() && !grouped; ++p) {
                if (sameLayout(sheets[pages[p].sheet], sheets[s])) {
                    ++pages[p].count;
                    grouped = true;
                }
            }
            if (!grouped) {
                pages.push_back({b, s, 1});
            }
        }
    }
    return pages;
}

}  // namespace cutlist
