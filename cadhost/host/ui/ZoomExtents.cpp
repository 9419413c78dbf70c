#include "ZoomExtents.h"

#include <algorithm>

namespace cadhost {

namespace {

// The value at fraction q of the sorted values, interpolated.
double quantile(std::vector<double>& values, double q) {
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto i = static_cast<std::size_t>(at);
    const double f = at - static_cast<double>(i);
    return i + 1 < values.size() ? values[i] * (1.0 - f) + values[i + 1] * f : values[i];
}

}  // namespace

std::vector<bool> keptForExtents(const std::vector<cad::Box>& boxes) {
    std::vector<bool> kept(boxes.size(), false);
    std::vector<std::size_t> live;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i].isEmpty() && cad::isFinite(boxes[i].min) && cad::isFinite(boxes[i].max)) {
            live.push_back(i);
        }
    }
    if (live.empty()) {
        return kept;
    }
    double low[3];
    double high[3];
    double scale = 0.0;
    std::vector<double> values(live.size());
    for (int axis = 0; axis < 3; ++axis) {
        for (std::size_t k = 0; k < live.size(); ++k) {
            const cad::Box& b = boxes[live[k]];
            values[k] = (b.min[axis] + b.max[axis]) / 2.0;
        }
        low[axis] = quantile(values, 0.25);
        high[axis] = quantile(values, 0.75);
        scale = std::max(scale, high[axis] - low[axis]);
    }
    for (std::size_t k = 0; k < live.size(); ++k) {
        const cad::Box& b = boxes[live[k]];
        values[k] = cad::length(b.max - b.min);
    }
    scale = std::max(scale, quantile(values, 0.5));
    const double reach = kReach * scale;
    for (std::size_t i : live) {
        bool inside = true;
        for (int axis = 0; axis < 3; ++axis) {
            const double gap =
                std::max(low[axis] - boxes[i].max[axis], boxes[i].min[axis] - high[axis]);
            inside = inside && gap <= reach;
        }
        kept[i] = inside;
    }
    return kept;
}

}  // namespace cadhost
