#include "Packer.h"

#include "Banding.h"
#include "BoardPacker.h"
#include "LpBound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <thread>
#include <utility>

namespace cutlist {

namespace {

constexpr double kEps = 1e-6;
// A bound this little over a whole number is that number: the sums in
// floating point may come out a hair high.
constexpr double kBoundSlack = 1e-6;
// The most kinds of one board for which the linear program's bound is sought.
constexpr std::size_t kBoundKinds = 400;

bool fits(double x, double y, double sizeX, double sizeY) {
    return x <= sizeX + kEps && y <= sizeY + kEps;
}

// The rows of one board that fit its sheet, and the copies of those that
// do not.
struct BoardRows {
    Board board;
    std::vector<std::size_t> rows;
};

std::vector<BoardRows> boardsInOrder(const std::vector<Part>& parts) {
    std::vector<BoardRows> boards;
    std::map<Board, std::size_t> index;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].quantity == 0) {
            continue;
        }
        const Board board = parts[i].board();
        auto [it, added] = index.emplace(board, boards.size());
        if (added) {
            boards.push_back({board, {}});
        }
        boards[it->second].rows.push_back(i);
    }
    return boards;
}

// The size the packer places for a part: the rectangle the saw cuts.
PartKind kindOf(const Part& part, int count, const Settings& settings) {
    const CutSize cut = cutSize(part, settings);
    return {cut.length, cut.width, part.grain, count};
}

// Where the sheets of a board come from: a row of the stock (from 1), or 0
// for the unlimited sheets of Settings::sheetFor.
struct Source {
    int row = 0;
    SheetSize size;
    std::optional<int> quantity;
};

// The board's stock, the limited pieces first, each kind in the rack's order.
std::vector<Source> sourcesFor(const Board& board, const Settings& settings) {
    if (settings.stock.empty()) {
        return {{0, settings.sheetFor(board), std::nullopt}};
    }
    std::vector<Source> sources;
    for (const bool limited : {true, false}) {
        for (std::size_t i = 0; i < settings.stock.size(); ++i) {
            const StockItem& item = settings.stock[i];
            if (item.board == board && item.quantity.has_value() == limited) {
                sources.push_back({static_cast<int>(i + 1), item.size, item.quantity});
            }
        }
    }
    return sources;
}

SheetGeometry geometryOf(const Source& source, const Settings& settings) {
    return {source.size.length, source.size.width, settings.kerf, settings.trim};
}

bool fitsSource(const PartKind& kind, const Source& source, const Settings& settings) {
    const double x = source.size.length - 2 * settings.trim;
    const double y = source.size.width - 2 * settings.trim;
    return fits(kind.length, kind.width, x, y) ||
           (!kind.grain && fits(kind.width, kind.length, x, y));
}

// The pieces of a limited stock item, each filled with the most part area
// it holds, until the parts or the pieces run out or no part fits.
std::vector<SheetLayout> fillPieces(const std::vector<PartKind>& kinds, std::vector<int>& counts,
                                    const Source& source, const Settings& settings) {
    const SheetGeometry g = geometryOf(source, settings);
    const double sizeX = g.length - 2 * g.trim;
    const double sizeY = g.width - 2 * g.trim;
    std::vector<SheetFiller> frames;
    if (settings.firstCut != FirstCut::Length) {
        frames.emplace_back(kinds, sizeX, sizeY, g.kerf, settings.stages, true);
    }
    if (settings.firstCut != FirstCut::Width) {
        frames.emplace_back(kinds, sizeY, sizeX, g.kerf, settings.stages, false);
    }
    std::vector<double> value;
    for (const PartKind& kind : kinds) {
        value.push_back(kind.length * kind.width);
    }
    std::vector<SheetLayout> pieces;
    for (int piece = 0; piece < source.quantity.value_or(0); ++piece) {
        std::optional<SheetLayout> best;
        std::vector<int> bestLeft;
        double bestArea = 0;
        for (const SheetFiller& frame : frames) {
            std::vector<int> left = counts;
            SheetLayout layout = frame.fill(left, value);
            double area = 0;
            for (std::size_t k = 0; k < kinds.size(); ++k) {
                area += (counts[k] - left[k]) * value[k];
            }
            if (area > bestArea + kEps) {
                best = std::move(layout);
                bestLeft = std::move(left);
                bestArea = area;
            }
        }
        if (!best) {
            break;
        }
        counts = std::move(bestLeft);
        pieces.push_back(std::move(*best));
    }
    return pieces;
}

}  // namespace

