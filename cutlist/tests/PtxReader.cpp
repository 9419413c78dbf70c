/*
 * Reads a PTX text back for tests. Each line is split into fields, matched to a ptxLayout record
 * by its first field, and stored by field name. Index fields are then checked in turn for
 * materials, parts, boards and patterns, each check using the maps built before it. Each pattern's
 * CUTS rows are replayed level by level on the trimmed board, and piece sizes are checked against
 * their parts and against the piece they split. Faults are gathered as text with their line, and
 * the wanted counts, codes, pattern count and copies cut per part are returned beside them.
 */
#include "PtxReader.h"

#include "Ptx.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

namespace cutlist::test {

namespace {

// Just over one hundredth, so a size rounded to hundredths still matches.
constexpr double kTolerance = 0.011;  // sizes are written to a hundredth

// A line's fields: quoted fields may hold commas and doubled quotes; any
// other quote is a fault.
std::optional<std::vector<std::string>> fields(std::string_view line) {
    // Starting with one empty field means an empty line yields one empty field and a trailing
    // comma yields an empty last field. For example, a,"b,""c""" gives a and b,"c".
    std::vector<std::string> out{std::string()};
    bool quoted = false;
    bool wasQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes, a doubled quote adds one quote and a single quote closes the field.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                out.back() += c;
            }
        } else if (c == '"') {
            // A quote may only open a field; one after other text or after a closing quote is
            // rejected.
            if (!out.back().empty() || wasQuoted) {
                return std::nullopt;
            }
            quoted = true;
            wasQuoted = true;
        } else if (c == ',') {
            out.emplace_back();
            wasQuoted = false;
        } else {
            // After a closing quote only a comma may follow.
            if (wasQuoted) {
                return std::nullopt;
            }
            out.back() += c;
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    return out;
}

struct Row {
    int line = 0;
    // std::less<> lets lookups take a string_view without building a string.
    std::map<std::string, std::string, std::less<>> values;

    // A missing field reads as an empty string, which number and index, via strtod and atoi, turn
    // into 0, as they do any text that is not a number.
    [[nodiscard]] std::string text(std::string_view name) const {
        const auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    }
    [[nodiscard]] double number(std::string_view name) const {
        return std::strtod(text(name).c_str(), nullptr);
    }
    [[nodiscard]] int index(std::string_view name) const { return std::atoi(text(name).c_str()); }
};

}  // namespace

