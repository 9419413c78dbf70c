#include "SheetFiller.h"

#include "Knapsack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>

namespace cutlist {

namespace {

constexpr double kEps = 1e-6;
// The most strip widths tried on a sheet and row heights tried in a strip,
// and the most parts, in either orientation, looked at for one sheet, so that
// the work per sheet stays bounded on lists of many different sizes; fewer
// on lists of many kinds, whose many sheets share the time.
struct Limits {
    std::size_t sizes;
    std::size_t parts;
};
Limits limitsFor(std::size_t kinds) {
    if (kinds <= 300) {
        return {48, 240};
    }
    if (kinds <= 2000) {
        return {20, 120};
    }
    return {12, 60};
}

thread_local std::uint64_t tWork = 0;
// The parts in the order a row takes them, for the fill under way.
thread_local std::vector<int> tOrder;

void addDistinct(std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end(),
                             [](double x, double y) { return std::fabs(x - y) <= kEps; }),
                 values.end());
}

// The sizes, distinct and ascending, thinned to at most most spread
// evenly from the smallest to the largest.
std::vector<double> thinned(std::vector<double> sizes, std::size_t most) {
    addDistinct(sizes);
    if (sizes.size() <= most) {
        return sizes;
    }
    std::vector<double> kept;
    const double step = static_cast<double>(sizes.size() - 1) / static_cast<double>(most - 1);
    for (std::size_t i = 0; i < most; ++i) {
        kept.push_back(sizes[static_cast<std::size_t>(std::lround(i * step))]);
    }
    return kept;
}

}  // namespace

std::uint64_t SheetFiller::work() {
    return tWork;
}

SheetFiller::SheetFiller(const std::vector<PartKind>& kinds, double sizeA, double sizeB,
                         double kerf, int stages, bool aAlongLength)
    : mSizeA(sizeA),
      mSizeB(sizeB),
      mKerf(kerf),
      mOnePerRow(stages < 3),
      mAAlongLength(aAlongLength) {
    const Limits limits = limitsFor(kinds.size());
    mMostSizes = limits.sizes;
    mMostParts = limits.parts;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const PartKind& kind = kinds[i];
        auto add = [&](double x, double y, bool turned) {
            const double a = aAlongLength ? x : y;
            const double b = aAlongLength ? y : x;
            if (a <= sizeA + kEps && b <= sizeB + kEps) {
                mOriented.push_back({static_cast<int>(i), a, b, turned});
            }
        };
        add(kind.length, kind.width, false);
        if (!kind.grain && std::fabs(kind.length - kind.width) > kEps) {
            add(kind.width, kind.length, true);
        }
    }
}

void SheetFiller::giveBack(const LayoutRow& row, std::vector<int>& counts) {
    for (const LayoutItem& item : row.items) {
        ++counts[static_cast<std::size_t>(item.kind)];
    }
}

void SheetFiller::giveBack(const LayoutStrip& strip, std::vector<int>& counts) {
    for (const LayoutRow& row : strip.rows) {
        giveBack(row, counts);
    }
}

double SheetFiller::fillRow(double width, double height, std::vector<int>& counts,
                            const std::vector<double>& value, LayoutRow& row) const {
    double room = width + mKerf;
    double total = 0;
    tWork += tOrder.size();
    for (int index : tOrder) {
        const Oriented& o = mOriented[static_cast<std::size_t>(index)];
        int& left = counts[static_cast<std::size_t>(o.kind)];
        if (left == 0 || o.b > height + kEps || o.a + mKerf > room + kEps) {
            continue;
        }
        if (mOnePerRow && std::fabs(o.b - height) > kEps) {
            continue;
        }
        int n = static_cast<int>(std::floor((room + kEps) / (o.a + mKerf)));
        n = std::min(n, left);
        if (mOnePerRow) {
            n = std::min(n, 1);
        }
        left -= n;
        room -= n * (o.a + mKerf);
        total += n * value[static_cast<std::size_t>(o.kind)];
        for (int i = 0; i < n; ++i) {
            row.items.push_back({o.kind, o.a, o.b, o.turned});
            row.height = std::max(row.height, o.b);
        }
        if (mOnePerRow && n > 0) {
            break;
        }
    }
    return total;
}

