#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "PartBox.h"
#include "Shapes.h"

namespace cad {

// Three orthonormal world directions forming a right-handed frame.
struct Frame {
    std::array<Vec3, 3> axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
};

// True when both frames hold the same three lines through the origin.
[[nodiscard]] bool sameAxes(const Frame& a, const Frame& b);

// The map from world points to their coordinates in the frame.
[[nodiscard]] Affine intoFrame(const Frame& frame);

// The frame with z along normal and x along the part of direction across it;
// nothing when either is degenerate.
[[nodiscard]] std::optional<Frame> frameFrom(Vec3 normal, Vec3 direction);

// The frame a linear map makes of a frame: nothing unless the images of its
// axes stay at right angles; a mirroring map gets its last axis turned round.
[[nodiscard]] std::optional<Frame> mappedFrame(const Affine& map, const Frame& frame);

// Frames to try, each kept once whatever the order and sign of its axes, and
// no more than a limit.
class FrameSet {
public:
    explicit FrameSet(std::size_t limit) : mLimit(limit) {}
    void add(const Frame& frame);
    [[nodiscard]] const std::vector<Frame>& frames() const { return mFrames; }
    [[nodiscard]] bool full() const { return mFrames.size() >= mLimit; }

private:
    std::size_t mLimit;
    std::vector<Frame> mFrames;
};

// How many frames an entity's own faces may suggest.
inline constexpr std::size_t kFrameLimit = 24;

// A box taken in a frame: its coordinates are those intoFrame() gives.
struct FramedBox {
    Frame frame;
    Box box;
};

// The frame of least volume among frames, each measured by boxIn (which gives
// nothing for a frame it cannot measure); a flat or thin box is compared by its
// area or length. The first of equal ones wins. Nothing when no frame gives a box.
[[nodiscard]] std::optional<FramedBox> leastVolume(
    const std::vector<Frame>& frames, const std::function<std::optional<Box>(const Frame&)>& boxIn);

// The part box of a framed box with its axes ordered longest first (the last
// axis turned round where that keeps the frame right-handed).
[[nodiscard]] PartBox longestFirst(const FramedBox& framed);
// The part box of a framed box with its axes as they are.
[[nodiscard]] PartBox asFramed(const FramedBox& framed);

}  // namespace cad
