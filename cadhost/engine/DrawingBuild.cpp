/*
 * Turns a flat tag list into the indexes a drawing works from: header settings, layer, style and
 * application tables, block definitions and entity records, each kept as a range of tag indexes
 * rather than a copy. Builder walks the file one SECTION at a time, dispatches the sections it
 * knows and skips the rest; block contents and the ENTITIES section share one entity reader that
 * marks each record with its block index or -1. Handles are assigned last, once the highest handle
 * of every section is known, and buildDrawing then creates one Entity per record. The helpers
 * around it format and parse handles and choose which tags an entity is read from.
 */
#include <charconv>

#include "DrawingData.h"
#include "EntityTags.h"
#include "Quote.h"

namespace cad {

QString handleText(std::uint64_t handle) {
    // Upper-case hexadecimal without leading zeros, so 255 becomes "FF".
    return QString::number(handle, 16).toUpper();
}

std::uint64_t parseHandle(std::string_view text) {
    text = dxf::trimmed(text);
    std::uint64_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    // The whole trimmed text must be hexadecimal: "1A" gives 26, while "1G", an empty text or an
    // overflowing value give 0, which callers treat as no handle.
    return ec == std::errc() && ptr == text.data() + text.size() ? v : 0;
}

std::uint64_t DrawingData::newHandle() {
    // Returns the current value and advances, so a nextHandle of 0x50 yields 0x50, then 0x51.
    const std::uint64_t h = nextHandle++;
    return h;
}

EntityTags DrawingData::entityTags(std::uint32_t record) const {
    const EntityRecord& r = records[record];
    // An erased record ignores its patch: it reads the edits kept for it by record number, or else
    // its groups as read.
    if (r.erased) {
        if (const auto it = erasedEdits.find(record); it != erasedEdits.end()) {
            return EntityTags(&it->second);
        }
        return EntityTags(tags.get(), r.first, r.ownEnd);
    }
    if (const auto it = patches.find(r.first); it != patches.end()) {
        return EntityTags(&it->second.tags);
    }
    // Only the own groups [first, ownEnd) are returned, never the vertices or attributes absorbed
    // up to end.
    return EntityTags(tags.get(), r.first, r.ownEnd);
}

namespace {

// Reads the sections of a tag list into a DrawingData.
class Builder {
public:
    explicit Builder(DrawingData& data) : d(data), t(*data.tags), n(t.size()) {}

    void run() {
        // fail throws, so nothing below runs on an empty list.
        if (n == 0) {
            fail(0, QStringLiteral("the file holds no DXF groups"));
        }
        detectLineEnd();
        std::size_t i = 0;
        while (i < n) {
            // Groups after EOF are never read.
            if (t.code(i) == 0 && name(i) == "EOF") {
                break;
            }
            // Group 999 comments may sit between sections.
            if (t.code(i) == 999) {
                ++i;
                continue;
            }
            if (t.code(i) != 0 || name(i) != "SECTION") {
                fail(i, QStringLiteral("expected a SECTION, found group %1").arg(t.code(i)));
            }
            if (i + 1 >= n || t.code(i + 1) != 2) {
                fail(i + 1, QStringLiteral("a SECTION without its name"));
            }
            const std::string section(name(i + 1));
            // The section's groups are the half-open range after its name up to the ENDSEC record.
            std::size_t end = i + 2;
            while (end < n && !(t.code(end) == 0 && name(end) == "ENDSEC")) {
                ++end;
            }
            if (end >= n) {
                fail(n - 1, QStringLiteral("the file ends inside the %1 section: it is truncated")
                                .arg(quoteBytes(section)));
            }
            // Only these five sections are read; any other section is skipped whole.
            if (section == "HEADER") {
                header(i + 2, end);
            } else if (section == "TABLES") {
                tables(i + 2, end);
            } else if (section == "BLOCKS") {
                blocks(i + 2, end);
            } else if (section == "ENTITIES") {
                entities(i + 2, end, -1);
            } else if (section == "ACDSDATA") {
                acdsData(i + 2, end);
            }
            // Steps past the ENDSEC group.
            i = end + 1;
        }
        // Runs after every section so that maxHandle covers block and entity records alike.
        assignHandles();
    }

private:
    [[noreturn]] void fail(std::size_t i, const QString& message) {
        // Clamping to the last tag lets a position one past the end, as in fail(i + 1) when a
        // section name is missing, still point at a real line.
        throw LoadError(d.path, t.line(std::min(i, n - 1)), message);
    }

