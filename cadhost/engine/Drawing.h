#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "FlatParts.h"
#include "Geometry.h"
#include "LoadError.h"
#include "PartBox.h"

namespace cad {

class Drawing;
struct DrawingData;
struct Picture;

// The extents of an entity, or the reason why it has none.
struct Extents {
    std::optional<Box> box;
    QString reason;  // set when box is empty

    [[nodiscard]] bool has() const { return box.has_value(); }
};

// One XDATA group: its code and its value. Texts (1000-1005) are QString,
// 1004 binary data is QByteArray, reals (1040-1042) double, 1070/1071 int,
// points and vectors (1010-1013) a QVariantList of three doubles.
struct XDataItem {
    int code = 0;
    QVariant value;
};

// A world-space polyline of the wireframe view.
using Polyline = std::vector<Vec3>;

// An entity of a drawing. It lives as long as its drawing; after erase() it is
// stale: every getter still answers but it is no longer in model space.
class Entity {
public:
    [[nodiscard]] QString type() const;    // "LINE", "3DSOLID", ...
    [[nodiscard]] QString handle() const;  // hexadecimal, upper case
    [[nodiscard]] QString layer() const;
    [[nodiscard]] int color() const;  // group 62; 256 (by layer) when absent
    [[nodiscard]] bool isErased() const;

    [[nodiscard]] Extents extents() const;
    // The smallest box along the entity's own axes (PartBox.h).
    [[nodiscard]] PartExtents partBox() const;

    // The groups stored under the application name, without the 1001 group
    // itself; empty when there are none.
    [[nodiscard]] std::vector<XDataItem> xdata(const QString& application) const;

    // Replaces the XDATA of the application(s) named by the 1001 groups in
    // codes/values (codes[0] must be 1001). Returns an error text, empty on
    // success; nothing is changed on error.
    [[nodiscard]] QString setXData(const std::vector<int>& codes,
                                   const std::vector<QVariant>& values);

    // Sets group 62 (0 by block .. 256 by layer) and drops a true colour (420).
    // Returns an error text for a value out of range, empty on success.
    [[nodiscard]] QString setColor(int color);

    // Removes the entity (with its attributes or vertices) from model space.
    void erase();

    // The world-space wireframe of the entity, and the colour index it shows
    // in (by layer and by block resolved, 7 for white/black).
    [[nodiscard]] std::vector<Polyline> wireframe() const;
    [[nodiscard]] int displayColor() const;
    // The wireframe with the entity's texts and filled areas (Picture.h).
    [[nodiscard]] Picture picture() const;

private:
    friend class Drawing;
    friend struct DrawingData;
    friend struct LeafAccess;
    Entity(DrawingData* data, unsigned index) : mData(data), mIndex(index) {}

    DrawingData* mData;
    unsigned mIndex;  // index of the entity's record in the drawing
};

// A DXF drawing (ASCII or binary, R12 to 2018) kept tag for tag, so that a
// save changes only what was edited.
class Drawing {
public:
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    // Reads a drawing; throws LoadError naming the file and line on failure.
    [[nodiscard]] static std::unique_ptr<Drawing> load(const QString& path);
    // Reads a drawing from memory; path is only used in messages and as the
    // default save target.
    [[nodiscard]] static std::unique_ptr<Drawing> fromBytes(const QByteArray& bytes,
                                                            const QString& path);

    [[nodiscard]] QString path() const;
    [[nodiscard]] QString version() const;  // $ACADVER, e.g. "AC1015"
    [[nodiscard]] bool isBinary() const;

    // Model space: the entities of the ENTITIES section outside paper space,
    // in file order, erased ones left out.
    [[nodiscard]] int count() const;
    [[nodiscard]] Entity* entityAt(int index);  // nullptr when out of range
    [[nodiscard]] const Entity* entityAt(int index) const;
    // Any live entity of the ENTITIES section by its handle (case-insensitive);
    // nullptr when there is none or it was erased.
    [[nodiscard]] Entity* entity(const QString& handle);
    [[nodiscard]] const Entity* entity(const QString& handle) const;
    // An entity of a block definition by its handle (case-insensitive);
    // nullptr when there is none. What it holds is shared by every reference
    // to its block.
    [[nodiscard]] Entity* definitionEntity(const QString& handle);
    [[nodiscard]] const Entity* definitionEntity(const QString& handle) const;
    // Whether the entity belongs to a block definition.
    [[nodiscard]] bool inDefinition(const Entity& entity) const;

    [[nodiscard]] bool isModified() const;

    // The parts drawn flat in model space (FlatParts.h). The answer is kept
    // until other options are asked or an entity is erased, so that it can
    // be read in batches.
    [[nodiscard]] const OutlineScan& outlines(const OutlineOptions& options) const;

    // The geometry read so far to measure block contents: each block once for
    // every placement that needs a measure of its own. For diagnostics and tests.
    [[nodiscard]] std::uint64_t blockWork() const;

    // What save() does when another program wrote the file since it was read.
    enum class IfChangedOnDisk { Refuse, Overwrite };

    // Writes the drawing in its own format and version, atomically, keeping
    // the previous file as NAME.bak; a drawing opened through a symbolic link
    // is written to the link's target. Throws SaveError with a clear message,
    // with Reason::ChangedOnDisk when the file changed since it was read and
    // that is refused.
    void save(IfChangedOnDisk ifChanged = IfChangedOnDisk::Refuse);
    // Writes the drawing under another name, which it keeps from then on.
    void saveAs(const QString& path);
    // The whole file as save() would write it.
    [[nodiscard]] QByteArray toBytes() const;

private:
    friend struct LeafAccess;
    Drawing();
    std::unique_ptr<DrawingData> mData;
};

}  // namespace cad
