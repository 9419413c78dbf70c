#include "Packer.h"

#include <stdexcept>

namespace cutlist {

std::optional<Plan> pack(const std::vector<Part>&, const Settings&, const Progress&) {
    throw std::logic_error("pack: not built yet");
}

double areaBound(const std::vector<Part>&, const Board&, const Settings&) {
    throw std::logic_error("areaBound: not built yet");
}

}  // namespace cutlist