namespace {

// How many more times the parts of a trial row or strip are there to make
// it again, the trial's parts given back.
template <typename Items>
int timesAvailable(const Items& kinds, const std::vector<int>& counts) {
    std::vector<std::pair<int, int>> used;  // kind, copies
    for (int kind : kinds) {
        auto it = std::find_if(used.begin(), used.end(), [&](auto& u) { return u.first == kind; });
        if (it == used.end()) {
            used.push_back({kind, 1});
        } else {
            ++it->second;
        }
    }
    int times = 1 << 20;
    for (const auto& [kind, copies] : used) {
        times = std::min(times, counts[static_cast<std::size_t>(kind)] / copies);
    }
    return std::max(times, 1);
}

std::vector<int> kindsOf(const LayoutRow& row) {
    std::vector<int> kinds;
    for (const LayoutItem& item : row.items) {
        kinds.push_back(item.kind);
    }
    return kinds;
}

std::vector<int> kindsOf(const LayoutStrip& strip) {
    std::vector<int> kinds;
    for (const LayoutRow& row : strip.rows) {
        for (const LayoutItem& item : row.items) {
            kinds.push_back(item.kind);
        }
    }
    return kinds;
}

// Drops the options that another beats: no larger, and worth at least as much.
void dropDominated(std::vector<KnapsackOption>& options, std::vector<double>& keys) {
    std::vector<bool> drop(options.size(), false);
    for (std::size_t i = 0; i < options.size(); ++i) {
        for (std::size_t j = 0; j < options.size() && !drop[i]; ++j) {
            if (i == j || drop[j]) {
                continue;
            }
            const KnapsackOption& a = options[i];
            const KnapsackOption& b = options[j];
            if (b.size <= a.size && b.value >= a.value && b.maxTimes >= a.maxTimes &&
                (b.size < a.size || b.value > a.value || j < i)) {
                drop[i] = true;
            }
        }
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (!drop[i]) {
            options[out] = options[i];
            keys[out] = keys[i];
            ++out;
        }
    }
    options.resize(out);
    keys.resize(out);
}

// The chosen options, most value per unit of size first.
std::vector<std::pair<double, int>> chosenInOrder(const std::vector<KnapsackOption>& options,
                                                  const std::vector<double>& keys,
                                                  const std::vector<int>& times) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (times[i] > 0) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return options[x].value / options[x].size > options[y].value / options[y].size;
    });
    std::vector<std::pair<double, int>> chosen;
    for (std::size_t i : order) {
        chosen.push_back({keys[i], times[i]});
    }
    return chosen;
}

int units(double length) {
    return static_cast<int>(std::floor(length + kEps));
}
int unitsUp(double length) {
    return std::max(1, static_cast<int>(std::ceil(length - kEps)));
}

// What a piece (a row of a strip, or a strip of a sheet) gave when it was
// tried without taking its parts.
struct Trial {
    double value = 0;
    double extent = 0;  // across the room, without the kerf after it
};

// Fills the room with pieces: first the sizes that fill it best together, then,
// where parts ran short, the best piece for the room that is left. tryPiece
// gives a piece's trial, or nothing when no part fits it; times says how often
// the piece just tried could be made again from the parts left; take takes a
// piece and reports false when it came out empty. Taking shrinks room.
template <typename Try, typename Times, typename Take>
void fillRoom(const std::vector<double>& combined, const std::vector<double>& sizes, double kerf,
              const double& room, Try&& tryPiece, Times&& times, Take&& take) {
    std::vector<KnapsackOption> options;
    std::vector<double> keys;
    for (double size : combined) {
        if (size + kerf > room + kEps) {
            break;
        }
        const std::optional<Trial> trial = tryPiece(size);
        if (!trial) {
            continue;
        }
        options.push_back({unitsUp(trial->extent + kerf), trial->value, times()});
        keys.push_back(size);
    }
    dropDominated(options, keys);
    const std::vector<int> chosen = bestCombination(options, units(room));
    for (const auto& [size, n] : chosenInOrder(options, keys, chosen)) {
        for (int i = 0; i < n; ++i) {
            if (size + kerf > room + kEps || !take(size)) {
                break;
            }
        }
    }

    for (;;) {
        double bestScore = 0;
        double bestSize = -1;
        for (double size : sizes) {
            if (size + kerf > room + kEps) {
                break;
            }
            const std::optional<Trial> trial = tryPiece(size);
            if (!trial) {
                continue;
            }
            const double score = trial->value / (trial->extent + kerf);
            if (score > bestScore + 1e-12) {
                bestScore = score;
                bestSize = size;
            }
        }
        if (bestSize < 0 || !take(bestSize)) {
            break;
        }
    }
}

}  // namespace

