#pragma once

#include <string>

namespace cabinet {

// The DXF release a drawing is written for.
enum class Release {
    R2000,  // AC1015: ACIS 400 SAT text in each 3DSOLID, as AutoCAD 2000 writes it
    R2018,  // AC1032: SAB data (ASM 223) in the ACDSDATA section, as AutoCAD 2018 writes it
};

// The whole cabinet drawing as DXF text: every part as a 3DSOLID, the door as a
// light polyline with thickness, two dimensions and a title. Both releases hold
// the same entities with the same handles.
[[nodiscard]] std::string cabinetDxf(Release release = Release::R2000);

}  // namespace cabinet
