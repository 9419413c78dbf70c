#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "LoadError.h"

namespace cad::dxf {

// How a group code's value is stored in binary DXF.
enum class ValueType : std::uint8_t { String, Double, Int16, Int32, Int64, Bool, Bytes };
[[nodiscard]] ValueType valueType(int code);

// One group of the file: where its code and its value start. The group ends
// where the next one starts, so the raw bytes (line ends and trailing blanks
// included) can be written back unchanged.
struct Tag {
    std::uint32_t start = 0;
    std::uint32_t value = 0;
    std::int32_t code = 0;
};

// All groups of a DXF file, ASCII or binary, over the file's own bytes.
class TagList {
public:
    // Splits the bytes into groups; throws LoadError (naming file and line) for
    // a group code that is not a number or a file that ends inside a group.
    TagList(std::string bytes, const QString& file);

    [[nodiscard]] bool isBinary() const { return mBinary; }
    [[nodiscard]] std::size_t size() const { return mTags.size() - 1; }
    [[nodiscard]] int code(std::size_t i) const { return mTags[i].code; }
    // The value as stored: ASCII without its line end, binary as raw bytes
    // (strings without their terminating zero, chunks without their length).
    [[nodiscard]] std::string_view value(std::size_t i) const {
        if (mBinary) {
            return binaryValue(i);
        }
        const Tag& t = mTags[i];
        std::string_view v(mBytes.data() + t.value, mTags[i + 1].start - t.value);
        if (!v.empty() && v.back() == '\n') {
            v.remove_suffix(1);
        }
        if (!v.empty() && v.back() == '\r') {
            v.remove_suffix(1);
        }
        return v;
    }
    // The whole group, byte for byte as read.
    [[nodiscard]] std::string_view raw(std::size_t i) const {
        return {mBytes.data() + mTags[i].start, mTags[i + 1].start - mTags[i].start};
    }
    // The bytes before the first group (the binary sentinel).
    [[nodiscard]] std::string_view prologue() const { return {mBytes.data(), mTags[0].start}; }
    // The bytes after the last group.
    [[nodiscard]] std::string_view epilogue() const {
        return std::string_view(mBytes).substr(mTags.back().start);
    }
    // The line of the group's code (ASCII), or its byte offset (binary).
    [[nodiscard]] long long line(std::size_t i) const {
        return mBinary ? static_cast<long long>(mTags[i].start) : static_cast<long long>(2 * i + 1);
    }
    [[nodiscard]] bool binaryShortCodes() const { return mShortCodes; }
    // Where group i starts in the file (i == size() gives the end of the last).
    [[nodiscard]] std::size_t offset(std::size_t i) const { return mTags[i].start; }
    [[nodiscard]] std::string_view bytes() const { return mBytes; }

private:
    [[nodiscard]] std::string_view binaryValue(std::size_t i) const;
    void splitAscii(const QString& file);
    void splitBinary(const QString& file);

    std::string mBytes;
    std::vector<Tag> mTags;  // plus one end marker
    bool mBinary = false;
    bool mShortCodes = false;  // R12 binary: one-byte group codes
};

// The binary DXF sentinel.
inline constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// Trims blanks (spaces, tabs) at both ends.
[[nodiscard]] inline std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace cad::dxf