    std::string_view name(std::size_t i) const {
        // ASCII values carry surrounding whitespace from their text lines; binary values are used
        // as stored.
        return t.isBinary() ? t.value(i) : dxf::trimmed(t.value(i));
    }

    void detectLineEnd() {
        if (t.isBinary()) {
            return;
        }
        // Looks at the raw text of the first tag only: a carriage return before its first newline
        // selects "\r\n", anything else, including no newline at all, selects "\n".
        const std::string_view first = t.raw(0);
        const std::size_t nl = first.find('\n');
        d.lineEnd = nl != std::string_view::npos && nl > 0 && first[nl - 1] == '\r' ? "\r\n" : "\n";
    }

    std::size_t nextZero(std::size_t i, std::size_t end) const {
        // Starts one past i, so a caller's loop always advances even when i itself is a group 0.
        ++i;
        while (i < end && t.code(i) != 0) {
            ++i;
        }
        return i;
    }

    void header(std::size_t from, std::size_t to) {
        std::string_view codePage;
        double dimText = 0.0, dimScale = 1.0;
        // A variable's value is the group after its group 9, so the bound leaves room for i + 1.
        for (std::size_t i = from; i + 1 < to; ++i) {
            if (t.code(i) != 9) {
                continue;
            }
            const std::string_view var = name(i);
            if (var == "$ACADVER") {
                d.version = std::string(name(i + 1));
            } else if (var == "$DWGCODEPAGE") {
                codePage = name(i + 1);
            } else if (var == "$DIMTXT" || var == "$DIMSCALE") {
                try {
                    // Reads the single value tag as a real; a value that does not parse throws
                    // NoExtents and leaves the default.
                    const double v = EntityTags(&t, i + 1, i + 2).real(0);
                    if (var == "$DIMTXT") {
                        dimText = v;
                    } else {
                        dimScale = v;
                    }
                } catch (const NoExtents&) {
                }
            } else if (var == "$HANDSEED" && t.code(i + 1) == 5) {
                // Keeps the tag index so updateHandSeed can later rewrite that one value;
                // nextHandle never goes down, and an unparsable seed counts as 0.
                d.handSeedTag = static_cast<std::uint32_t>(i + 1);
                d.nextHandle = std::max<std::uint64_t>(d.nextHandle, parseHandle(name(i + 1)));
            }
        }
        // Built once the whole header is read, so $ACADVER and $DWGCODEPAGE may come in any order;
        // an absent code page passes an empty view.
        d.codec = dxf::TextCodec(d.version, codePage);
        if (dimText > 0.0) {
            // DIMTXT is scaled by DIMSCALE, e.g. 0.18 and 2 give 0.36; a scale of zero or below
            // counts as 1, and without a positive DIMTXT the height keeps its earlier value.
            d.dimTextHeight = dimText * (dimScale > 0.0 ? dimScale : 1.0);
        }
    }

