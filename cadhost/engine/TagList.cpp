#include "TagList.h"

#include "Quote.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace cad::dxf {

ValueType valueType(int code) {
    if (code >= 0 && code <= 9) {
        return ValueType::String;
    }
    if (code >= 10 && code <= 59) {
        return ValueType::Double;
    }
    if (code >= 60 && code <= 79) {
        return ValueType::Int16;
    }
    if (code >= 90 && code <= 99) {
        return ValueType::Int32;
    }
    if (code == 100 || code == 101 || code == 102 || code == 105) {
        return ValueType::String;
    }
    if (code >= 110 && code <= 149) {
        return ValueType::Double;
    }
    if (code >= 160 && code <= 169) {
        return ValueType::Int64;
    }
    if (code >= 170 && code <= 179) {
        return ValueType::Int16;
    }
    if (code >= 210 && code <= 239) {
        return ValueType::Double;
    }
    if (code >= 270 && code <= 289) {
        return ValueType::Int16;
    }
    if (code >= 290 && code <= 299) {
        return ValueType::Bool;
    }
    if (code >= 300 && code <= 309) {
        return ValueType::String;
    }
    if (code >= 310 && code <= 319) {
        return ValueType::Bytes;
    }
    if (code >= 320 && code <= 369) {
        return ValueType::String;
    }
    if (code >= 370 && code <= 389) {
        return ValueType::Int16;
    }
    if (code >= 390 && code <= 399) {
        return ValueType::String;
    }
    if (code >= 400 && code <= 409) {
        return ValueType::Int16;
    }
    if (code >= 410 && code <= 419) {
        return ValueType::String;
    }
    if (code >= 420 && code <= 429) {
        return ValueType::Int32;
    }
    if (code >= 430 && code <= 439) {
        return ValueType::String;
    }
    if (code >= 440 && code <= 459) {
        return ValueType::Int32;
    }
    if (code >= 460 && code <= 469) {
        return ValueType::Double;
    }
    if (code >= 470 && code <= 481) {
        return ValueType::String;
    }
    if (code == 999) {
        return ValueType::String;
    }
    if (code >= 1000 && code <= 1003) {
        return ValueType::String;
    }
    if (code == 1004) {
        return ValueType::Bytes;
    }
    if (code >= 1005 && code <= 1009) {
        return ValueType::String;
    }
    if (code >= 1010 && code <= 1059) {
        return ValueType::Double;
    }
    if (code >= 1060 && code <= 1070) {
        return ValueType::Int16;
    }
    if (code == 1071) {
        return ValueType::Int32;
    }
    return ValueType::String;
}

TagList::TagList(std::string bytes, const QString& file) : mBytes(std::move(bytes)) {
    if (mBytes.size() >= std::numeric_limits<std::uint32_t>::max()) {
        throw LoadError(file, 0, QStringLiteral("file is larger than 4 GB"));
    }
    mBinary = std::string_view(mBytes).starts_with(kBinarySentinel);
    if (mBinary) {
        splitBinary(file);
    } else {
        splitAscii(file);
    }
}

std::string_view TagList::binaryValue(std::size_t i) const {
    const Tag& t = mTags[i];
    const std::string_view v(mBytes.data() + t.value, mTags[i + 1].start - t.value);
    switch (valueType(t.code)) {
        case ValueType::String:
            return v.empty() ? v : v.substr(0, v.size() - 1);
        case ValueType::Bytes:
            return v.empty() ? v : v.substr(1);
        default:
            return v;
    }
}