PtxReading readPtx(std::string_view text) {
    PtxReading reading;
    auto fault = [&](int line, const std::string& what) {
        reading.faults.push_back("line " + std::to_string(line) + ": " + what);
    };
    std::map<std::string, std::vector<Row>, std::less<>> rows;
    int lineNumber = 0;
    std::size_t start = 0;
    // Lines are split on newlines with a trailing carriage return dropped. A final newline adds no
    // empty line, since the loop stops once start reaches the end.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // A badly quoted line, an unknown record or a wrong field count is reported and the line
        // skipped, so only whole rows reach the maps.
        const auto values = fields(line);
        if (!values) {
            fault(lineNumber, "badly quoted");
            continue;
        }
        const PtxRecord* record = nullptr;
        // The loop has no break, so if two layout records share a name the last one is used.
        for (const PtxRecord& r : ptxLayout()) {
            if (r.name == values->front()) {
                record = &r;
            }
        }
        if (record == nullptr) {
            fault(lineNumber, "unknown record " + values->front());
            continue;
        }
        // The first field is the record name, so a row has one more field than its layout lists.
        if (values->size() != record->fields.size() + 1) {
            fault(lineNumber, values->front() + " has " + std::to_string(values->size() - 1) +
                                  " fields, the layout " + std::to_string(record->fields.size()));
            continue;
        }
        Row row;
        row.line = lineNumber;
        for (std::size_t i = 0; i < record->fields.size(); ++i) {
            row.values[std::string(record->fields[i].name)] = (*values)[i + 1];
        }
        rows[values->front()].push_back(std::move(row));
    }
    // operator[] adds empty lists for absent records, so the loops over them below simply do
    // nothing.
    if (rows["PARTS_REQ"].empty() || rows["MATERIALS"].empty()) {
        fault(0, "a file needs PARTS_REQ and MATERIALS");
    }

    // These map each index to its row, and a repeated index keeps the last row. The pointers stay
    // valid because rows gains no rows after this point.
    std::map<int, const Row*> parts;
    std::map<int, const Row*> materials;
    std::map<int, const Row*> boards;
    std::map<int, const Row*> patterns;
    for (const Row& r : rows["MATERIALS"]) {
        materials[r.index("MAT_INDEX")] = &r;
    }
    for (const Row& r : rows["PARTS_REQ"]) {
        parts[r.index("PART_INDEX")] = &r;
        // wanted and codes are keyed by part index, so a repeated index keeps the last row's
        // values.
        reading.wanted[r.index("PART_INDEX")] = r.index("QTY_REQ");
        reading.codes[r.index("PART_INDEX")] = r.text("CODE");
        if (!materials.count(r.index("MAT_INDEX"))) {
            fault(r.line, "a part's MAT_INDEX resolves to nothing");
        }
    }
    for (const Row& r : rows["PARTS_INF"]) {
        if (!parts.count(r.index("PART_INDEX"))) {
            fault(r.line, "PARTS_INF names no part");
        }
    }
    for (const Row& r : rows["BOARDS"]) {
        boards[r.index("BRD_INDEX")] = &r;
        if (!materials.count(r.index("MAT_INDEX"))) {
            fault(r.line, "a board's MAT_INDEX resolves to nothing");
        }
    }
    for (const Row& r : rows["PATTERNS"]) {
        patterns[r.index("PTN_INDEX")] = &r;
        if (!boards.count(r.index("BRD_INDEX"))) {
            fault(r.line, "a pattern's BRD_INDEX resolves to nothing");
        }
    }
    // This counts distinct pattern indices.
    reading.patterns = static_cast<int>(patterns.size());
    for (const Row& r : rows["OFFCUTS"]) {
        if (!patterns.count(r.index("PTN_INDEX"))) {
            fault(r.line, "an offcut's PTN_INDEX resolves to nothing");
        }
    }

    // Each pattern's pieces replayed onto its trimmed board.
    std::map<int, std::vector<const Row*>> cuts;
    // Cuts are grouped by pattern in file order, which replay depends on. PART_INDEX 0 marks a
    // piece that is no part, for example one cut further.
    for (const Row& r : rows["CUTS"]) {
        if (!patterns.count(r.index("PTN_INDEX"))) {
            fault(r.line, "a cut's PTN_INDEX resolves to nothing");
            continue;
        }
        const int part = r.index("PART_INDEX");
        if (part != 0 && !parts.count(part)) {
            fault(r.line, "a cut's PART_INDEX resolves to nothing");
            continue;
        }
        cuts[r.index("PTN_INDEX")].push_back(&r);
    }
    for (const auto& [index, pattern] : patterns) {
        const auto board = boards.find(pattern->index("BRD_INDEX"));
        if (board == boards.end()) {
            continue;
        }
        const Row& material = *materials[board->second->index("MAT_INDEX")];
        const double kerf = material.number("KERF");
        // The usable piece is the board less both trims on each axis: LENGTH minus TRIM_FXCT and
        // TRIM_RXCT gives x, and WIDTH minus TRIM_FRIP and TRIM_RRIP gives y.
        const double sizeX = board->second->number("LENGTH") - material.number("TRIM_FXCT") -
                             material.number("TRIM_RXCT");
        const double sizeY = board->second->number("WIDTH") - material.number("TRIM_FRIP") -
                             material.number("TRIM_RRIP");
        // With TYPE 1, level 1 takes its DIMENSION along x and the levels then alternate, so odd
        // levels run along x and even levels along y. Any other TYPE swaps this.
        const bool firstAlongX = pattern->text("TYPE") == "1";
        // Each part piece adds QTY_RUN copies to that part's cut count.
        const int run = pattern->index("QTY_RUN");
        const std::vector<const Row*>& list = cuts[index];
        // next is shared by every level of the recursion and walks the list once, so a piece's
        // sub-pieces must follow it directly.
        std::size_t next = 0;
        // Reads the pieces of level cut from a piece of x by y.
        std::function<void(double, double, int)> replay = [&](double x, double y, int level) {
            const bool alongX = (level % 2 == 1) == firstAlongX;
            const double size = alongX ? x : y;
            double sum = 0;
            int count = 0;
            // The line of the level's first row is kept to report a size fault for the whole
            // level.
            const int line = next < list.size() ? list[next]->line : 0;
            // This consumes consecutive rows at this level. Each row is a piece DIMENSION long
            // along the cut axis and as wide as its parent across it; for example, at level 1 with
            // TYPE 1 on a 2780 x 2050 piece, DIMENSION 600 gives a 600 x 2050 strip.
            while (next < list.size() && list[next]->index("FUNCTION") == level) {
                const Row& piece = *list[next++];
                const double d = piece.number("DIMENSION");
                sum += d;
                ++count;
                const double px = alongX ? d : x;
                const double py = alongX ? y : d;
                if (const int part = piece.index("PART_INDEX"); part > 0) {
                    const Row& want = *parts[part];
                    const double l = want.number("LENGTH");
                    const double w = want.number("WIDTH");
                    // A piece matches its part as it stands, or with sides swapped when GRAIN is
                    // 0.
                    const bool asIs =
                        std::fabs(px - l) < kTolerance && std::fabs(py - w) < kTolerance;
                    const bool turned = want.text("GRAIN") == "0" &&
                                        std::fabs(px - w) < kTolerance &&
                                        std::fabs(py - l) < kTolerance;
                    if (!asIs && !turned) {
                        fault(piece.line,
                              "a piece for part " + std::to_string(part) + " is not its cut size");
                    }
                    reading.cut[part] += run;
                }
                // Deeper rows right after a piece are its sub-pieces. A jump of more than one
                // level is reported but still replayed as the next level.
                if (next < list.size() && list[next]->index("FUNCTION") > level) {
                    if (list[next]->index("FUNCTION") != level + 1) {
                        fault(list[next]->line, "a level skipped");
                    }
                    replay(px, py, level + 1);
                }
            }
            // A piece with no pieces cut from it has nothing to add up.
            if (count == 0) {
                return;
            }
            // The pieces and the kerfs between them make the piece; the last
            // kerf may run off its edge where less than a kerf was left.
            const double least = sum + (count - 1) * kerf;
            // Take size 1000 and kerf 4. Pieces 500 and 496 give least 1000 and pass, and 500 and
            // 494 give 998 and pass with 2 mm left. Pieces 400 and 500 give 904 and fail, since
            // more than a kerf is left over.
            if (least > size + kTolerance || size > least + kerf + kTolerance) {
                fault(line, "pattern " + std::to_string(index) + " level " + std::to_string(level) +
                                ": pieces of " + std::to_string(sum) + " and " +
                                std::to_string(count - 1) + " kerfs do not make " +
                                std::to_string(size));
            }
        };
        replay(sizeX, sizeY, 1);
        // Rows left over did not fit the nesting, for example a pattern whose first row is at
        // level 2.
        if (next != list.size()) {
            fault(list[next]->line, "a cut outside the pattern's levels");
        }
    }
    return reading;
}

}  // namespace cutlist::test
