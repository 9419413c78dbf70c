#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "BlockBoxes.h"
#include "Drawing.h"
#include "DrawingFile.h"
#include "EntityKind.h"
#include "FlatParts.h"
#include "OwnTag.h"
#include "TagList.h"
#include "TextCodec.h"

namespace cad {

// Replaces the groups [key, end) of the file by tags when saving.
struct Patch {
    std::uint32_t end = 0;
    std::vector<OwnTag> tags;
};

inline constexpr std::uint32_t kNoTag = 0xffffffffu;

// Where an entity lies in the tag list: [first, ownEnd) is the entity itself,
// [ownEnd, end) its vertices or attributes and the closing SEQEND.
struct EntityRecord {
    std::uint32_t first = 0;
    std::uint32_t ownEnd = 0;
    std::uint32_t end = 0;
    std::uint64_t handle = 0;
    std::int32_t block = -1;  // owning block, -1 in the ENTITIES section
    EntityKind kind = EntityKind::Unknown;
    bool paperSpace = false;
    bool erased = false;
};

struct BlockRecord {
    QString name;
    std::uint32_t first = 0;              // the BLOCK group
    Vec3 base;                            // its base point
    std::vector<std::uint32_t> entities;  // record indices
};

// An ACDSDATA record that carries the SAB data of an entity.
struct AcdsRecord {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
};

// How a layer draws what is on it by layer, besides its colour.
struct LayerStyle {
    QString linetype = QStringLiteral("CONTINUOUS");  // upper case
    int lineweight = -3;                              // hundredths of a mm, -3 the default
};

// Everything a loaded drawing holds; Drawing and Entity are its faces.
struct DrawingData {
    QString path;
    // The file as it was read or last saved; empty for a drawing from memory.
    std::optional<FileStamp> stamp;
    std::unique_ptr<dxf::TagList> tags;
    dxf::TextCodec codec;
    std::string version;  // $ACADVER
    std::string lineEnd = "\r\n";
    std::uint32_t handSeedTag = kNoTag;  // the value group of $HANDSEED
    std::uint64_t nextHandle = 1;        // for handles made by the engine
    double dimTextHeight = 2.5;          // $DIMTXT times $DIMSCALE, for tolerances

    std::vector<EntityRecord> records;
    std::deque<Entity> entities;                                // one per record, stable addresses
    std::vector<std::uint32_t> modelSpace;                      // record indices
    std::unordered_map<std::uint64_t, std::uint32_t> byHandle;  // ENTITIES section only
    std::unordered_map<std::uint64_t, std::uint32_t> inBlocks;  // entities of block definitions
    std::vector<BlockRecord> blocks;
    std::unordered_map<QString, std::int32_t> blockByName;  // upper-case names
    std::unordered_map<QString, int> layerColor;            // upper-case names
    std::unordered_map<QString, LayerStyle> layerStyle;     // upper-case names
    std::unordered_map<QString, QString> styleFont;         // text style -> font file
    std::unordered_map<QString, bool> appIds;               // upper-case names
    std::uint32_t appIdTableCount = kNoTag;                 // the 70 group of TABLE APPID
    std::uint32_t appIdTableEnd = kNoTag;                   // its ENDTAB
    std::uint64_t appIdTableHandle = 0;
    std::vector<OwnTag> appIdTemplate;                   // the groups of an existing APPID entry
    std::unordered_map<std::uint64_t, AcdsRecord> acds;  // by entity handle
    mutable BlockBoxes blockBoxes;  // block contents never change after loading
    // The last search for outlines and what it was asked; an erase drops it.
    struct OutlineCache {
        OutlineOptions options;
        OutlineScan scan;
    };
    mutable std::optional<OutlineCache> outlines;
    std::map<std::uint32_t, Patch> patches;
    std::unordered_map<std::uint32_t, std::vector<OwnTag>> erasedEdits;  // by record
    bool modified = false;

    // The groups of an entity as they are now (patched or read).
    [[nodiscard]] class EntityTags entityTags(std::uint32_t record) const;
    [[nodiscard]] std::uint64_t newHandle();
    [[nodiscard]] QString decode(std::string_view s) const { return codec.decode(s); }
    // Makes one Entity per record.
    void makeEntities();
    // The groups [first, last) of the file as own tags, for an edit.
    [[nodiscard]] std::vector<OwnTag> copyTags(std::uint32_t first, std::uint32_t last) const;
    // The entity's current own groups, ready to be changed and put back.
    [[nodiscard]] std::vector<OwnTag> editableTags(std::uint32_t record) const;
    void putTags(std::uint32_t record, std::vector<OwnTag> tags);
    // Raises $HANDSEED above every handle handed out.
    void updateHandSeed();
    // Adds an APPID table entry for the name, with a new handle.
    void registerApplication(const QString& name);
    int addedAppIds = 0;
};

// Reads the structure of a drawing from its tags; throws LoadError.
void buildDrawing(DrawingData& data);

[[nodiscard]] QString handleText(std::uint64_t handle);
[[nodiscard]] std::uint64_t parseHandle(std::string_view text);  // 0 when invalid

}  // namespace cad