void TagList::splitAscii(const QString& file) {
    const char* data = mBytes.data();
    const std::size_t n = mBytes.size();
    // A group takes ten bytes or more in the files writers make; the list
    // grows past this guess where it is short.
    mTags.reserve(n / 10 + 2);
    auto lineAfter = [&](std::size_t from) {
        const void* nl = std::memchr(data + from, '\n', n - from);
        return nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - data) + 1 : n;
    };
    std::size_t pos = 0;
    while (pos < n) {
        // Most code lines are blanks, up to four digits and a line end: read
        // them here and leave anything else to the careful reading below.
        std::size_t p = pos;
        while (p < n && data[p] == ' ') {
            ++p;
        }
        int code = 0;
        std::size_t digits = 0;
        while (p < n && digits < 6 && data[p] >= '0' && data[p] <= '9') {
            code = code * 10 + (data[p] - '0');
            ++p;
            ++digits;
        }
        if (p < n && data[p] == '\r') {
            ++p;
        }
        std::size_t codeEnd = 0;
        if (digits > 0 && digits < 6 && p < n && data[p] == '\n') {
            codeEnd = p + 1;
        } else {
            codeEnd = lineAfter(pos);
            std::string_view codeText(data + pos, codeEnd - pos);
            while (!codeText.empty() && (codeText.back() == '\n' || codeText.back() == '\r')) {
                codeText.remove_suffix(1);
            }
            codeText = trimmed(codeText);
            if (codeText.empty() && codeEnd >= n) {
                break;  // blank last line
            }
            auto [ptr, ec] =
                std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
            if (ec != std::errc() || ptr != codeText.data() + codeText.size() || codeText.empty()) {
                throw LoadError(
                    file, static_cast<long long>(2 * mTags.size() + 1),
                    QStringLiteral("group code is not a number: \"%1\"").arg(quoteBytes(codeText)));
            }
        }
        if (codeEnd >= n) {
            throw LoadError(
                file, static_cast<long long>(2 * mTags.size() + 2),
                QStringLiteral("the file ends after group code %1 without its value").arg(code));
        }
        mTags.push_back(
            {static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(codeEnd), code});
        // Values are mostly short: a plain loop finds their end sooner than a call.
        pos = codeEnd;
        while (pos < n && pos - codeEnd < 32 && data[pos] != '\n') {
            ++pos;
        }
        pos = pos < n && data[pos] == '\n' ? pos + 1 : lineAfter(pos);
    }
    mTags.push_back({static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(pos), 0});
}

void TagList::splitBinary(const QString& file) {
    const auto* data = reinterpret_cast<const unsigned char*>(mBytes.data());
    const std::size_t n = mBytes.size();
    std::size_t pos = kBinarySentinel.size();
    // R12 writes one-byte group codes; later versions two bytes. The first
    // group is "0 SECTION", so the second byte tells them apart.
    mShortCodes = n > pos + 1 && data[pos] == 0 && data[pos + 1] == 'S';
    mTags.reserve(n / 12 + 2);
    auto fail = [&](std::size_t at, const QString& what) {
        throw LoadError(file, 0, QStringLiteral("byte offset %1: %2").arg(at).arg(what));
    };
    while (pos < n) {
        const std::size_t start = pos;
        int code = 0;
        if (mShortCodes) {
            code = data[pos++];
            if (code == 255) {
                if (pos + 2 > n) {
                    fail(start, QStringLiteral("the file ends inside a group code"));
                }
                code = static_cast<std::int16_t>(data[pos] | (data[pos + 1] << 8));
                pos += 2;
            }
        } else {
            if (pos + 2 > n) {
                fail(start, QStringLiteral("the file ends inside a group code"));
            }
            code = static_cast<std::int16_t>(data[pos] | (data[pos + 1] << 8));
            pos += 2;
        }
        const std::size_t valueStart = pos;
        std::size_t size = 0;
        switch (valueType(code)) {
            case ValueType::String: {
                const void* z = std::memchr(data + pos, 0, n - pos);
                if (!z) {
                    fail(start,
                         QStringLiteral("the file ends inside a text of group %1").arg(code));
                }
                size =
                    static_cast<std::size_t>(static_cast<const unsigned char*>(z) - (data + pos)) +
                    1;
                break;
            }
            case ValueType::Double:
                size = 8;
                break;
            case ValueType::Int16:
                size = 2;
                break;
            case ValueType::Int32:
                size = 4;
                break;
            case ValueType::Int64:
                size = 8;
                break;
            case ValueType::Bool:
                size = 1;
                break;
            case ValueType::Bytes:
                if (pos >= n) {
                    fail(start, QStringLiteral("the file ends inside group %1").arg(code));
                }
                size = 1 + data[pos];
                break;
        }
        if (size > n - pos) {
            fail(start, QStringLiteral("the file ends inside group %1").arg(code));
        }
        pos += size;
        mTags.push_back(
            {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(valueStart), code});
    }
    if (mTags.empty()) {
        fail(pos, QStringLiteral("no groups after the binary sentinel"));
    }
    mTags.push_back({static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(pos), 0});
}

}  // namespace cad::dxf