    void tables(std::size_t from, std::size_t to) {
        std::string tableName;
        bool inHeader = false;
        for (std::size_t i = from; i < to;) {
            const std::size_t next = nextZero(i, to);
            // Groups before the first group 0 are skipped.
            if (t.code(i) != 0) {
                i = next;
                continue;
            }
            const std::string_view type = name(i);
            if (type == "TABLE") {
                tableName.clear();
                inHeader = true;
                // Only the table's own header groups are scanned, up to the next group 0; the
                // first group 2 names the table.
                for (std::size_t k = i + 1; k < next; ++k) {
                    if (t.code(k) == 2 && tableName.empty()) {
                        tableName = std::string(name(k));
                    }
                    if (tableName == "APPID" && t.code(k) == 70) {
                        // For APPID this keeps the tag index of the entry count and the table's
                        // parsed handle, and ENDTAB below keeps where that table ends.
                        d.appIdTableCount = static_cast<std::uint32_t>(k);
                    }
                    if (tableName == "APPID" && t.code(k) == 5) {
                        d.appIdTableHandle = parseHandle(name(k));
                    }
                }
            } else if (type == "ENDTAB") {
                if (tableName == "APPID") {
                    d.appIdTableEnd = static_cast<std::uint32_t>(i);
                }
                inHeader = false;
                tableName.clear();
            } else if (type == "LAYER") {
                QString layer;
                int color = 7;
                LayerStyle style;
                for (std::size_t k = i + 1; k < next; ++k) {
                    if (t.code(k) == 2) {
                        // Layer keys are upper-cased, so a later layer of the same name overwrites
                        // the earlier one; colour stays 7 when group 62 is absent.
                        layer = d.decode(name(k)).toUpper();
                    }
                    if (t.code(k) == 6) {
                        style.linetype = d.decode(name(k)).toUpper();
                    }
                    if (t.code(k) == 62 || t.code(k) == 370) {
                        EntityTags tags(&t, k, k + 1);
                        // Group 62 goes to the colour and 370 to the line weight; a value that
                        // does not parse keeps the default.
                        try {
                            (t.code(k) == 62 ? color : style.lineweight) =
                                static_cast<int>(tags.integer(0));
                        } catch (const NoExtents&) {
                        }
                    }
                }
                d.layerColor[layer] = color;
                d.layerStyle[layer] = std::move(style);
            } else if (type == "STYLE") {
                QString style;
                QString font;
                for (std::size_t k = i + 1; k < next; ++k) {
                    if (t.code(k) == 2) {
                        style = d.decode(name(k)).toUpper();
                    }
                    if (t.code(k) == 3) {
                        font = d.decode(name(k));
                    }
                }
                // Maps the upper-cased style name to the text of its group 3.
                d.styleFont[style] = font;
            } else if (type == "APPID") {
                std::vector<OwnTag> entry;
                // Starts at i so the entry's own group 0 goes into the template.
                for (std::size_t k = i; k < next; ++k) {
                    const int c = t.code(k);
                    if (c == 2) {
                        d.appIds[d.decode(name(k)).toUpper()] = true;
                    }
                    // Keeps only these codes, in file order.
                    if (c == 0 || c == 5 || c == 330 || c == 100 || c == 2 || c == 70) {
                        entry.push_back({c, std::string(name(k))});
                    }
                }
                // Only the first APPID entry becomes the template.
                if (d.appIdTemplate.empty()) {
                    d.appIdTemplate = std::move(entry);
                }
            }
            (void)inHeader;
            i = next;
        }
    }

    void blocks(std::size_t from, std::size_t to) {
        std::size_t i = from;
        while (i < to) {
            // Skips stray groups until a record starts.
            if (t.code(i) != 0) {
                ++i;
                continue;
            }
            const std::size_t next = nextZero(i, to);
            if (name(i) != "BLOCK") {
                i = next;
                continue;
            }
            BlockRecord block;
            block.first = static_cast<std::uint32_t>(i);
            for (std::size_t k = i + 1; k < next; ++k) {
                // The first group 2 is the block name.
                if (t.code(k) == 2 && block.name.isEmpty()) {
                    block.name = d.decode(name(k));
                }
                if (t.code(k) == 10) {
                    try {
                        // point takes an offset into the tags from i to next, hence k - i; a point
                        // that does not parse keeps the default base.
                        block.base = EntityTags(&t, i, next).point(k - i);
                    } catch (const NoExtents&) {
                    }
                }
            }
            const auto index = static_cast<std::int32_t>(d.blocks.size());
            // emplace keeps the first block of a name, so a later block of the same name is
            // reachable by index only.
            d.blockByName.emplace(block.name.toUpper(), index);
            d.blocks.push_back(std::move(block));
            // Reads the block's contents up to its ENDBLK and resumes after that record, so the
            // outer loop never sees them.
            i = entities(next, to, index);
        }
    }