double areaBound(const std::vector<Part>& parts, const Board& board, const Settings& settings) {
    const SheetSize sheet = settings.sheetFor(board);
    const double usable = (sheet.length - 2 * settings.trim) * (sheet.width - 2 * settings.trim);
    double area = 0;
    for (const Part& part : parts) {
        if (part.board() == board) {
            const CutSize cut = cutSize(part, settings);
            area += part.quantity * cut.length * cut.width;
        }
    }
    return usable > 0 ? area / usable : 0;
}

std::optional<Plan> pack(const std::vector<Part>& parts, const Settings& settings,
                         const Progress& progress) {
    return pack(parts, settings, PackOptions{}, progress);
}

std::optional<Plan> pack(const std::vector<Part>& parts, const Settings& settings,
                         const PackOptions& options, const Progress& progress) {
    if (auto error = settingsError(settings)) {
        throw PackError(*error);
    }
    for (const Part& part : parts) {
        if (auto error = partError(part)) {
            throw PackError(*error);
        }
        if (auto error = bandingError(part, settings)) {
            throw PackError(*error);
        }
    }

    // The unlimited sheets of one stock size, packed by a BoardPacker.
    struct Run {
        Source source;
        std::vector<std::size_t> rows;  // the kinds' part rows
        std::vector<PartKind> kinds;
        int copies = 0;
        std::optional<BoardPacker> packer;
    };
    struct Job {
        BoardPlan plan;
        // The pieces of limited stock, with their source, filled first.
        std::vector<std::pair<Source, SheetLayout>> pieces;
        std::vector<std::size_t> pieceRows;
        std::vector<Run> runs;
        // The area of the copies that go on the board's sheets.
        double area = 0;
        double largest = 0;  // the largest trimmed sheet's area
        bool oneSize = false;
    };
    Plan result;
    std::vector<Job> jobs;
    for (const BoardRows& board : boardsInOrder(parts)) {
        Job job;
        job.plan.board = board.board;
        const std::vector<Source> sources = sourcesFor(board.board, settings);
        job.plan.sheetSize = settings.sheetFor(board.board);
        for (const Source& source : sources) {
            if (!source.quantity) {
                job.plan.sheetSize = source.size;
                break;
            }
        }
        job.oneSize = sources.size() == 1 && !sources.front().quantity;
        // The copies of each row still to place; those that fit no sheet of
        // the board, or have no stock, are unplaced.
        std::vector<PartKind> kinds;
        std::vector<int> left;
        for (std::size_t row : board.rows) {
            const Part& part = parts[row];
            const PartKind kind = kindOf(part, part.quantity, settings);
            const bool fitsAny = std::any_of(sources.begin(), sources.end(), [&](const Source& s) {
                return fitsSource(kind, s, settings);
            });
            if (fitsAny) {
                kinds.push_back(kind);
                left.push_back(part.quantity);
                job.pieceRows.push_back(row);
                job.area += kind.count * kind.length * kind.width;
            } else {
                // Without stock of the board the part has nothing to go on;
                // with it, it is larger than every sheet.
                for (int copy = 0; copy < part.quantity; ++copy) {
                    result.unplaced.push_back(
                        {row, part.label, kind.length, kind.width, board.board, sources.empty()});
                }
            }
        }
        for (const Source& source : sources) {
            const double usable =
                (source.size.length - 2 * settings.trim) * (source.size.width - 2 * settings.trim);
            job.largest = std::max(job.largest, usable);
        }
        // The limited pieces first, as they are in the rack; then the
        // unlimited sheets take the rest.
        for (const Source& source : sources) {
            if (source.quantity) {
                for (SheetLayout& piece : fillPieces(kinds, left, source, settings)) {
                    job.pieces.emplace_back(source, std::move(piece));
                }
                continue;
            }
            Run run;
            run.source = source;
            std::vector<PartKind> runKinds;
            for (std::size_t k = 0; k < kinds.size(); ++k) {
                if (left[k] > 0 && fitsSource(kinds[k], source, settings)) {
                    runKinds.push_back(kindOf(parts[job.pieceRows[k]], left[k], settings));
                    run.rows.push_back(job.pieceRows[k]);
                    run.copies += left[k];
                    left[k] = 0;
                }
            }
            if (runKinds.empty()) {
                continue;
            }
            run.kinds = runKinds;
            run.packer.emplace(std::move(runKinds), geometryOf(source, settings), settings.stages,
                               settings.firstCut);
            job.runs.push_back(std::move(run));
        }
        // What the limited pieces could not hold, with no unlimited sheet
        // it fits.
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            const Part& part = parts[job.pieceRows[k]];
            job.area -= left[k] * kinds[k].length * kinds[k].width;
            for (int copy = 0; copy < left[k]; ++copy) {
                result.unplaced.push_back({job.pieceRows[k], part.label, kinds[k].length,
                                           kinds[k].width, board.board, true});
            }
        }
        jobs.push_back(std::move(job));
    }

    int total = 0;
    int copiesLeft = 0;
    for (const Job& job : jobs) {
        for (const Run& run : job.runs) {
            total += run.packer->rounds();
            copiesLeft += run.copies;
        }
    }
    int done = 0;
    int sheetsSoFar = 0;
    const int threads = options.threads > 0
                            ? options.threads
                            : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(std::max(options.timeLimit, 0.0)));
    int boundSoFar = 0;
    if (progress && !progress(done, total)) {
        return std::nullopt;
    }
    for (Job& job : jobs) {
        // The area of the copies that have a sheet, over the largest sheet
        // of the board: no sheet holds more.
        job.plan.areaBound = job.largest > 0 ? job.area / job.largest : 0;
        job.plan.bound = static_cast<int>(std::ceil(job.plan.areaBound - kBoundSlack));
        // The program's patterns are of three stages on one size of sheet:
        // they bound plans of no more stages than that. On lists of very
        // many kinds the program is large and its bound no better than the
        // area's.
        if (options.bound && job.oneSize && job.runs.size() == 1 && settings.stages <= 3 &&
            job.runs.front().kinds.size() <= kBoundKinds) {
            const Run& run = job.runs.front();
            job.plan.lpBound = lpBound(run.kinds, geometryOf(run.source, settings),
                                       settings.firstCut, {}, std::numeric_limits<int>::max());
            job.plan.bound = std::max(job.plan.bound,
                                      static_cast<int>(std::ceil(job.plan.lpBound - kBoundSlack)));
        }
        // The sheets with the parts on them in order, the last keeping its rest.
        std::vector<std::pair<Source, SheetLayout>> layouts = std::move(job.pieces);
        std::vector<std::vector<KindName>> names;
        std::vector<KindName> pieceNames;
        for (std::size_t row : job.pieceRows) {
            pieceNames.push_back({row, parts[row].label, parts[row].grain});
        }
        names.assign(layouts.size(), pieceNames);
        for (Run& run : job.runs) {
            if (job.oneSize) {
                run.packer->setTarget(job.plan.bound);
            }
            run.packer->setThreads(threads);
            if (options.timeLimit > 0) {
                // The time left shared among the runs left by their parts.
                const auto now = std::chrono::steady_clock::now();
                const double share =
                    static_cast<double>(run.copies) / static_cast<double>(std::max(copiesLeft, 1));
                run.packer->setDeadline(
                    now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              (deadline - now) * share));
            }
            copiesLeft -= run.copies;
            const int before = done;
            auto packed = run.packer->pack([&] {
                ++done;
                return !progress || progress(done, total);
            });
            if (!packed) {
                return std::nullopt;
            }
            done = before + run.packer->rounds();
            std::vector<KindName> runNames;
            for (std::size_t row : run.rows) {
                runNames.push_back({row, parts[row].label, parts[row].grain});
            }
            for (SheetLayout& layout : *packed) {
                layouts.emplace_back(run.source, std::move(layout));
                names.push_back(runNames);
            }
        }
        for (std::size_t s = 0; s < layouts.size(); ++s) {
            const bool last = s + 1 == layouts.size();
            const Source& source = layouts[s].first;
            Sheet sheet = sheetFromLayout(layouts[s].second, geometryOf(source, settings), names[s],
                                          last, settings.keep);
            sheet.stock = source.row;
            job.plan.sheets.push_back(std::move(sheet));
        }
        sheetsSoFar += static_cast<int>(job.plan.sheets.size());
        boundSoFar += job.plan.bound;
        if (options.boardDone) {
            options.boardDone(sheetsSoFar, boundSoFar);
        }
        if (progress && !progress(done, total)) {
            return std::nullopt;
        }
    }
    for (Job& job : jobs) {
        if (!job.plan.sheets.empty()) {
            result.boards.push_back(std::move(job.plan));
        }
    }
    return result;
}

}  // namespace cutlist
