#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "DrawingData.h"
#include "PartFrames.h"

namespace acis {
class ParsedBodies;
}

namespace cad {

// An ACIS body entity's data, read once to be measured in several frames.
class AcisShape {
public:
    ~AcisShape();
    // Nothing when the entity has no ACIS data or it cannot be read.
    [[nodiscard]] static std::unique_ptr<AcisShape> read(const DrawingData& data,
                                                         std::uint32_t record);

    // The box of the bodies under map, which must keep angles (a similarity,
    // mirrors included); nothing when there is no geometry.
    [[nodiscard]] std::optional<Box> boxUnder(const Affine& map) const;
    // The box of the bodies' geometry under any affine map, stretched or
    // sheared ones too: each world coordinate is the bodies' extent along the
    // direction the map reads it from, so the box is as exact as boxUnder().
    [[nodiscard]] std::optional<Box> boxMapped(const Affine& map) const;
    // The frames of the bodies' planar faces, largest faces first.
    [[nodiscard]] std::vector<Frame> frames(std::size_t limit) const;
    // The least-volume box over those frames and the world frame, in the
    // body's own coordinates; worked out once.
    [[nodiscard]] const std::optional<FramedBox>& best() const;

private:
    AcisShape() = default;
    std::unique_ptr<acis::ParsedBodies> mBodies;
    mutable bool mBestDone = false;
    mutable std::optional<FramedBox> mBest;
};

// Whether a map keeps angles: its three columns at right angles and of equal length.
[[nodiscard]] bool isSimilarity(const Affine& map);

}  // namespace cad
