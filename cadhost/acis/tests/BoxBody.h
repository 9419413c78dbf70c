#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace acis::test {

using Vec3 = std::array<double, 3>;

// A box solid as ACIS stores it: the box [-size/2, size/2] in body coordinates
// and a transform world = x*rows[0] + y*rows[1] + z*rows[2] + translation.
struct BoxSolid {
    Vec3 size{};
    std::array<Vec3, 3> rows{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Vec3 translation{};
};

// The SAT text lines (header included) of the box in one of the record forms
// ACIS versions use: 400 (no ids), 700 (ids and patterns), 20800 and later
// (with an asmheader record).
[[nodiscard]] std::vector<std::string> boxSat(const BoxSolid& box, int version);

// SAT lines as DXF groups 1 and 3: mapped to chr(0x9F - c), "^" escaped as
// "^ ", lines over 255 characters continued in groups 3.
[[nodiscard]] std::vector<std::pair<int, std::string>> satGroups(
    const std::vector<std::string>& lines);

// A DXF drawing (R2000) of `count` 3DSOLID panels of 18 mm boards on the
// layer "parts", in rows of 150 a cabinet's worth apart, stored as SAT 400,
// with an application table that extended data can be registered in.
[[nodiscard]] std::string boardSolidsDxf(int count);

// How SAB data is written: AutoCAD's ASM form (transform as vectors), the same
// with the transform as text as other writers store it, and the older ACIS form.
enum class SabFlavour { AsmVectors, AsmTextTransform, Acis21800 };

// The SAB bytes of the box, from the signature to the end marker.
[[nodiscard]] std::vector<unsigned char> boxSab(const BoxSolid& box, SabFlavour flavour);

}  // namespace acis::test
