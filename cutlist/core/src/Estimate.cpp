/*
 * Prices a planned job. Each sheet costs its stock row's price, banding lengths and costs come
 * from bandLengths, and cut length is charged at the job's cut price. All of these add up to
 * total; hasPrices tells whether any of the prices is positive.
 */
#include "Estimate.h"

#include "Banding.h"

#include <algorithm>

namespace cutlist {

bool hasPrices(const CutJob& job) {
    const Settings& s = job.settings;
    return job.cutPrice > 0 ||
           std::any_of(s.stock.begin(), s.stock.end(),
                       [](const StockItem& item) { return item.price > 0; }) ||
           std::any_of(s.bands.begin(), s.bands.end(),
                       [](const Band& band) { return band.price > 0; });
}

Estimate estimate(const CutJob& job) {
    Estimate result;
    for (const BoardPlan& board : job.plan.boards) {
        Estimate::BoardCost cost{board.board, 0, 0};
        for (const Sheet& sheet : board.sheets) {
            ++cost.sheets;
            // sheet.stock is a 1-based row of settings.stock. A row of 0 or one past the end adds
            // no cost, but the sheet is still counted.
            const auto row = static_cast<std::size_t>(sheet.stock);
            if (row >= 1 && row <= job.settings.stock.size()) {
                cost.cost += job.settings.stock[row - 1].price;
            }
            // Millimetres to metres, so 2500 mm of cuts adds 2.5; cutCost below is charged per
            // metre.
            result.cutMetres += sheet.cutLength / 1000;
        }
        result.total += cost.cost;
        result.boards.push_back(cost);
    }
    for (const BandLength& band : bandLengths(job.parts, job.settings)) {
        result.bands.push_back({band.name, band.length / 1000, band.cost});
        result.total += band.cost;
    }
    result.cutCost = result.cutMetres * job.cutPrice;
    result.total += result.cutCost;
    return result;
}

}  // namespace cutlist
