#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace acis {

// A world axis-aligned box.
struct Box {
    std::array<double, 3> min{};
    std::array<double, 3> max{};
};

// The box of the bodies in SAT text, as a DXF entity stores it: the values of
// its groups 1 and 3 (code, value) of the AcDbModelerGeometry part in file
// order, still encoded (caret escape and character mapping are undone here).
// Other codes in the list are ignored. Every body gets its transform applied.
// Returns nothing for data that cannot be read or holds no geometry (never
// throws, never hangs).
[[nodiscard]] std::optional<Box> satBox(const std::vector<std::pair<int, std::string>>& groups);

// The box of the bodies in SAB binary data: the bytes of the ASM_Data part of the
// ACDSDATA record whose group 320 names the entity, that is the 310 hex groups
// after "94 <byte count>" turned into bytes, starting at the 15-byte signature
// "ACIS BinaryFile" or "ASM BinaryFile4". Trailing bytes after the end marker
// are ignored. Returns nothing for data that cannot be read (never throws).
[[nodiscard]] std::optional<Box> sabBox(std::span<const unsigned char> data);

// Why satBox() or sabBox() gives nothing: where the data cannot be read
// ("record 7: face: expected ..."), or that it holds no geometry. Empty when
// they give a box.
[[nodiscard]] std::string satProblem(const std::vector<std::pair<int, std::string>>& groups);
[[nodiscard]] std::string sabProblem(std::span<const unsigned char> data);

class EdgeVisitor;
// The same walks, handing every edge to the visitor as well. On unreadable data
// the visitor may have had some edges before nothing is returned.
[[nodiscard]] std::optional<Box> satEdges(const std::vector<std::pair<int, std::string>>& groups,
                                          EdgeVisitor& edges);
[[nodiscard]] std::optional<Box> sabEdges(std::span<const unsigned char> data, EdgeVisitor& edges);

}  // namespace acis
