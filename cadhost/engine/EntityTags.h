#pragma once

#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Geometry.h"
#include "OwnTag.h"
#include "TagList.h"

namespace cad {

// An entity without extents, and why; thrown while its groups are read.
struct NoExtents {
    QString reason;
    // The fault concerns a whole reference to a block, not one part of the
    // block (a block that inserts itself, a nest too large or too deep).
    bool spreads = false;
    // The same block fails the same way wherever it is referenced.
    bool lasting = true;
};

// The groups of one entity, read from the file or from the engine's own
// edit, with typed access to their values.
class EntityTags {
public:
    EntityTags(const dxf::TagList* list, std::size_t first, std::size_t last)
        : mList(list), mFirst(first), mSize(last - first) {}
    explicit EntityTags(const std::vector<OwnTag>* own);

    [[nodiscard]] std::size_t size() const { return mSize; }
    // Inline: every reader asks for codes and values many times per entity.
    [[nodiscard]] int code(std::size_t i) const {
        return mOwn ? (*mOwn)[i].code : mList->code(mFirst + i);
    }
    // The stored value (binary numbers as their raw bytes).
    [[nodiscard]] std::string_view value(std::size_t i) const {
        return mOwn ? std::string_view((*mOwn)[i].value) : mList->value(mFirst + i);
    }
    [[nodiscard]] long long line(std::size_t i) const;
    // The value as a text: trimmed for names, kept as stored otherwise.
    [[nodiscard]] std::string_view text(std::size_t i) const;
    // Numeric values; throw NoExtents naming the line when the value does not
    // parse or is not finite.
    [[nodiscard]] double real(std::size_t i) const;
    [[nodiscard]] long long integer(std::size_t i) const;
    // Index of the first group with the code in [from, to), or size().
    [[nodiscard]] std::size_t find(int code, std::size_t from = 0) const;
    [[nodiscard]] std::size_t find(int code, std::size_t from, std::size_t to) const;
    [[nodiscard]] double realOr(int code, double fallback) const;
    [[nodiscard]] long long integerOr(int code, long long fallback) const;
    // The point whose x is the group at index i (code c): its y and z are the
    // groups c+10 and c+20 that belong to it, wherever the writer put them.
    [[nodiscard]] Vec3 point(std::size_t i) const;
    [[nodiscard]] Vec3 pointOr(int code, Vec3 fallback) const;

    [[nodiscard]] bool binaryAt(std::size_t i) const {
        return mOwn ? (*mOwn)[i].binary : mList->isBinary();
    }

private:
    // Index of the group axisCode that belongs to the point whose x is at i, or size().
    [[nodiscard]] std::size_t coordinateOf(std::size_t i, int axisCode) const;

    const dxf::TagList* mList = nullptr;
    const std::vector<OwnTag>* mOwn = nullptr;
    std::size_t mFirst = 0;
    std::size_t mSize = 0;
};

}  // namespace cad
