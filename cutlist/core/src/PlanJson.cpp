/*
 * Writes a cut plan as one JSON document. It holds every sheet in board order with its placed
 * parts and saw cuts, the kept offcuts, per-board shares and bounds, and the parts that found no
 * place. When the job has bands or prices, it adds band lengths and a cost estimate. ordered_json
 * keeps keys in insertion order, so the output follows the order built here. Whole lengths come
 * out as integers, and cut lengths, band lengths, money and shares are rounded to hundredths
 * first.
 */
#include "PlanJson.h"

#include "Banding.h"
#include "CutSequence.h"
#include "Estimate.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace cutlist {

namespace {

using nlohmann::ordered_json;

// Whole millimetres as integers, so that 600 reads as 600 and not 600.0.
ordered_json number(double v) {
    // Only finite whole values below 1e15 become integers, which keeps the cast to int64 in range.
    // So 600.0 gives 600, while 600.5 stays 600.5.
    if (std::isfinite(v) && v == std::round(v) && std::fabs(v) < 1e15) {
        return static_cast<std::int64_t>(v);
    }
    return v;
}

// A share to a hundredth of a per cent.
ordered_json percent(double v) {
    // v is already in per cent: 66.6666 becomes 66.67.
    return number(std::round(v * 100) / 100);
}

// A length to a hundredth of a millimetre, a sum of money to a hundredth.
ordered_json hundredths(double v) {
    // A cut measuring 1219.996 rounds to 1220 and is then written as an integer.
    return number(std::round(v * 100) / 100);
}

ordered_json edgesJson(const Part& part) {
    // Edges come in the fixed order L1, L2, W1, W2. An edge with no band name is written as null,
    // not as an empty string.
    static constexpr const char* kNames[edgeCount] = {"L1", "L2", "W1", "W2"};
    ordered_json edges = ordered_json::object();
    for (int e = 0; e < edgeCount; ++e) {
        const std::string& name = part.edges[static_cast<std::size_t>(e)];
        edges[kNames[e]] = name.empty() ? ordered_json(nullptr) : ordered_json(name);
    }
    return edges;
}

ordered_json sheetJson(const CutJob& job, const BoardPlan& board, const Sheet& sheet) {
    const bool banded = job.banded();
    ordered_json parts = ordered_json::array();
    for (const Placement& p : sheet.parts) {
        ordered_json part = {{"label", p.label},
                             {"x", number(p.rect.x)},
                             {"y", number(p.rect.y)},
                             {"length", number(p.rect.length)},
                             {"width", number(p.rect.width)},
                             {"turned", p.turned}};
        // Finished sizes and bands are added only when the job is banded and the placement's part
        // index resolves to a row. x, y, length and width always come from the placement's rect.
        if (const Part* row = job.part(p.part); banded && row != nullptr) {
            part["finish_length"] = number(row->length);
            part["finish_width"] = number(row->width);
            part["edges"] = edgesJson(*row);
        }
        parts.push_back(std::move(part));
    }
    ordered_json cuts = ordered_json::array();
    // Cuts come in the order sawOrder gives for the job's kerf, each with its number n and its
    // stage. Only the cut length is rounded to hundredths; the end points go through number()
    // alone.
    for (const SawCut& c : sawOrder(sheet, job.settings.kerf)) {
        cuts.push_back({{"n", c.n},
                        {"stage", c.stage},
                        {"x1", number(c.cut.x1)},
                        {"y1", number(c.cut.y1)},
                        {"x2", number(c.cut.x2)},
                        {"y2", number(c.cut.y2)},
                        {"length", hundredths(c.cut.length())}});
    }
    // parts and cuts are assigned after the sheet's own fields, so they come last in each sheet
    // object.
    ordered_json out = {{"material", board.board.material},
                        {"thickness", number(board.board.thickness)},
                        {"stock", sheet.stock},
                        {"length", number(sheet.length)},
                        {"width", number(sheet.width)}};
    out["parts"] = std::move(parts);
    out["cuts"] = std::move(cuts);
    return out;
}

// One entry per board and per band as the estimate lists them, then the cut metres and the total,
// all rounded to hundredths.
ordered_json estimateJson(const Estimate& e) {
    ordered_json boards = ordered_json::array();
    for (const Estimate::BoardCost& b : e.boards) {
        boards.push_back({{"material", b.board.material},
                          {"thickness", number(b.board.thickness)},
                          {"sheets", b.sheets},
                          {"cost", hundredths(b.cost)}});
    }
    ordered_json bands = ordered_json::array();
    for (const Estimate::BandCost& b : e.bands) {
        bands.push_back(
            {{"name", b.name}, {"metres", hundredths(b.metres)}, {"cost", hundredths(b.cost)}});
    }
    return {{"boards", std::move(boards)},
            {"bands", std::move(bands)},
            {"cut_metres", hundredths(e.cutMetres)},
            {"total", hundredths(e.total)}};
}

}  // namespace