double SheetFiller::fillStrip(double width, std::vector<int>& counts,
                              const std::vector<double>& value, LayoutStrip& strip) const {
    double room = mSizeB + mKerf;
    double total = 0;
    LayoutRow trial;
    auto tryRow = [&](double h) {
        trial.items.clear();
        trial.height = 0;
        const double v = fillRow(width, h, counts, value, trial);
        giveBack(trial, counts);
        return v;
    };
    auto addRow = [&](double h) {
        LayoutRow row;
        const double v = fillRow(width, h, counts, value, row);
        if (row.items.empty()) {
            return false;
        }
        total += v;
        room -= row.height + mKerf;
        double used = -mKerf;
        for (const LayoutItem& item : row.items) {
            used += item.a + mKerf;
        }
        strip.width = std::max(strip.width, used);
        strip.rows.push_back(std::move(row));
        return true;
    };

    // The heights of the parts left that fit the strip.
    std::vector<double> heights;
    for (int index : tOrder) {
        const Oriented& o = mOriented[static_cast<std::size_t>(index)];
        if (counts[static_cast<std::size_t>(o.kind)] > 0 && o.a <= width + kEps) {
            heights.push_back(o.b);
        }
    }
    heights = thinned(std::move(heights), mMostSizes);
    fillRoom(
        heights, heights, mKerf, room,
        [&](double h) -> std::optional<Trial> {
            const double v = tryRow(h);
            if (trial.items.empty()) {
                return std::nullopt;
            }
            return Trial{v, trial.height};
        },
        [&] { return timesAvailable(kindsOf(trial), counts); }, addRow);
    return total;
}

SheetLayout SheetFiller::fill(std::vector<int>& counts, const std::vector<double>& value,
                              Mode mode) const {
    // Most value per unit of row length first; ties by kind and orientation.
    // Of many parts only the most valuable are looked at for one sheet, so
    // that the work stays bounded; the rest come on later sheets.
    tOrder.clear();
    for (std::size_t i = 0; i < mOriented.size(); ++i) {
        if (counts[static_cast<std::size_t>(mOriented[i].kind)] > 0) {
            tOrder.push_back(static_cast<int>(i));
        }
    }
    // Ties by height, then as listed; only the first mMostParts need order.
    auto before = [&](int x, int y) {
        const Oriented& p = mOriented[static_cast<std::size_t>(x)];
        const Oriented& q = mOriented[static_cast<std::size_t>(y)];
        const double dp = value[static_cast<std::size_t>(p.kind)] / (p.a + mKerf);
        const double dq = value[static_cast<std::size_t>(q.kind)] / (q.a + mKerf);
        if (dp != dq) {
            return dp > dq;
        }
        if (p.b != q.b) {
            return p.b > q.b;
        }
        return x < y;
    };
    const std::size_t ordered = std::min(tOrder.size(), mMostParts);
    std::partial_sort(tOrder.begin(), tOrder.begin() + static_cast<std::ptrdiff_t>(ordered),
                      tOrder.end(), before);
    if (tOrder.size() > mMostParts) {
        tOrder.resize(mMostParts);
    }

    SheetLayout layout;
    layout.aAlongLength = mAAlongLength;
    double room = mSizeA + mKerf;
    LayoutStrip trial;
    auto tryStrip = [&](double w) {
        trial = LayoutStrip{};
        const double v = fillStrip(w, counts, value, trial);
        giveBack(trial, counts);
        return v;
    };
    auto addStrip = [&](double w) {
        LayoutStrip strip;
        fillStrip(w, counts, value, strip);
        if (strip.rows.empty()) {
            return false;
        }
        room -= strip.width + mKerf;
        layout.strips.push_back(std::move(strip));
        return true;
    };

    // A compact sheet takes strip after strip, each the fullest.
    const std::vector<double> none;
    std::vector<double> widths;
    for (int index : tOrder) {
        widths.push_back(mOriented[static_cast<std::size_t>(index)].a);
    }
    widths = thinned(std::move(widths), mMostSizes);
    fillRoom(
        mode == Mode::Fill ? widths : none, widths, mKerf, room,
        [&](double w) -> std::optional<Trial> {
            const double v = tryStrip(w);
            if (trial.rows.empty()) {
                return std::nullopt;
            }
            return Trial{v, trial.width};
        },
        [&] { return timesAvailable(kindsOf(trial), counts); }, addStrip);
    return layout;
}

}  // namespace cutlist
