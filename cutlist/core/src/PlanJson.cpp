#include "PlanJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace cutlist {

namespace {

using nlohmann::ordered_json;

// Whole millimetres as integers, so that 600 reads as 600 and not 600.0.
ordered_json number(double v) {
    if (std::isfinite(v) && v == std::round(v) && std::fabs(v) < 1e15) {
        return static_cast<std::int64_t>(v);
    }
    return v;
}

// A share to a hundredth of a per cent.
ordered_json percent(double v) {
    return number(std::round(v * 100) / 100);
}

ordered_json sheetJson(const BoardPlan& board, const Sheet& sheet) {
    ordered_json parts = ordered_json::array();
    for (const Placement& p : sheet.parts) {
        parts.push_back({{"label", p.label},
                         {"x", number(p.rect.x)},
                         {"y", number(p.rect.y)},
                         {"length", number(p.rect.length)},
                         {"width", number(p.rect.width)},
                         {"turned", p.turned}});
    }
    ordered_json cuts = ordered_json::array();
    for (const Cut& c : sheet.cuts) {
        cuts.push_back({{"x1", number(c.x1)},
                        {"y1", number(c.y1)},
                        {"x2", number(c.x2)},
                        {"y2", number(c.y2)}});
    }
    // stock: the row of the stock the sheet is cut from, from 1; 0 for the
    // one unlimited sheet size given without a stock.
    return {{"material", board.board.material},
            {"thickness", number(board.board.thickness)},
            {"stock", sheet.stock},
            {"length", number(sheet.length)},
            {"width", number(sheet.width)},
            {"parts", std::move(parts)},
            {"cuts", std::move(cuts)}};
}

}  // namespace

std::string planToJson(const Plan& plan) {
    ordered_json sheets = ordered_json::array();
    // The rests worth keeping, each naming its sheet by its place in sheets.
    ordered_json offcuts = ordered_json::array();
    for (const BoardPlan& board : plan.boards) {
        for (const Sheet& sheet : board.sheets) {
            sheets.push_back(sheetJson(board, sheet));
            for (const Rect& offcut : sheet.offcuts) {
                offcuts.push_back({{"sheet", sheets.size()},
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
    // Labels come from the user's file; replace rather than throw on text
    // that is not UTF-8.
    return root.dump(1, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace cutlist
