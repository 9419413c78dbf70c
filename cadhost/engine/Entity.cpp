/*
 * Entity is a view onto one record of DrawingData. Reads go through entityTags(), which returns
 * the groups as patched or read. setColor builds new groups from editableTags() and hands them to
 * putTags(). Colour lives in the 62 group of the AcDbEntity part: 256 means by layer and 0 means
 * by block. erase() replaces the whole record, vertices and SEQEND included, by an empty patch.
 */
#include "DrawingData.h"
#include "EntityTags.h"

namespace cad {

namespace {

// The index of the entity's 62 group in its AcDbEntity part, or size().
std::size_t colorGroup(const EntityTags& tags) {
    // The scan starts after the 0 type group and stops at the first extended data or at the
    // subclass marker that follows AcDbEntity. A 62 before any marker still counts, as in files
    // without subclass markers.
    bool inEntity = false;
    for (std::size_t i = 1; i < tags.size(); ++i) {
        const int c = tags.code(i);
        if (c == 1001) {
            break;
        }
        if (c == 100) {
            if (tags.text(i) == "AcDbEntity") {
                inEntity = true;
            } else if (inEntity) {
                break;
            }
        } else if (c == 62) {
            return i;
        }
    }
    return tags.size();
}

}  // namespace

QString Entity::type() const {
    const EntityTags tags = mData->entityTags(mIndex);
    return tags.size() > 0 ? mData->decode(tags.text(0)) : QString();
}

QString Entity::handle() const {
    return handleText(mData->records[mIndex].handle);
}

// An entity without an 8 group is on layer "0".
QString Entity::layer() const {
    const EntityTags tags = mData->entityTags(mIndex);
    const std::size_t i = tags.find(8);
    return i < tags.size() ? mData->decode(tags.text(i)) : QStringLiteral("0");
}

// A missing or unreadable 62 reads as 256, by layer.
int Entity::color() const {
    const EntityTags tags = mData->entityTags(mIndex);
    const std::size_t i = colorGroup(tags);
    if (i >= tags.size()) {
        return 256;
    }
    try {
        return static_cast<int>(tags.integer(i));
    } catch (const NoExtents&) {
        return 256;
    }
}

bool Entity::isErased() const {
    return mData->records[mIndex].erased;
}

// The result is an error message, or empty on success. An existing 62 is overwritten; otherwise
// one is inserted.
QString Entity::setColor(int color) {
    if (color < 0 || color > 256) {
        return QStringLiteral("colour %1 is outside 0 (by block) .. 256 (by layer)").arg(color);
    }
    if (isErased()) {
        return QStringLiteral("the entity was erased");
    }
    std::vector<OwnTag> tags = mData->editableTags(mIndex);
    const EntityTags view(&tags);
    std::size_t at = colorGroup(view);
    const OwnTag value{62, std::to_string(color), false};
    if (at < tags.size()) {
        tags[at] = value;
    } else {
        // A new 62 goes right after the layer, inside the AcDbEntity part.
        std::size_t layer = view.find(8);
        const std::size_t xdata = view.find(1001);
        // The new 62 goes after an 8 that lies before the extended data. Otherwise it goes at 1,
        // right after the type group, or at 0 when there are no groups.
        at = layer < xdata ? layer + 1 : std::min<std::size_t>(1, tags.size());
        tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at), value);
    }
    // A true colour (and its colour-book name) would win over 62.
    const std::size_t xdata = EntityTags(&tags).find(1001);
    std::size_t kept = 0;
    std::vector<OwnTag> out;
    out.reserve(tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (i < xdata && (tags[i].code == 420 || tags[i].code == 430)) {
            continue;
        }
        out.push_back(std::move(tags[i]));
        ++kept;
    }
    mData->putTags(mIndex, std::move(out));
    return {};
}

// A second erase does nothing. An earlier edit's groups are moved into erasedEdits under the
// record. An empty patch over [first, end) then drops the entity, with its vertices or attributes,
// on save.
void Entity::erase() {
    EntityRecord& r = mData->records[mIndex];
    if (r.erased) {
        return;
    }
    if (const auto it = mData->patches.find(r.first); it != mData->patches.end()) {
        mData->erasedEdits[mIndex] = std::move(it->second.tags);
    }
    mData->patches[r.first] = Patch{r.end, {}};
    r.erased = true;
    mData->modified = true;
    mData->outlines.reset();
    auto& ms = mData->modelSpace;
    ms.erase(std::remove(ms.begin(), ms.end(), mIndex), ms.end());
}

// By layer and by block both take the layer's colour, with its sign dropped: colour 256 on a layer
// of -3 gives 3. A missing layer or a value outside 1..255 gives 7.
int Entity::displayColor() const {
    int c = color();
    if (c == 256 || c == 0) {
        const auto it = mData->layerColor.find(layer().toUpper());
        c = it != mData->layerColor.end() ? std::abs(it->second) : 7;
    }
    if (c <= 0 || c > 255) {
        c = 7;
    }
    return c;
}

}  // namespace cad
