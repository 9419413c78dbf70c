/*
 * Writes a cut job as comma-separated records of a fixed layout. kLayout names each record and its
 * fields in column order, and RecordWriter fills one record's fields by name and appends the line
 * when it goes out of scope. planToPtx emits header, job, parts, boards, materials, patterns, cuts
 * and offcuts in that order. Indices tie the records together: parts are numbered among those with
 * copies, materials by board in first-seen order, board sizes by material and sheet size, and
 * patterns by the groups of identical sheets from sheetPages. Each pattern's cuts come from
 * pieces(), which splits the trimmed sheet level by level, switching axis at each level.
 */
#include "Ptx.h"

#include "Banding.h"
#include "CutListCsv.h"
#include "SheetPages.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace cutlist {

namespace {

constexpr double kEps = 1e-6;
// The deepest level a piece is cut at; the packer's plans need four.
constexpr int kMostLevels = 8;

// clang-format off
const std::vector<PtxRecord> kLayout = {
    {"HEADER", {
        {"VERSION", "the layout's own version, 1.0", true},
        {"TITLE", "the name of the parts list", true},
        {"UNITS", "0: millimetres", true},
        {"ORIGIN", "Detalex", true},
    }},
    {"JOBS", {
        {"JOB_INDEX", "1: one job a file"},
        {"NAME", "the name of the parts list", true},
        {"DESC", "Detalex cutting plan", true},
    }},
    {"PARTS_REQ", {
        {"JOB_INDEX", "1"},
        {"PART_INDEX", "the part's row among those with copies, from 1"},
        {"CODE", "the part's label", true},
        {"MAT_INDEX", "the part's board in MATERIALS", true},
        {"LENGTH", "the cut length (finished less bands)", true},
        {"WIDTH", "the cut width", true},
        {"QTY_REQ", "the copies wanted", true},
        {"GRAIN", "1: the length must run along the board's length; 0: may turn", true},
    }},
    {"PARTS_INF", {
        {"JOB_INDEX", "1"},
        {"PART_INDEX", "as PARTS_REQ"},
        {"DESC", "the part's label", true},
        {"FINISH_LENGTH", "the finished length, bands included", true},
        {"FINISH_WIDTH", "the finished width", true},
        {"EDGE_L1", "the band on the first long edge, empty for none", true},
        {"EDGE_L2", "the band on the second long edge", true},
        {"EDGE_W1", "the band on the first short edge", true},
        {"EDGE_W2", "the band on the second short edge", true},
    }},
    {"BOARDS", {
        {"JOB_INDEX", "1"},
        {"BRD_INDEX", "the board's size per material, from 1", true},
        {"CODE", "material and thickness", true},
        {"MAT_INDEX", "the board's entry in MATERIALS", true},
        {"LENGTH", "the sheet's length", true},
        {"WIDTH", "the sheet's width", true},
        {"QTY_USED", "the sheets the plan cuts", true},
        {"COST", "per sheet from the stock's price, empty when unpriced", true},
    }},
    {"MATERIALS", {
        {"JOB_INDEX", "1"},
        {"MAT_INDEX", "the board (material and thickness), from 1", true},
        {"CODE", "the material", true},
        {"DESC", "material and thickness", true},
        {"THICK", "the thickness", true},
        {"KERF", "the saw's kerf", true},
        {"BOOK", "max book height: empty, not set"},
        {"TRIM_FRIP", "rip trim front: the trim"},
        {"TRIM_RRIP", "rip trim rear: the trim"},
        {"TRIM_FXCT", "crosscut trim front: the trim"},
        {"TRIM_RXCT", "crosscut trim rear: the trim"},
        {"HEAD_RETRIM", "head retrim: empty, not set"},
        {"RECUT", "recut level allowed: empty, not set"},
        {"HEADS", "allow heads: empty, not set"},
        {"ROTATE", "allow board rotation: empty, not set"},
    }},
    {"PATTERNS", {
        {"JOB_INDEX", "1"},
        {"PTN_INDEX", "the group of identical sheets, from 1"},
        {"BRD_INDEX", "the board it is cut from", true},
        {"TYPE", "0: the first cuts run along the board's length; 1: across it"},
        {"QTY_RUN", "the sheets cut to this pattern", true},
    }},
    {"CUTS", {
        {"JOB_INDEX", "1"},
        {"PTN_INDEX", "the pattern"},
        {"CUT_INDEX", "the record's number in its pattern, from 1", true},
        {"FUNCTION", "the level: 1 cuts the trimmed board, 2 a level-1 piece, ...", true},
        {"DIMENSION", "the piece's size across the level's cuts", true},
        {"PART_INDEX", "the part the piece is, 0 for a piece cut further or waste"},
        {"QTY_PARTS", "1 for a part, 0 otherwise", true},
    }},
    {"OFFCUTS", {
        {"JOB_INDEX", "1"},
        {"PTN_INDEX", "the pattern", true},
        {"MAT_INDEX", "its board", true},
        {"LENGTH", "the kept piece's length", true},
        {"WIDTH", "the kept piece's width", true},
        {"QTY", "per pattern run: the sheets cut to it", true},
    }},
};
// clang-format on

std::string num(double v) {
    // Rounds to hundredths, then prints in the stream's default format: 2440.0 gives 2440 and 18.5
    // gives 18.5.
    std::ostringstream out;
    out << std::round(v * 100) / 100;
    return out.str();
}

// One record's values, checked against the table as it is written.
class RecordWriter {
public:
    // Looks the record up by name in kLayout, and the last match wins. There is one value per
    // field, each starting empty, so a field never set writes as an empty column.
    RecordWriter(std::string& out, std::string_view record) : mOut(out) {
        for (const PtxRecord& r : kLayout) {
            if (r.name == record) {
                mRecord = &r;
            }
        }
        mValues.resize(mRecord->fields.size());
    }
    // A field name that matches none of the record's fields is ignored. Each value goes through
    // csvField before it is stored. Returning *this lets calls chain.
    RecordWriter& set(std::string_view field, const std::string& value) {
        for (std::size_t i = 0; i < mRecord->fields.size(); ++i) {
            if (mRecord->fields[i].name == field) {
                mValues[i] = csvField(value);
            }
        }
        return *this;
    }
    // Writing in the destructor lets a temporary with chained set() calls emit its line at the end
    // of its full expression. Every line ends with CR LF.
    ~RecordWriter() {
        mOut += mRecord->name;
        for (const std::string& value : mValues) {
            mOut += ',' + value;
        }
        mOut += "\r\n";
    }

private:
    std::string& mOut;
    const PtxRecord* mRecord = nullptr;
    std::vector<std::string> mValues;
};

// The rect's lower and upper edges along x, which runs with length, or along y, which runs with
// width.
double low(const Rect& r, bool alongX) {
    return alongX ? r.x : r.y;
}
double high(const Rect& r, bool alongX) {
    return alongX ? r.x + r.length : r.y + r.width;
}

// One CUTS record: its level, its size across that level's cuts, and the part it is.
struct Piece {
    int level = 0;
    double dimension = 0;
    int part = 0;  // PART_INDEX, 0 for none
};

// The pieces of rect at a level, depth first: the parts inside are grouped
// along the level's axis where a kerf fits between them; each group's span,
// then whatever is left, is a piece, and each piece is cut at the next level
// across the other axis. A level that needs no cut still gives its one piece,
// so that every level alternates its axis.
void pieces(const Rect& rect, std::vector<const Placement*> inside, int level, bool alongX,
            double kerf, const std::vector<int>& partIndex, std::vector<Piece>& out) {
    // Levels deeper than kMostLevels write no pieces at all, which also bounds the recursion.
    if (level > kMostLevels) {
        return;
    }
    // inside is taken by value, so each level sorts its own copy by lower edge along its axis.
    std::sort(inside.begin(), inside.end(), [&](const Placement* a, const Placement* b) {
        return low(a->rect, alongX) < low(b->rect, alongX);
    });
    std::vector<std::pair<double, double>> spans;
    std::vector<std::vector<const Placement*>> groups;
    for (const Placement* p : inside) {
        // A part starts a new group only when a kerf fits between it and the far edge of the group
        // so far. Otherwise it joins the group and widens its span. With a kerf of 4, spans 0–300
        // and 302–500 merge, while 0–300 and 304–500 stay apart.
        if (spans.empty() || low(p->rect, alongX) >= spans.back().second + kerf - kEps) {
            spans.push_back({low(p->rect, alongX), high(p->rect, alongX)});
            groups.push_back({p});
        } else {
            spans.back().second = std::max(spans.back().second, high(p->rect, alongX));
            groups.back().push_back(p);
        }
    }
    double from = low(rect, alongX);
    const double end = high(rect, alongX);
    // A piece runs from from to to along the level's axis and spans the whole rect the other way.
    // It counts as a part only when it holds exactly one placement of the same length and width,
    // and only then is it not cut further. Waste pieces have empty groups and are not cut further
    // either.
    auto emit = [&](double to, std::vector<const Placement*> group) {
        Rect child = rect;
        (alongX ? child.x : child.y) = from;
        (alongX ? child.length : child.width) = to - from;
        const bool isPart = group.size() == 1 &&
                            std::fabs(group[0]->rect.length - child.length) < kEps &&
                            std::fabs(group[0]->rect.width - child.width) < kEps;
        // The part's number comes from partIndex through the placement's part, so parts without
        // copies would read 0.
        out.push_back({level, to - from, isPart ? partIndex[group[0]->part] : 0});
        if (!isPart && !group.empty()) {
            pieces(child, std::move(group), level + 1, !alongX, kerf, partIndex, out);
        }
    };
    // Where less than a kerf is left after the last group, the blade takes it
    // all: the last kerf runs off the piece's edge.
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Waste before a group that starts a kerf or more into the piece is a
        // piece of its own.
        if (spans[g].first - from >= kerf + kEps) {
            // The waste piece ends a kerf before the group, and the group's piece then starts
            // exactly at its span.
            emit(spans[g].first - kerf, {});
            from = spans[g].first;
        }
        emit(spans[g].second, std::move(groups[g]));
        // The next piece starts one kerf past the group's far edge.
        from = spans[g].second + kerf;
    }
    // A leftover more than kEps wide closes the level as a waste piece. When from has reached or
    // passed end, nothing more is written.
    if (end - from > kEps) {
        emit(end, {});
    }
}

}  // namespace

