#include "Quote.h"

namespace cad {

QString quoteBytes(std::string_view bytes, std::size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    QString out;
    const std::size_t shown = std::min(bytes.size(), maxBytes);
    out.reserve(static_cast<qsizetype>(shown) + 8);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\') {
            out += QLatin1String("\\\\");
        } else if (c >= 0x20 && c < 0x7f) {
            out += QLatin1Char(static_cast<char>(c));
        } else {
            out += QLatin1String("\\x");
            out += QLatin1Char(kHex[c >> 4]);
            out += QLatin1Char(kHex[c & 0xf]);
        }
    }
    if (bytes.size() > shown) {
        out += QLatin1String("...");
    }
    return out;
}

}  // namespace cad
