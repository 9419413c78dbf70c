// Writes the sample cabinet drawing: cabinet_generator OUTPUT.dxf [--2018]
// (DXF 2000 with SAT text, or with --2018 DXF 2018 with SAB data in ACDSDATA);
// with --blocks, the furniture drawn with nested blocks (DXF 2000).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string_view>

#include "CabinetDrawing.h"
#include "FurnitureBlocks.h"

int main(int argc, char** argv) {
    const bool r2018 = argc == 3 && std::string_view(argv[2]) == "--2018";
    const bool blocks = argc == 3 && std::string_view(argv[2]) == "--blocks";
    if (argc != 2 && !r2018 && !blocks) {
        std::cerr << "usage: cabinet_generator OUTPUT.dxf [--2018 | --blocks]\n";
        return 2;
    }
    const std::string path = argv[1];
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (blocks) {
            out << cabinet::furnitureBlocksDxf().dxf;
        } else {
            out << cabinet::cabinetDxf(r2018 ? cabinet::Release::R2018 : cabinet::Release::R2000);
        }
        if (!out.flush()) {
            std::cerr << "cabinet_generator: cannot write " << temporary << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::cerr << "cabinet_generator: cannot replace " << path << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
