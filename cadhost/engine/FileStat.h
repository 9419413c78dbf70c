#pragma once

#include <sys/stat.h>

#include "DrawingFile.h"

namespace cad {

[[nodiscard]] inline FileStamp stampOf(const struct stat& s) {
    return {static_cast<std::uint64_t>(s.st_dev), static_cast<std::uint64_t>(s.st_ino),
            static_cast<std::int64_t>(s.st_size), static_cast<std::int64_t>(s.st_mtim.tv_sec),
            static_cast<std::int64_t>(s.st_mtim.tv_nsec)};
}

}  // namespace cad
