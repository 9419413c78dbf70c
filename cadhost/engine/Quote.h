#pragma once

#include <QString>
#include <cstddef>
#include <string_view>

namespace cad {

// Bytes of a file as they may appear in a message: printable ASCII as it is,
// a backslash doubled, every other byte as \xNN, and at most maxBytes of the
// input, with "..." when more followed. A binary file must not reach a
// terminal or a message box raw.
[[nodiscard]] QString quoteBytes(std::string_view bytes, std::size_t maxBytes = 40);

}  // namespace cad
