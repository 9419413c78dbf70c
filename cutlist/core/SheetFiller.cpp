#include "SheetFiller.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace cutlist {

namespace {

constexpr double kEps = 1e-6;

void addDistinct(std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end(),
                             [](double x, double y) { return std::fabs(x - y) <= kEps; }),
                 values.end());
}

}  // namespace

SheetFiller::SheetFiller(const std::vector<PartKind>& kinds, double sizeA, double sizeB,
                         double kerf, int stages, bool aAlongLength)
    : mSizeA(sizeA),
      mSizeB(sizeB),
      mKerf(kerf),
      mOnePerRow(stages < 3),
      mAAlongLength(aAlongLength) {
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const PartKind& kind = kinds[i];
        auto add = [&](double x, double y, bool turned) {
            const double a = aAlongLength ? x : y;
            const double b = aAlongLength ? y : x;
            if (a <= sizeA + kEps && b <= sizeB + kEps) {
                mOriented.push_back({static_cast<int>(i), a, b, turned});
                mWidths.push_back(a);
                mHeights.push_back(b);
            }
        };
        add(kind.length, kind.width, false);
        if (!kind.grain && std::fabs(kind.length - kind.width) > kEps)
            add(kind.width, kind.length, true);
    }
    addDistinct(mWidths);
    addDistinct(mHeights);
}

void SheetFiller::giveBack(const LayoutRow& row, std::vector<int>& counts) {
    for (const LayoutItem& item : row.items)
        ++counts[static_cast<std::size_t>(item.kind)];
}

void SheetFiller::giveBack(const LayoutStrip& strip, std::vector<int>& counts) {
    for (const LayoutRow& row : strip.rows)
        giveBack(row, counts);
}

double SheetFiller::fillRow(double width, double height, std::vector<int>& counts,
                            const std::vector<double>& value, LayoutRow& row) const {
    double room = width + mKerf;
    double total = 0;
    for (int index : mOrder) {
        const Oriented& o = mOriented[static_cast<std::size_t>(index)];
        int& left = counts[static_cast<std::size_t>(o.kind)];
        if (left == 0 || o.b > height + kEps || o.a + mKerf > room + kEps)
            continue;
        if (mOnePerRow && std::fabs(o.b - height) > kEps)
            continue;
        int n = static_cast<int>(std::floor((room + kEps) / (o.a + mKerf)));
        n = std::min(n, left);
        if (mOnePerRow)
            n = std::min(n, 1);
        left -= n;
        room -= n * (o.a + mKerf);
        total += n * value[static_cast<std::size_t>(o.kind)];
        for (int i = 0; i < n; ++i) {
            row.items.push_back({o.kind, o.a, o.b, o.turned});
            row.height = std::max(row.height, o.b);
        }
        if (mOnePerRow && n > 0)
            break;
    }
    return total;
}

double SheetFiller::fillStrip(double width, std::vector<int>& counts,
                              const std::vector<double>& value, LayoutStrip& strip) const {
    double room = mSizeB + mKerf;
    double total = 0;
    LayoutRow trial;
    for (;;) {
        double bestScore = 0;
        double bestHeight = -1;
        for (double h : mHeights) {
            if (h + mKerf > room + kEps)
                break;
            trial.items.clear();
            trial.height = 0;
            const double v = fillRow(width, h, counts, value, trial);
            giveBack(trial, counts);
            if (trial.items.empty())
                continue;
            const double score = v / (trial.height + mKerf);
            if (score > bestScore + 1e-12) {
                bestScore = score;
                bestHeight = h;
            }
        }
        if (bestHeight < 0)
            break;
        LayoutRow row;
        total += fillRow(width, bestHeight, counts, value, row);
        room -= row.height + mKerf;
        double used = -mKerf;
        for (const LayoutItem& item : row.items)
            used += item.a + mKerf;
        strip.width = std::max(strip.width, used);
        strip.rows.push_back(std::move(row));
    }
    return total;
}

SheetLayout SheetFiller::fill(std::vector<int>& counts, const std::vector<double>& value) const {
    // Most value per unit of row length first; ties by kind and orientation.
    mOrder.resize(mOriented.size());
    std::iota(mOrder.begin(), mOrder.end(), 0);
    std::stable_sort(mOrder.begin(), mOrder.end(), [&](int x, int y) {
        const Oriented& p = mOriented[static_cast<std::size_t>(x)];
        const Oriented& q = mOriented[static_cast<std::size_t>(y)];
        const double dp = value[static_cast<std::size_t>(p.kind)] / (p.a + mKerf);
        const double dq = value[static_cast<std::size_t>(q.kind)] / (q.a + mKerf);
        if (dp != dq)
            return dp > dq;
        return p.b > q.b;
    });

    SheetLayout layout;
    layout.aAlongLength = mAAlongLength;
    double room = mSizeA + mKerf;
    LayoutStrip trial;
    for (;;) {
        double bestScore = 0;
        double bestWidth = -1;
        for (double w : mWidths) {
            if (w + mKerf > room + kEps)
                break;
            trial = LayoutStrip{};
            const double v = fillStrip(w, counts, value, trial);
            giveBack(trial, counts);
            if (trial.rows.empty())
                continue;
            const double score = v / (trial.width + mKerf);
            if (score > bestScore + 1e-12) {
                bestScore = score;
                bestWidth = w;
            }
        }
        if (bestWidth < 0)
            break;
        LayoutStrip strip;
        fillStrip(bestWidth, counts, value, strip);
        room -= strip.width + mKerf;
        layout.strips.push_back(std::move(strip));
    }
    return layout;
}

}  // namespace cutlist
