// Packs the 500 standard two-dimensional bin packing instances (Berkey and
// Wang classes 1-6, Martello and Vigo classes 7-10) with the grain locked and
// with turning allowed, and compares the sheets with the best known 3-stage
// results; then packs random mixed lists and reports the slowest. A timing
// program, not a test.
//
//   cutlist_bench2d [--dir DIR] [--mode grain|turn|both|none] [--first-cut any|length|width]
//                   [--class N] [--threads N] [--bound] [--mixed] [--seeds N] [--only NAME]
//                   [--verbose]
#include "Packer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::vector<std::vector<std::string>> readCsv(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cutlist_bench2d: cannot read %s\n", path.c_str());
        std::exit(2);
    }
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream s(line);
        std::string cell;
        while (std::getline(s, cell, ',')) {
            cells.push_back(cell);
        }
        rows.push_back(cells);
    }
    return rows;
}

struct Instance {
    std::string name;  // as in the best-known file
    int cls = 0;
    int best = 0;
    cutlist::SheetSize sheet;
    std::vector<cutlist::Part> parts;
};

std::vector<Instance> loadInstances(const std::string& dir) {
    std::vector<Instance> instances;
    for (const auto& row : readCsv(dir + "/data_bin_packing_3nho.csv")) {
        Instance in;
        in.name = row.at(0);
        in.best = std::stoi(row.at(1));
        const auto at = in.name.find("Class_");
        in.cls = std::stoi(in.name.substr(at + 6, 2));
        const auto bins = readCsv(dir + "/" + in.name + "_bins.csv");
        in.sheet = {std::stod(bins.at(0).at(1)), std::stod(bins.at(0).at(2))};  // ID,WIDTH,HEIGHT
        for (const auto& item : readCsv(dir + "/" + in.name + "_items.csv")) {
            cutlist::Part part;
            part.length = std::stod(item.at(1));  // WIDTH runs along x
            part.width = std::stod(item.at(2));
            part.quantity = item.size() > 3 ? std::stoi(item.at(3)) : 1;
            part.label = item.at(0);
            in.parts.push_back(part);
        }
        instances.push_back(std::move(in));
    }
    return instances;
}

struct Args {
    std::string dir = CUTLIST_BENCH2D_DIR;
    std::string mode = "both";
    cutlist::FirstCut firstCut = cutlist::FirstCut::Any;
    int onlyClass = 0;
    int threads = 0;
    bool bound = false;
    bool mixed = false;
    int seeds = 20;
    bool verbose = false;
    // Only the mixed lists whose name starts so.
    std::string only;
};

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Run {
    int sheets = 0;
    int bound = 0;
    double time = 0;
};

Run packOnce(const std::vector<cutlist::Part>& parts, const cutlist::Settings& settings,
             const Args& args) {
    cutlist::PackOptions options;
    options.threads = args.threads;
    options.bound = args.bound;
    const auto start = std::chrono::steady_clock::now();
    const auto plan = cutlist::pack(parts, settings, options);
    Run run;
    run.time = seconds(start);
    for (const auto& board : plan->boards) {
        run.sheets += static_cast<int>(board.sheets.size());
        run.bound += board.bound;
    }
    if (!plan->unplaced.empty()) {
        run.sheets += 100000;  // shows at once in the totals
    }
    return run;
}

void runInstances(const std::vector<Instance>& instances, bool grain, const Args& args) {
    std::printf("\n== %s, first cut %s ==\n", grain ? "grain locked" : "turning allowed",
                args.firstCut == cutlist::FirstCut::Any      ? "any"
                : args.firstCut == cutlist::FirstCut::Length ? "length"
                                                             : "width");
    std::map<int, std::pair<int, int>> perClass;  // ours, best known
    std::vector<double> times;
    int total = 0;
    int best = 0;
    int proven = 0;
    int boundTotal = 0;
    std::string worse;
    std::string boundAbove;
    double largest = 0;
    std::string slowest;
    for (const Instance& in : instances) {
        if (args.onlyClass != 0 && in.cls != args.onlyClass) {
            continue;
        }
        cutlist::Settings settings;
        settings.defaultSheet = in.sheet;
        settings.kerf = 0;
        settings.trim = 0;
        settings.stages = 3;
        settings.firstCut = args.firstCut;
        std::vector<cutlist::Part> parts = in.parts;
        for (auto& part : parts) {
            part.grain = grain;
        }
        const Run run = packOnce(parts, settings, args);
        times.push_back(run.time);
        total += run.sheets;
        best += in.best;
        boundTotal += run.bound;
        perClass[in.cls].first += run.sheets;
        perClass[in.cls].second += in.best;
        if (run.bound > 0 && run.sheets == run.bound) {
            ++proven;
        }
        if (grain && run.bound > in.best) {
            boundAbove += " " + in.name + " (" + std::to_string(run.bound) + " > " +
                          std::to_string(in.best) + ")";
        }
        if (run.sheets > in.best + 1) {
            worse += " " + in.name + " (" + std::to_string(run.sheets) + " vs " +
                     std::to_string(in.best) + ")";
        }
        if (run.time > largest) {
            largest = run.time;
            slowest = in.name;
        }
        if (args.verbose) {
            std::printf("%-36s %4d best %4d bound %4d  %.3f s\n", in.name.c_str(), run.sheets,
                        in.best, run.bound, run.time);
            std::fflush(stdout);
        }
    }
    if (times.empty()) {
        return;
    }
    std::sort(times.begin(), times.end());
    for (const auto& [cls, sums] : perClass) {
        std::printf("class %2d: %5d sheets, best known %5d (%+d)\n", cls, sums.first, sums.second,
                    sums.first - sums.second);
    }
    std::printf("total: %d sheets, best known %d (%+d); bound total %d\n", total, best,
                total - best, boundTotal);
    std::printf("proven optimal: %d of %zu\n", proven, times.size());
    std::printf("time: median %.3f s, largest %.3f s (%s), sum %.1f s\n", times[times.size() / 2],
                largest, slowest.c_str(), [&] {
                    double s = 0;
                    for (double t : times) {
                        s += t;
                    }
                    return s;
                }());
    std::printf("worse than best known + 1:%s\n", worse.empty() ? " none" : worse.c_str());
    if (grain && args.bound) {
        std::printf("bound above best known (a defect):%s\n",
                    boundAbove.empty() ? " none" : boundAbove.c_str());
    }
    std::fflush(stdout);
}