// A bare plan is wrapped in a default-constructed CutJob, so its parts and settings are the
// defaults.
std::string planToJson(const Plan& plan) {
    CutJob job;
    job.plan = plan;
    return planToJson(job);
}

std::string planToJson(const CutJob& job) {
    const Plan& plan = job.plan;
    ordered_json sheets = ordered_json::array();
    // The rests worth keeping, each naming its sheet by its place in sheets.
    ordered_json offcuts = ordered_json::array();
    // sheetNumber counts from 1 across all boards in the same order the sheets are pushed. So an
    // offcut's sheet is its 1-based place in the sheets array.
    int sheetNumber = 0;
    for (const BoardPlan& board : plan.boards) {
        for (const Sheet& sheet : board.sheets) {
            ++sheetNumber;
            sheets.push_back(sheetJson(job, board, sheet));
            for (const Rect& offcut : sheet.offcuts) {
                offcuts.push_back({{"sheet", sheetNumber},
                                   {"x", number(offcut.x)},
                                   {"y", number(offcut.y)},
                                   {"length", number(offcut.length)},
                                   {"width", number(offcut.width)},
                                   {"material", board.board.material},
                                   {"thickness", number(board.board.thickness)}});
            }
        }
    }
    // Per board the two shares of the parts (of the whole sheets, and of the
    // sheets with the kept offcut set aside) and the bounds on its sheets.
    ordered_json boards = ordered_json::array();
    // The three bounds are written as they come, without number(), unlike the board's other
    // figures.
    for (const BoardPlan& board : plan.boards) {
        boards.push_back({{"material", board.board.material},
                          {"thickness", number(board.board.thickness)},
                          {"sheets", board.sheets.size()},
                          {"parts_percent", percent(board.coverPercent())},
                          {"use_percent", percent(board.usePercent())},
                          {"area_bound", board.areaBound},
                          {"lp_bound", board.lpBound},
                          {"bound", board.bound}});
    }
    ordered_json unplaced = ordered_json::array();
    for (const Unplaced& u : plan.unplaced) {
        // A part marked noStock reads "no stock"; any other unplaced part reads "too large".
        unplaced.push_back({{"label", u.label},
                            {"length", number(u.length)},
                            {"width", number(u.width)},
                            {"reason", u.noStock ? "no stock" : "too large"}});
    }
    ordered_json root = {{"sheets", std::move(sheets)},
                         {"unplaced", std::move(unplaced)},
                         {"offcuts", std::move(offcuts)},
                         {"bound", plan.bound()},
                         {"boards", std::move(boards)}};
    if (job.banded()) {
        ordered_json bands = ordered_json::array();
        // Band lengths are added only for banded jobs, each rounded to hundredths.
        for (const BandLength& band : bandLengths(job.parts, job.settings)) {
            bands.push_back({{"name", band.name},
                             {"thickness", number(band.thickness)},
                             {"length", hundredths(band.length)}});
        }
        root["bands"] = std::move(bands);
    }
    if (hasPrices(job)) {
        // The estimate is added only when hasPrices says the job has prices.
        root["estimate"] = estimateJson(estimate(job));
    }
    // Labels come from the user's file; replace rather than throw on text
    // that is not UTF-8.
    return root.dump(1, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace cutlist
