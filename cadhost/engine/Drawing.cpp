/*
 * Loads a drawing and gives access to the records and entities built from it, plus helpers that
 * edit the tags of its shared DrawingData. Loading turns bytes into a tag list, hands it to
 * buildDrawing, then sizes the block-box budget by the tag count. Lookups map a model-space
 * position or a hexadecimal handle to a record index, and each Entity sits at the same index as
 * its record. Edits never touch the tag list: they are kept as patches keyed by a record's first
 * tag index.
 */
#include "Drawing.h"

#include "DrawingData.h"
#include "EntityTags.h"

namespace cad {

// One Entity per record at the same index, so entities[k] describes records[k]; the clear keeps a
// second call from doubling them, and pointers handed out by entityAt and entity point into this
// vector.
void DrawingData::makeEntities() {
    entities.clear();
    for (std::uint32_t k = 0; k < records.size(); ++k) {
        entities.push_back(Entity(this, k));
    }
}

// Copies the half-open tag range [first, last) into owned tags, each flagged with whether the
// source list is binary.
std::vector<OwnTag> DrawingData::copyTags(std::uint32_t first, std::uint32_t last) const {
    std::vector<OwnTag> out;
    out.reserve(last - first);
    const bool binary = tags->isBinary();
    for (std::uint32_t i = first; i < last; ++i) {
        const std::string_view v = tags->value(i);
        out.push_back({tags->code(i), std::string(v), binary});
    }
    return out;
}

std::vector<OwnTag> DrawingData::editableTags(std::uint32_t record) const {
    const EntityRecord& r = records[record];
    // Patches are keyed by the record's first tag index, not by the record number; an edited
    // record returns its stored copy.
    if (const auto it = patches.find(r.first); it != patches.end()) {
        return it->second.tags;
    }
    return copyTags(r.first, r.ownEnd);
}

void DrawingData::putTags(std::uint32_t record, std::vector<OwnTag> own) {
    const EntityRecord& r = records[record];
    // The patch replaces only the own groups up to ownEnd, so VERTEX, ATTRIB and SEQEND groups
    // between ownEnd and end stay as read; a second call overwrites the first.
    patches[r.first] = Patch{r.ownEnd, std::move(own)};
    modified = true;
}

void DrawingData::updateHandSeed() {
    // kNoTag means the header held no $HANDSEED with a group 5 value, so there is nothing to
    // rewrite.
    if (handSeedTag == kNoTag) {
        return;
    }
    OwnTag seed{5, handleText(nextHandle).toStdString(), false};
    // Replaces exactly one value tag: a nextHandle of 0x2A is written as group 5 "2A".
    patches[handSeedTag] = Patch{handSeedTag + 1, {seed}};
}

Drawing::Drawing() : mData(std::make_unique<DrawingData>()) {}
Drawing::~Drawing() = default;

static std::unique_ptr<Drawing> build(std::unique_ptr<Drawing> drawing, DrawingData& data,
                                      std::string bytes, const QString& path) {
    data.path = path;
    // The tag list must exist before buildDrawing reads it; the budget is set afterwards from its
    // tag count. If buildDrawing throws LoadError, the drawing is destroyed while unwinding.
    data.tags = std::make_unique<dxf::TagList>(std::move(bytes), path);
    buildDrawing(data);
    data.blockBoxes.setBudget(data.tags->size());
    return drawing;
}

std::unique_ptr<Drawing> Drawing::load(const QString& path) {
    std::unique_ptr<Drawing> drawing(new Drawing());
    DrawingData& data = *drawing->mData;
    FileContents file = readDrawingFile(path);
    // Only load records the file stamp; fromBytes leaves it as constructed.
    data.stamp = file.stamp;
    return build(std::move(drawing), data, std::move(file.bytes), path);
}

std::unique_ptr<Drawing> Drawing::fromBytes(const QByteArray& bytes, const QString& path) {
    std::unique_ptr<Drawing> drawing(new Drawing());
    DrawingData& data = *drawing->mData;
    return build(std::move(drawing), data,
                 std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), path);
}

QString Drawing::path() const {
    return mData->path;
}
QString Drawing::version() const {
    return QString::fromStdString(mData->version);
}
bool Drawing::isBinary() const {
    return mData->tags->isBinary();
}
int Drawing::count() const {
    return static_cast<int>(mData->modelSpace.size());
}

Entity* Drawing::entityAt(int index) {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    // The model-space list holds record indexes, which makeEntities makes equal to entity indexes.
    return &mData->entities[mData->modelSpace[static_cast<std::size_t>(index)]];
}

const Entity* Drawing::entityAt(int index) const {
    return const_cast<Drawing*>(this)->entityAt(index);
}

Entity* Drawing::entity(const QString& handle) {
    bool ok = false;
    // Base 16 accepts either case and the trim drops surrounding spaces, so " 1a " finds handle
    // 0x1A; text that is not hexadecimal gives nullptr.
    const std::uint64_t h = handle.trimmed().toULongLong(&ok, 16);
    if (!ok) {
        return nullptr;
    }
    const auto it = mData->byHandle.find(h);
    // byHandle holds only records outside block definitions, paper space included.
    if (it == mData->byHandle.end() || mData->records[it->second].erased) {
        return nullptr;
    }
    return &mData->entities[it->second];
}

const Entity* Drawing::entity(const QString& handle) const {
    return const_cast<Drawing*>(this)->entity(handle);
}

Entity* Drawing::definitionEntity(const QString& handle) {
    bool ok = false;
    const std::uint64_t h = handle.trimmed().toULongLong(&ok, 16);
    if (!ok) {
        return nullptr;
    }
    const auto it = mData->inBlocks.find(h);
    // Unlike entity(), this lookup does not check the erased flag.
    return it == mData->inBlocks.end() ? nullptr : &mData->entities[it->second];
}

const Entity* Drawing::definitionEntity(const QString& handle) const {
    return const_cast<Drawing*>(this)->definitionEntity(handle);
}

bool Drawing::inDefinition(const Entity& entity) const {
    // Comparing the data pointer rejects an entity of another drawing, whose index would name a
    // different record here.
    return entity.mData == mData.get() && mData->records[entity.mIndex].block >= 0;
}

std::uint64_t Drawing::blockWork() const {
    return mData->blockBoxes.work();
}

bool Drawing::isModified() const {
    return mData->modified;
}

}  // namespace cad