// Parts of a cabinet shop's mixed job: sizes drawn at random, each part once.
std::vector<cutlist::Part> distinctParts(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<cutlist::Part> parts;
    for (int i = 0; i < count; ++i) {
        cutlist::Part part;
        part.length = 100 + static_cast<double>(random() % 1901);
        part.width = 50 + static_cast<double>(random() % 951);
        part.label = "P" + std::to_string(i);
        part.material = "Board";
        part.thickness = 18;
        parts.push_back(part);
    }
    return parts;
}

// Sizes, quantities and grain all drawn at random.
std::vector<cutlist::Part> mixedParts(unsigned seed) {
    std::mt19937 random(seed);
    const int kinds = 1 + static_cast<int>(random() % 300);
    std::vector<cutlist::Part> parts;
    for (int i = 0; i < kinds; ++i) {
        cutlist::Part part;
        part.length = 30 + static_cast<double>(random() % 2700);
        part.width = 30 + static_cast<double>(random() % 1500);
        part.quantity = random() % 4 == 0 ? 1 + static_cast<int>(random() % 40) : 1;
        part.grain = random() % 2 == 0;
        part.label = "P" + std::to_string(i);
        part.material = "Board";
        part.thickness = 18;
        parts.push_back(part);
    }
    return parts;
}

void runMixed(const Args& args) {
    const cutlist::Settings settings;  // 2800 x 2070, kerf 4, trim 10
    auto report = [&](const std::string& what, auto make, int seeds) {
        if (what.rfind(args.only, 0) != 0) {
            return;
        }
        double largest = 0;
        unsigned slowest = 0;
        int over = 0;
        int sheets = 0;
        int bounds = 0;
        std::vector<double> times;
        for (int s = 1; s <= seeds; ++s) {
            const auto parts = make(static_cast<unsigned>(s));
            const Run run = packOnce(parts, settings, args);
            double area = 0;
            for (const auto& board : parts) {
                area += board.quantity * board.length * board.width;
            }
            const double ceiling = std::ceil(area / (2780.0 * 2050.0) - 1e-9) * 1.1 + 1;
            if (run.sheets > ceiling) {
                ++over;
            }
            sheets += run.sheets;
            bounds += run.bound;
            times.push_back(run.time);
            if (run.time > largest) {
                largest = run.time;
                slowest = static_cast<unsigned>(s);
            }
            if (args.verbose) {
                std::printf("  %s seed %d: %d sheets, bound %d, %.3f s\n", what.c_str(), s,
                            run.sheets, run.bound, run.time);
                std::fflush(stdout);
            }
        }
        std::sort(times.begin(), times.end());
        std::printf(
            "%-26s %3d lists: %5d sheets, bound %5d; median %.3f s, slowest %.3f s (seed %u); "
            "over ceil(area)x1.1+1: %d\n",
            what.c_str(), seeds, sheets, bounds, times[times.size() / 2], largest, slowest, over);
        std::fflush(stdout);
    };
    report(
        "100 distinct parts", [](unsigned s) { return distinctParts(100, s); }, args.seeds);
    report(
        "1000 distinct parts", [](unsigned s) { return distinctParts(1000, s); },
        std::max(1, args.seeds / 4));
    report(
        "10000 distinct parts", [](unsigned s) { return distinctParts(10000, s); }, 1);
    report(
        "random mixed lists", [](unsigned s) { return mixedParts(s); }, args.seeds * 5);
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "cutlist_bench2d: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--dir") {
            args.dir = value();
        } else if (arg == "--mode") {
            args.mode = value();
        } else if (arg == "--first-cut") {
            const std::string v = value();
            args.firstCut = v == "length"  ? cutlist::FirstCut::Length
                            : v == "width" ? cutlist::FirstCut::Width
                                           : cutlist::FirstCut::Any;
        } else if (arg == "--class") {
            args.onlyClass = std::stoi(value());
        } else if (arg == "--threads") {
            args.threads = std::stoi(value());
        } else if (arg == "--seeds") {
            args.seeds = std::stoi(value());
        } else if (arg == "--bound") {
            args.bound = true;
        } else if (arg == "--mixed") {
            args.mixed = true;
        } else if (arg == "--only") {
            args.only = value();
        } else if (arg == "--verbose") {
            args.verbose = true;
        } else {
            std::fprintf(stderr, "cutlist_bench2d: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    std::printf("load average before: %s\n", loadAverage().c_str());
    if (args.mixed) {
        runMixed(args);
    } else {
        const auto instances = loadInstances(args.dir);
        if (args.mode == "grain" || args.mode == "both") {
            runInstances(instances, true, args);
        }
        if (args.mode == "turn" || args.mode == "both") {
            runInstances(instances, false, args);
        }
    }
    std::printf("load average after:  %s\n", loadAverage().c_str());
    return 0;
}
