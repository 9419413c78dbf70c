#include "EntityTags.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "DrawingData.h"
#include "Quote.h"

namespace cad {

EntityTags::EntityTags(const std::vector<OwnTag>* own) : mOwn(own), mSize(own->size()) {}

long long EntityTags::line(std::size_t i) const {
    return mOwn ? 0 : mList->line(mFirst + i);
}

std::string_view EntityTags::text(std::size_t i) const {
    std::string_view v = value(i);
    if (binaryAt(i)) {
        return v;
    }
    return dxf::trimmed(v);
}

static QString where(const EntityTags& tags, std::size_t i) {
    const long long line = tags.line(i);
    return line > 0 ? QStringLiteral("line %1").arg(line)
                    : QStringLiteral("group %1").arg(tags.code(i));
}

namespace {

// A plain decimal ("-12.375") of at most 15 digits is an exact integer scaled
// by an exact power of ten, so one division rounds it as from_chars does, at a
// fraction of the cost. Anything else is left to from_chars.
bool plainDecimal(std::string_view t, double& v) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = t.data();
    const char* const end = p + t.size();
    const bool negative = p != end && *p == '-';
    if (negative) {
        ++p;
    }
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = -1;  // digits after the point, once it is met
    for (; p != end; ++p) {
        if (*p >= '0' && *p <= '9') {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
            ++digits;
            decimals += decimals >= 0 ? 1 : 0;
        } else if (*p == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (digits == 0 || digits > 15) {
        return false;
    }
    v = static_cast<double>(mantissa) / kPowers[decimals > 0 ? decimals : 0];
    if (negative) {
        v = -v;
    }
    return true;
}

}  // namespace

double EntityTags::real(std::size_t i) const {
    double v = 0.0;
    const std::string_view raw = value(i);
    if (binaryAt(i)) {
        switch (dxf::valueType(code(i))) {
            case dxf::ValueType::Double:
                std::memcpy(&v, raw.data(), sizeof v);
                break;
            default:
                v = static_cast<double>(integer(i));
        }
    } else {
        const std::string_view t = dxf::trimmed(raw);
        if (plainDecimal(t, v)) {
            return v;
        }
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec != std::errc() || ptr != t.data() + t.size() || t.empty()) {
            // Accept a leading '+', which from_chars does not.
            if (t.size() > 1 && t[0] == '+') {
                auto [p2, e2] = std::from_chars(t.data() + 1, t.data() + t.size(), v);
                if (e2 == std::errc() && p2 == t.data() + t.size()) {
                    goto parsed;
                }
            }
            throw NoExtents{QStringLiteral("%1: the value \"%2\" of group %3 is not a number")
                                .arg(where(*this, i), quoteBytes(t), QString::number(code(i)))};
        }
    }
parsed:
    if (!std::isfinite(v)) {
        throw NoExtents{QStringLiteral("%1: the value of group %2 is not finite")
                            .arg(where(*this, i))
                            .arg(code(i))};
    }
    return v;
}

long long EntityTags::integer(std::size_t i) const {
    const std::string_view raw = value(i);
    if (binaryAt(i)) {
        const auto* b = reinterpret_cast<const unsigned char*>(raw.data());
        switch (dxf::valueType(code(i))) {
            case dxf::ValueType::Int16:
                return static_cast<std::int16_t>(b[0] | (b[1] << 8));
            case dxf::ValueType::Int32: {
                std::int32_t v;
                std::memcpy(&v, b, 4);
                return v;
            }
            case dxf::ValueType::Int64: {
                std::int64_t v;
                std::memcpy(&v, b, 8);
                return v;
            }
            case dxf::ValueType::Bool:
                return b[0];
            case dxf::ValueType::Double: {
                const double d = real(i);
                return std::fabs(d) < 9e18 ? static_cast<long long>(d) : 0;
            }
            default:
                break;
        }
    }
    const std::string_view t = dxf::trimmed(raw);
    long long v = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || ptr != t.data() + t.size() || t.empty()) {
        throw NoExtents{QStringLiteral("%1: the value \"%2\" of group %3 is not a whole number")
                            .arg(where(*this, i), quoteBytes(t), QString::number(code(i)))};
    }
    return v;
}

std::size_t EntityTags::find(int code, std::size_t from) const {
    return find(code, from, mSize);
}

std::size_t EntityTags::find(int c, std::size_t from, std::size_t to) const {
    to = std::min(to, mSize);
    if (!mOwn) {
        for (std::size_t i = from; i < to; ++i) {
            if (mList->code(mFirst + i) == c) {
                return i;
            }
        }
        return mSize;
    }
    for (std::size_t i = from; i < to; ++i) {
        if ((*mOwn)[i].code == c) {
            return i;
        }
    }
    return mSize;
}

double EntityTags::realOr(int c, double fallback) const {
    const std::size_t i = find(c);
    return i < mSize ? real(i) : fallback;
}

long long EntityTags::integerOr(int c, long long fallback) const {
    const std::size_t i = find(c);
    return i < mSize ? integer(i) : fallback;
}

std::size_t EntityTags::coordinateOf(std::size_t i, int axisCode) const {
    const int c = code(i);
    // Readers take each value by its code: the one that follows this x before
    // the next x of the same code, as in a list of vertices ...
    for (std::size_t k = i + 1; k < mSize; ++k) {
        const int ck = code(k);
        if (ck == axisCode) {
            return k;
        }
        if (ck == c) {
            return mSize;
        }
    }
    // ... or, for the first point of its code, one written before its x.
    std::size_t found = mSize;
    for (std::size_t k = i; k-- > 0;) {
        const int ck = code(k);
        if (ck == c) {
            return mSize;
        }
        if (ck == axisCode && found == mSize) {
            found = k;
        }
    }
    return found;
}

Vec3 EntityTags::point(std::size_t i) const {
    Vec3 p{real(i), 0.0, 0.0};
    const int c = code(i);
    // Most writers put y and z straight after x.
    if (i + 1 < mSize && code(i + 1) == c + 10) {
        p.y = real(i + 1);
        if (i + 2 < mSize && code(i + 2) == c + 20) {
            p.z = real(i + 2);
            return p;
        }
    } else if (const std::size_t y = coordinateOf(i, c + 10); y < mSize) {
        p.y = real(y);
    }
    if (const std::size_t z = coordinateOf(i, c + 20); z < mSize) {
        p.z = real(z);
    }
    return p;
}

Vec3 EntityTags::pointOr(int c, Vec3 fallback) const {
    const std::size_t i = find(c);
    return i < mSize ? point(i) : fallback;
}

}  // namespace cad