const std::vector<PtxRecord>& ptxLayout() {
    return kLayout;
}

std::string planToPtx(const CutJob& job, const std::string& title) {
    std::string out;
    // Header and job come first, each as a single record.
    RecordWriter(out, "HEADER")
        .set("VERSION", "1.0")
        .set("TITLE", title)
        .set("UNITS", "0")
        .set("ORIGIN", "Detalex");
    RecordWriter(out, "JOBS")
        .set("JOB_INDEX", "1")
        .set("NAME", title)
        .set("DESC", "Detalex cutting plan");

    // Boards in the plan's order, then those of parts that no sheet holds.
    std::vector<Board> boards;
    // Gives a board's 1-based index, adding it at the end the first time it is seen. So the calls
    // fix the MATERIALS order: plan boards first, then boards first met through the parts.
    auto boardIndex = [&](const Board& board) {
        auto it = std::find(boards.begin(), boards.end(), board);
        if (it == boards.end()) {
            boards.push_back(board);
            return static_cast<int>(boards.size());
        }
        return static_cast<int>(it - boards.begin()) + 1;
    };
    for (const BoardPlan& board : job.plan.boards) {
        (void)boardIndex(board.board);
    }
    // Parts with no copies get 0 and write no part records. The rest are numbered 1, 2, … in list
    // order, and CUTS uses these numbers to name the part a piece is.
    std::vector<int> partIndex(job.parts.size(), 0);
    int nextPart = 0;
    for (std::size_t i = 0; i < job.parts.size(); ++i) {
        if (job.parts[i].quantity > 0) {
            partIndex[i] = ++nextPart;
        }
    }
    for (std::size_t i = 0; i < job.parts.size(); ++i) {
        const Part& part = job.parts[i];
        if (partIndex[i] == 0) {
            continue;
        }
        // PARTS_REQ carries the cut size that cutSize derives from the settings, while PARTS_INF
        // below carries the finished size.
        const CutSize cut = cutSize(part, job.settings);
        RecordWriter(out, "PARTS_REQ")
            .set("JOB_INDEX", "1")
            .set("PART_INDEX", std::to_string(partIndex[i]))
            .set("CODE", part.label)
            .set("MAT_INDEX", std::to_string(boardIndex(part.board())))
            .set("LENGTH", num(cut.length))
            .set("WIDTH", num(cut.width))
            .set("QTY_REQ", std::to_string(part.quantity))
            .set("GRAIN", part.grain ? "1" : "0");
    }
    for (std::size_t i = 0; i < job.parts.size(); ++i) {
        const Part& part = job.parts[i];
        if (partIndex[i] == 0) {
            continue;
        }
        RecordWriter(out, "PARTS_INF")
            .set("JOB_INDEX", "1")
            .set("PART_INDEX", std::to_string(partIndex[i]))
            .set("DESC", part.label)
            .set("FINISH_LENGTH", num(part.length))
            .set("FINISH_WIDTH", num(part.width))
            .set("EDGE_L1", part.edges[L1])
            .set("EDGE_L2", part.edges[L2])
            .set("EDGE_W1", part.edges[W1])
            .set("EDGE_W2", part.edges[W2]);
    }

    // One board record per sheet size of a material.
    struct BoardSize {
        int material = 0;
        double length = 0;
        double width = 0;
        int used = 0;
        double price = 0;
    };
    std::vector<BoardSize> sizes;
    // Sizes match only on exactly equal length and width within one material. The price comes from
    // the 1-based stock row the sheet names, and stays 0 when that row is out of range.
    auto sizeIndex = [&](const Board& board, const Sheet& sheet) {
        const int material = boardIndex(board);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (sizes[i].material == material && sizes[i].length == sheet.length &&
                sizes[i].width == sheet.width) {
                return static_cast<int>(i) + 1;
            }
        }
        double price = 0;
        const auto row = static_cast<std::size_t>(sheet.stock);
        if (row >= 1 && row <= job.settings.stock.size()) {
            price = job.settings.stock[row - 1].price;
        }
        sizes.push_back({material, sheet.length, sheet.width, 0, price});
        return static_cast<int>(sizes.size());
    };
    // Each page is a group of identical sheets. Its count adds to its size's QTY_USED, and
    // pageSize remembers which size each pattern is cut from.
    const std::vector<SheetPage> pages = sheetPages(job.plan);
    std::vector<int> pageSize;
    for (const SheetPage& page : pages) {
        const BoardPlan& board = job.plan.boards[page.board];
        const int index = sizeIndex(board.board, board.sheets[page.sheet]);
        sizes[static_cast<std::size_t>(index - 1)].used += page.count;
        pageSize.push_back(index);
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // material is 1-based, so one is taken off to find the board in boards.
        const Board& board = boards[static_cast<std::size_t>(sizes[i].material - 1)];
        RecordWriter(out, "BOARDS")
            .set("JOB_INDEX", "1")
            .set("BRD_INDEX", std::to_string(i + 1))
            .set("CODE", board.material + " " + num(board.thickness))
            .set("MAT_INDEX", std::to_string(sizes[i].material))
            .set("LENGTH", num(sizes[i].length))
            .set("WIDTH", num(sizes[i].width))
            .set("QTY_USED", std::to_string(sizes[i].used))
            .set("COST", sizes[i].price > 0 ? num(sizes[i].price) : std::string());
    }
    for (std::size_t i = 0; i < boards.size(); ++i) {
        // Kerf and trim come from the job's settings and are the same for every material. The one
        // trim is written to all four trim fields.
        RecordWriter(out, "MATERIALS")
            .set("JOB_INDEX", "1")
            .set("MAT_INDEX", std::to_string(i + 1))
            .set("CODE", boards[i].material)
            .set("DESC", boards[i].material + " " + num(boards[i].thickness) + " mm")
            .set("THICK", num(boards[i].thickness))
            .set("KERF", num(job.settings.kerf))
            .set("TRIM_FRIP", num(job.settings.trim))
            .set("TRIM_RRIP", num(job.settings.trim))
            .set("TRIM_FXCT", num(job.settings.trim))
            .set("TRIM_RXCT", num(job.settings.trim));
    }

    // Each pattern's type follows its first-stage cuts; a sheet without any
    // is read as cut along its length first.
    std::vector<bool> firstAcross;
    // The first stage-1 cut in the sheet's list decides the pattern's type.
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const Sheet& sheet = job.plan.boards[pages[p].board].sheets[pages[p].sheet];
        const auto first = std::find_if(sheet.cuts.begin(), sheet.cuts.end(),
                                        [](const Cut& c) { return c.stage == 1; });
        // A first cut at a fixed x runs across the length.
        firstAcross.push_back(first != sheet.cuts.end() &&
                              std::fabs(first->x1 - first->x2) <= kEps);
        RecordWriter(out, "PATTERNS")
            .set("JOB_INDEX", "1")
            .set("PTN_INDEX", std::to_string(p + 1))
            .set("BRD_INDEX", std::to_string(pageSize[p]))
            .set("TYPE", firstAcross.back() ? "1" : "0")
            .set("QTY_RUN", std::to_string(pages[p].count));
    }
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const Sheet& sheet = job.plan.boards[pages[p].board].sheets[pages[p].sheet];
        const double t = job.settings.trim;
        // The trimmed board is the sheet less the trim on each side: a 2440 × 1220 sheet with a
        // trim of 10 gives a 2420 × 1200 rect at (10, 10).
        const Rect trimmed{t, t, sheet.length - 2 * t, sheet.width - 2 * t};
        std::vector<const Placement*> inside;
        for (const Placement& placed : sheet.parts) {
            inside.push_back(&placed);
        }
        std::vector<Piece> list;
        // Level-1 pieces lie side by side across the first cuts: along x
        // when those run across the length.
        pieces(trimmed, inside, 1, firstAcross[p], job.settings.kerf, partIndex, list);
        // CUT_INDEX follows the depth-first order of pieces(), so a piece's children come right
        // after it.
        for (std::size_t c = 0; c < list.size(); ++c) {
            RecordWriter(out, "CUTS")
                .set("JOB_INDEX", "1")
                .set("PTN_INDEX", std::to_string(p + 1))
                .set("CUT_INDEX", std::to_string(c + 1))
                .set("FUNCTION", std::to_string(list[c].level))
                .set("DIMENSION", num(list[c].dimension))
                .set("PART_INDEX", std::to_string(list[c].part))
                .set("QTY_PARTS", list[c].part > 0 ? "1" : "0");
        }
    }
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const BoardPlan& board = job.plan.boards[pages[p].board];
        const Sheet& sheet = board.sheets[pages[p].sheet];
        // Each offcut is written once per pattern, with QTY set to the number of sheets cut to
        // that pattern.
        for (const Rect& offcut : sheet.offcuts) {
            RecordWriter(out, "OFFCUTS")
                .set("JOB_INDEX", "1")
                .set("PTN_INDEX", std::to_string(p + 1))
                .set("MAT_INDEX", std::to_string(boardIndex(board.board)))
                .set("LENGTH", num(offcut.length))
                .set("WIDTH", num(offcut.width))
                .set("QTY", std::to_string(pages[p].count));
        }
    }
    // The records are returned as one string; nothing is written to a file here.
    return out;
}

}  // namespace cutlist
