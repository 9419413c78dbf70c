#pragma once

// The part box of each family of entities; used by Entity::partBox() and, for
// the entities of a block, by the block measure.
#include <cstdint>
#include <optional>

#include "DrawingData.h"
#include "PartFrames.h"

namespace cad {

// The box the world-box code finds for an entity after map (world points into
// a frame's coordinates); nothing when it draws nothing. Throws NoExtents.
[[nodiscard]] std::optional<Box> emittedBox(const DrawingData& data, std::uint32_t record,
                                            const Affine& map);

// 2D outlines (light and heavy 2D polylines, circles, arcs, ellipses): z along
// the extrusion direction, x and y the smallest rectangle around the outline
// seen along it. The box's axes keep that order, x the longer side.
[[nodiscard]] std::optional<FramedBox> outlineBox(const DrawingData& data, std::uint32_t record);

// 3D faces, polyface and polygon meshes, MESH: the least volume over frames
// made from their faces.
[[nodiscard]] std::optional<FramedBox> meshBox(const DrawingData& data, std::uint32_t record);

// Block references, MINSERT arrays included.
[[nodiscard]] std::optional<FramedBox> insertBox(const DrawingData& data, std::uint32_t record);

// Whether an entity is one of the outline or the mesh family.
[[nodiscard]] bool isOutline(const DrawingData& data, std::uint32_t record);
[[nodiscard]] bool isMesh(const DrawingData& data, std::uint32_t record);

}  // namespace cad
