#pragma once

#include <string>

namespace cad {

// A group written by the engine: its code and its value, already in the
// file's encoding (a text form even in binary files).
struct OwnTag {
    int code = 0;
    std::string value;
    bool binary = false;  // value holds a binary file's raw value bytes
};

}  // namespace cad
