#include "Packer.h"

#include "Banding.h"
#include "BoardPacker.h"
#include "LpBound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <thread>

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

    struct Job {
        BoardPlan plan;
        std::vector<std::size_t> rows;  // the kinds' part rows
        std::vector<PartKind> kinds;
        int copies = 0;
        std::optional<BoardPacker> packer;
    };
    Plan result;
    std::vector<Job> jobs;
    for (const BoardRows& board : boardsInOrder(parts)) {
        Job job;
        job.plan.board = board.board;
        job.plan.sheetSize = settings.sheetFor(board.board);
        const double sizeX = job.plan.sheetSize.length - 2 * settings.trim;
        const double sizeY = job.plan.sheetSize.width - 2 * settings.trim;
        std::vector<PartKind> kinds;
        for (std::size_t row : board.rows) {
            const Part& part = parts[row];
            // The saw cuts a banded part smaller than its finished size: the
            // sheets hold the cut size.
            const CutSize cut = cutSize(part, settings);
            const bool fitsAsIs = fits(cut.length, cut.width, sizeX, sizeY);
            const bool fitsTurned = !part.grain && fits(cut.width, cut.length, sizeX, sizeY);
            if (fitsAsIs || fitsTurned) {
                kinds.push_back({cut.length, cut.width, part.grain, part.quantity});
                job.copies += part.quantity;
                job.rows.push_back(row);
            } else {
                for (int copy = 0; copy < part.quantity; ++copy) {
                    result.unplaced.push_back(
                        {row, part.label, cut.length, cut.width, board.board});
                }
            }
        }
        if (!kinds.empty()) {
            const SheetGeometry geometry{job.plan.sheetSize.length, job.plan.sheetSize.width,
                                         settings.kerf, settings.trim};
            job.kinds = kinds;
            job.packer.emplace(std::move(kinds), geometry, settings.stages, settings.firstCut);
        }
        jobs.push_back(std::move(job));
    }

    int total = 0;
    for (const Job& job : jobs) {
        total += job.packer ? job.packer->rounds() : 0;
    }
    int done = 0;
    int sheetsSoFar = 0;
    const int threads = options.threads > 0
                            ? options.threads
                            : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(std::max(options.timeLimit, 0.0)));
    int copiesLeft = 0;
    for (const Job& job : jobs) {
        copiesLeft += job.copies;
    }
    int boundSoFar = 0;
    if (progress && !progress(done, total)) {
        return std::nullopt;
    }
    for (Job& job : jobs) {
        if (!job.packer) {
            continue;
        }
        const SheetGeometry geometry{job.plan.sheetSize.length, job.plan.sheetSize.width,
                                     settings.kerf, settings.trim};
        // The area of the copies placed: a part larger than the sheet is on
        // none of them.
        double area = 0;
        for (const PartKind& kind : job.kinds) {
            area += kind.count * kind.length * kind.width;
        }
        job.plan.areaBound =
            area / ((geometry.length - 2 * geometry.trim) * (geometry.width - 2 * geometry.trim));
        job.plan.bound = static_cast<int>(std::ceil(job.plan.areaBound - kBoundSlack));
        // The program's patterns are of three stages: they bound plans of no
        // more stages than that. On lists of very many kinds the program is
        // large and its bound no better than the area's.
        if (options.bound && settings.stages <= 3 && job.kinds.size() <= kBoundKinds) {
            job.plan.lpBound = lpBound(job.kinds, geometry, settings.firstCut, {},
                                       std::numeric_limits<int>::max());
            job.plan.bound = std::max(job.plan.bound,
                                      static_cast<int>(std::ceil(job.plan.lpBound - kBoundSlack)));
        }
        job.packer->setTarget(job.plan.bound);
        job.packer->setThreads(threads);
        if (options.timeLimit > 0) {
            // The time left shared among the boards left by their parts.
            const auto now = std::chrono::steady_clock::now();
            const double share =
                static_cast<double>(job.copies) / static_cast<double>(std::max(copiesLeft, 1));
            job.packer->setDeadline(now +
                                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        (deadline - now) * share));
        }
        copiesLeft -= job.copies;
        const int before = done;
        auto layouts = job.packer->pack([&] {
            ++done;
            return !progress || progress(done, total);
        });
        if (!layouts) {
            return std::nullopt;
        }
        done = before + job.packer->rounds();
        std::vector<KindName> names;
        for (std::size_t row : job.rows) {
            names.push_back({row, parts[row].label, parts[row].grain});
        }
        for (std::size_t s = 0; s < layouts->size(); ++s) {
            const bool last = s + 1 == layouts->size();
            job.plan.sheets.push_back(sheetFromLayout((*layouts)[s], geometry, names, last));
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