    // Reads entities up to `to` or, in a block, up to its ENDBLK; returns the
    // index after the last group read.
    std::size_t entities(std::size_t from, std::size_t to, std::int32_t block) {
        std::size_t i = from;
        // Leading non-zero groups are skipped until a record starts.
        while (i < to && t.code(i) != 0) {
            ++i;
        }
        while (i < to) {
            std::size_t next = nextZero(i, to);
            const std::string_view type = name(i);
            if (type == "ENDBLK" && block >= 0) {
                // next lies past ENDBLK's own groups, the point the caller resumes from.
                return next;
            }
            EntityRecord r;
            r.first = static_cast<std::uint32_t>(i);
            r.ownEnd = static_cast<std::uint32_t>(next);
            r.block = block;
            r.kind = entityKind(type);
            for (std::size_t k = i + 1; k < next; ++k) {
                const int c = t.code(k);
                // Only the first group 5 is taken as the handle.
                if (c == 5 && r.handle == 0) {
                    r.handle = parseHandle(name(k));
                }
                if (c == 67) {
                    // ASCII files store the flag as the text "1"; in a binary file a value whose
                    // first byte is 1 also counts.
                    r.paperSpace = name(k) == "1" ||
                                   (t.isBinary() && !t.value(k).empty() && t.value(k)[0] == 1);
                }
                if (c == 1001) {
                    // Groups from 1001 on are XDATA, whose codes must not be read as the handle or
                    // the paper-space flag.
                    break;
                }
            }
            if (r.kind == EntityKind::Polyline || r.kind == EntityKind::Insert) {
                // Child records and the closing SEQEND belong to this record: they widen end but
                // not ownEnd and get no record of their own. A POLYLINE followed by three VERTEX
                // records and a SEQEND yields one record whose end is past the SEQEND.
                const std::string_view child = r.kind == EntityKind::Polyline ? "VERTEX" : "ATTRIB";
                while (next < to && name(next) == child) {
                    next = nextZero(next, to);
                }
                if (next < to && name(next) == "SEQEND") {
                    next = nextZero(next, to);
                }
            }
            r.end = static_cast<std::uint32_t>(next);
            const auto index = static_cast<std::uint32_t>(d.records.size());
            d.records.push_back(r);
            // Block records go to their block's list; outside blocks only non-paper-space records
            // enter model space, though every record is kept in records.
            if (block >= 0) {
                d.blocks[static_cast<std::size_t>(block)].entities.push_back(index);
            } else if (!r.paperSpace) {
                d.modelSpace.push_back(index);
            }
            // maxHandle counts the handles of all records, block contents included.
            maxHandle = std::max(maxHandle, r.handle);
            i = next;
        }
        return i;
    }

    void acdsData(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to;) {
            const std::size_t next = nextZero(i, to);
            // Each ACDSRECORD is filed under the handle in its first group 320, as the tag range
            // of the whole record; a record without 320 is left out, and an unparsable handle
            // files it under 0.
            if (t.code(i) == 0 && name(i) == "ACDSRECORD") {
                for (std::size_t k = i + 1; k < next; ++k) {
                    if (t.code(k) == 320) {
                        d.acds[parseHandle(name(k))] = {static_cast<std::uint32_t>(i),
                                                        static_cast<std::uint32_t>(next)};
                        break;
                    }
                }
            }
            i = next;
        }
    }

    // Files written without handles (R12 with $HANDLING 0) get them here,
    // numbered on from the highest one in use, in file order.
    void assignHandles() {
        // The next free handle is the larger of the header seed and one past the highest handle
        // seen: a seed of 0x30 with 0x4F in use gives 0x50.
        d.nextHandle = std::max(d.nextHandle, maxHandle + 1);
        for (std::uint32_t k = 0; k < d.records.size(); ++k) {
            EntityRecord& r = d.records[k];
            if (r.handle == 0) {
                // Records without a handle get consecutive fresh ones in record order, which is
                // file order.
                r.handle = d.newHandle();
            }
            if (r.block < 0) {
                // emplace keeps the first record of a duplicate handle. Records outside blocks,
                // paper space included, go to byHandle; block contents go to inBlocks.
                d.byHandle.emplace(r.handle, k);
            } else {
                d.inBlocks.emplace(r.handle, k);
            }
        }
    }

    DrawingData& d;
    const dxf::TagList& t;
    const std::size_t n;
    std::uint64_t maxHandle = 0;
};

}  // namespace

void buildDrawing(DrawingData& data) {
    // Entities are made only after run, so there is one for each record read; a LoadError thrown
    // by run leaves them unmade.
    Builder(data).run();
    data.makeEntities();
}

}  // namespace cad
