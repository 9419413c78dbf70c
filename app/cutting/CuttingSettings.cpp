/*
 * Reads, checks, writes and converts the cutting settings kept in the section "cutting" of a
 * settings file. readCuttingTexts turns the keys into CuttingTexts, taking the texts of a
 * default-built CuttingSettings for keys that are not set. parseCuttingTexts turns those texts
 * into CuttingSettings and throws CuttingSettingsError at the first wrong value;
 * readCuttingSettings chains the two. writeCuttingTexts runs the same parse before it writes, so a
 * wrong text leaves the file as it was. packSettings copies parsed settings into the packing's
 * cutlist::Settings, and parseCuttingTexts also uses it for a last check.
 */
#include "CuttingSettings.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>

#include "Profile.h"
#include "SettingValues.h"

namespace {

const QString kSection = QStringLiteral("cutting");
// Joins the fields of a list line and the names of the grain and type lists. listName refuses
// names that hold it, so splitting a written band or edges line gives back the same fields.
const QChar kListSeparator = QLatin1Char(';');
// The upper bound of every line count read here, for band and default-edge lines as well as board
// lines.
constexpr int kMaxBoards = 999;

// Every check in this file ends through here, so each error is a CuttingSettingsError whose text
// comes from toStdString.
[[noreturn]] void wrong(const QString& what) {
    throw CuttingSettingsError(what.toStdString());
}

// The bound is strict: with above 0, "0" and "-2" are refused and "0.4" passes. Text that
// decimalNumber cannot read is refused with the same message.
double length(const QString& text, const QString& what, double above) {
    const auto value = decimalNumber(text);
    if (!value || *value <= above) {
        wrong(QStringLiteral("'%1' is not a valid %2: give a number of millimetres above %3.")
                  .arg(text, what, decimalText(above)));
    }
    return *value;
}

// Unlike length(), zero passes. Kerf, trim, band allowance, band overlength and band price use
// this check.
double notNegative(const QString& text, const QString& what) {
    const auto value = decimalNumber(text);
    if (!value || *value < 0) {
        wrong(QStringLiteral("'%1' is not a valid %2: give a number of millimetres, 0 or more.")
                  .arg(text, what));
    }
    return *value;
}

// "2800x2070" (or with "X" or "×") as length and width.
std::pair<double, double> sheetSize(const QString& text, const QString& what, double trim) {
    // Spaces around the separator are allowed, so " 2800 x 2070 " splits into "2800" and "2070".
    // "2800" alone or "2800x2070x5" gives a part count other than two and is refused.
    static const QRegularExpression separator(QStringLiteral("\\s*[xX×]\\s*"));
    const QStringList parts = text.trimmed().split(separator);
    const auto bad = [&] {
        wrong(QStringLiteral("'%1' is not a valid %2: give its length and width in millimetres, "
                             "as in 2800x2070, each above twice the trim.")
                  .arg(text, what));
    };
    if (parts.size() != 2) {
        bad();
    }
    const auto l = decimalNumber(parts[0]);
    const auto w = decimalNumber(parts[1]);
    // Each side must exceed twice the trim so that something is left after both edges are trimmed.
    // With trim 10, 2800x20 fails and 2800x21 passes.
    if (!l || !w || *l <= 2 * trim || *w <= 2 * trim) {
        bad();
    }
    return {*l, *w};
}

// The reverse of sheetSize, used for the default text, always with a lowercase x.
QString sizeText(double l, double w) {
    return decimalText(l) + QLatin1Char('x') + decimalText(w);
}

// Keys are numbered from 1 while indexes start at 0, so index 0 gives board1. The same holds for
// bandKey and typeEdgesKey.
QString boardKey(std::size_t i) {
    return QStringLiteral("board%1").arg(i + 1);
}

QString bandKey(std::size_t i) {
    return QStringLiteral("band%1").arg(i + 1);
}

QString typeEdgesKey(std::size_t i) {
    return QStringLiteral("typeedges%1").arg(i + 1);
}

// A name kept in a list line: not empty, without the separator.
QString listName(const QString& text, const QString& what) {
    const QString name = text.trimmed();
    // The text is trimmed first, so "  " fails as empty and " ;" fails on the separator.
    if (name.isEmpty() || name.contains(kListSeparator)) {
        wrong(QStringLiteral("'%1' is not a valid %2: give a name without ';'.").arg(text, what));
    }
    return name;
}

// "N" lines counted by a key of their own.
int lineCount(const QString& text, const QString& what) {
    bool ok = false;
    // The number is read in base 10 after trimming, so "", "-1", "1000" and "2.5" are all refused.
    const int count = text.trimmed().toInt(&ok, 10);
    if (!ok || count < 0 || count > kMaxBoards) {
        wrong(QStringLiteral("'%1' is not a valid count of %2: give a whole number from 0 to %3.")
                  .arg(text, what)
                  .arg(kMaxBoards));
    }
    return count;
}

}  // namespace

// Both the material text and the thickness number must match exactly. For a thickness of a listed
// material that has no line of its own, the default sheet comes back under the asked material and
// thickness.
BoardSheet CuttingSettings::sheetFor(const QString& material, double thickness) const {
    for (const BoardSheet& board : boards) {
        if (board.material == material && board.thickness == thickness) {
            return board;
        }
    }
    return {material, thickness, sheetLength, sheetWidth};
}

PartEdges CuttingSettings::edgesFor(const QString& type) const {
    const auto edges = typeEdges.find(type);
    // A type without a line gets PartEdges{} rather than an error.
    return edges == typeEdges.end() ? PartEdges{} : edges->second;
}

// The name match is exact and case-sensitive. parseCuttingTexts calls it while the list is still
// growing, which is how it finds repeated names.
bool CuttingSettings::knowsBand(const QString& name) const {
    return std::any_of(bands.begin(), bands.end(),
                       [&](const BandMaterial& band) { return band.name == name; });
}

CuttingSettings parseCuttingTexts(const CuttingTexts& texts) {
    CuttingSettings settings;
    // Trim is parsed before any sheet size because sheetSize needs it for its bound.
    settings.kerf = notNegative(texts.kerf, QStringLiteral("kerf"));
    settings.trim = notNegative(texts.trim, QStringLiteral("trim"));
    // An unreadable count becomes 0 and then fails the range test with the same message as an
    // out-of-range one. With kMinStages 2 and kMaxStages 9, "1" and "10" fail.
    const std::optional<int> stages = wholeNumber(texts.stages);
    settings.stages = stages.value_or(0);
    if (!stages || settings.stages < kMinStages || settings.stages > kMaxStages) {
        wrong(QStringLiteral("'%1' is not a valid number of stages: give a whole number from %2 "
                             "to %3.")
                  .arg(texts.stages)
                  .arg(kMinStages)
                  .arg(kMaxStages));
    }
    std::tie(settings.sheetLength, settings.sheetWidth) =
        sheetSize(texts.sheet, QStringLiteral("sheet size"), settings.trim);

    // The key is the trimmed material and the parsed thickness, so "Oak;18" and "Oak;18.0" count
    // as the same board when both numbers read as 18.
    std::set<std::pair<QString, double>> seen;
    for (std::size_t i = 0; i < texts.boards.size(); ++i) {
        const CuttingTexts::Board& text = texts.boards[i];
        BoardSheet board;
        board.material = text.material.trimmed();
        // The line is numbered from 1 here, since the material may itself be the wrong value and
        // so cannot name the line.
        const QString which = QStringLiteral("board %1").arg(i + 1);
        if (board.material.isEmpty() || board.material.contains(kListSeparator)) {
            wrong(QStringLiteral("'%1' is not a valid material of %2: give a name without ';'.")
                      .arg(text.material, which));
        }
        board.thickness =
            length(text.thickness, QStringLiteral("thickness of %1").arg(board.material), 0);
        std::tie(board.length, board.width) = sheetSize(
            text.sheet, QStringLiteral("sheet size of %1").arg(board.material), settings.trim);
        if (!seen.emplace(board.material, board.thickness).second) {
            wrong(QStringLiteral("%1 %2 mm has two sheet sizes: keep one.")
                      .arg(board.material, decimalText(board.thickness)));
        }
        settings.boards.push_back(board);
    }

    // The packing's own checks, for anything the lines above let through.
    if (const auto error = cutlist::settingsError(packSettings(settings))) {
        wrong(QString::fromStdString(*error));
    }

    // Splits on ';', trims each entry, drops empty and repeated entries and keeps the first order:
    // "Фасад; ;Фасад;Дверь" gives Фасад and Дверь. Nothing in these lists is ever refused.
    const auto typeList = [](const QString& text) {
        QStringList types;
        for (const QString& type : text.split(kListSeparator)) {
            if (!type.trimmed().isEmpty() && !types.contains(type.trimmed())) {
                types.append(type.trimmed());
            }
        }
        return types;
    };
    settings.grainTypes = typeList(texts.grain);
    settings.partTypes = typeList(texts.types);

    // The list is cleared because CuttingSettings starts with three default bands. An empty band
    // list in the texts then leaves no bands at all.
    settings.bands.clear();
    for (std::size_t i = 0; i < texts.bands.size(); ++i) {
        const CuttingTexts::Band& text = texts.bands[i];
        BandMaterial band;
        // listName trims the name, so both the stored name and the duplicate check below use the
        // trimmed text.
        band.name = listName(text.name, QStringLiteral("name of band %1").arg(i + 1));
        band.thickness =
            length(text.thickness, QStringLiteral("thickness of band %1").arg(band.name), 0);
        // A blank price leaves the price unset rather than 0.
        if (!text.price.trimmed().isEmpty()) {
            band.price = notNegative(text.price, QStringLiteral("price of band %1").arg(band.name));
        }
        // Only bands accepted so far are checked, so it is the second of two equal names that gets
        // reported.
        if (settings.knowsBand(band.name)) {
            wrong(QStringLiteral("The band %1 is listed twice: keep one.").arg(band.name));
        }
        settings.bands.push_back(band);
    }
    settings.bandAllowance = notNegative(texts.bandAllowance, QStringLiteral("band allowance"));
    settings.bandOverlength = notNegative(texts.bandOverlength, QStringLiteral("band overlength"));

    // Cleared for the same reason as the bands: the default Фасад line must not survive when the
    // texts hold no lines.
    settings.typeEdges.clear();
    for (std::size_t i = 0; i < texts.typeEdges.size(); ++i) {
        const CuttingTexts::TypeEdges& text = texts.typeEdges[i];
        const QString type =
            listName(text.type, QStringLiteral("part type of default edges %1").arg(i + 1));
        PartEdges edges;
        for (std::size_t e = 0; e < kEdgeCount; ++e) {
            edges[e] = text.edges[e].trimmed();
            // The bands are parsed above, so each non-empty edge must name a band of the new list,
            // not of the defaults.
            if (!edges[e].isEmpty() && !settings.knowsBand(edges[e])) {
                wrong(QStringLiteral("'%1' is not a band of the list: the default edges of %2 "
                                     "name only listed bands, or none.")
                          .arg(text.edges[e], type));
            }
        }
        // The map is keyed on the trimmed type, so "Фасад" and " Фасад" are the same type and the
        // second line is refused.
        if (!settings.typeEdges.emplace(type, edges).second) {
            wrong(QStringLiteral("The part type %1 has two lines of default edges: keep one.")
                      .arg(type));
        }
    }
    return settings;
}

CuttingTexts readCuttingTexts(const QString& settingsPath) {
    // A default-built CuttingSettings supplies every fallback text, so the file and the struct
    // share one set of defaults.
    const CuttingSettings defaults;
    // A key whose text equals kNotSet counts as not set. The count keys below pass kNotSet as
    // their own fallback so that a missing count can be told apart from a given one.
    const auto read = [&](const QString& key, const QString& fallback) {
        const QString text = profile::readString(settingsPath, kSection, key, kNotSet);
        return text == kNotSet ? fallback : text;
    };
    CuttingTexts texts;
    texts.sheet =
        read(QStringLiteral("sheet"), sizeText(defaults.sheetLength, defaults.sheetWidth));
    texts.kerf = read(QStringLiteral("kerf"), decimalText(defaults.kerf));
    texts.trim = read(QStringLiteral("trim"), decimalText(defaults.trim));
    texts.stages = read(QStringLiteral("stages"), QString::number(defaults.stages));
    texts.grain = read(QStringLiteral("grain"), defaults.grainTypes.join(kListSeparator));

    texts.types = read(QStringLiteral("types"), defaults.partTypes.join(kListSeparator));
    texts.bandAllowance =
        read(QStringLiteral("bandallowance"), decimalText(defaults.bandAllowance));
    texts.bandOverlength =
        read(QStringLiteral("bandoverlength"), decimalText(defaults.bandOverlength));

    // Without a count of their own the lists are the defaults.
    const QString bandCount = read(QStringLiteral("bands"), kNotSet);
    if (bandCount == kNotSet) {
        for (const BandMaterial& band : defaults.bands) {
            // Default bands are turned back into text through decimalText. An unset price becomes
            // an empty text, which parseCuttingTexts reads as no price.
            texts.bands.push_back({band.name, decimalText(band.thickness),
                                   band.price ? decimalText(*band.price) : QString()});
        }
    } else {
        const int count = lineCount(bandCount, QStringLiteral("bands"));
        for (int i = 0; i < count; ++i) {
            const QString key = bandKey(static_cast<std::size_t>(i));
            // A missing line reads as an empty text, which splits into one field and so fails the
            // field count.
            const QString line = read(key, QString());
            const QStringList fields = line.split(kListSeparator);
            if (fields.size() != 2 && fields.size() != 3) {
                wrong(QStringLiteral("'%1' is not a valid %2: give name;thickness or "
                                     "name;thickness;price.")
                          .arg(line, key));
            }
            // For a two-field line fields.value(2) is empty, so the price stays unset.
            texts.bands.push_back({fields[0], fields[1], fields.value(2)});
        }
    }
    const QString edgesCount = read(QStringLiteral("typeedges"), kNotSet);
    if (edgesCount == kNotSet) {
        // The default lines that name only bands of the list as it is.
        const auto listed = [&](const QString& name) {
            return name.isEmpty() || std::any_of(texts.bands.begin(), texts.bands.end(),
                                                 [&](const CuttingTexts::Band& band) {
                                                     return band.name.trimmed() == name;
                                                 });
        };
        for (const auto& [type, edges] : defaults.typeEdges) {
            // A default line that names a band the read list lacks is dropped instead of failing
            // the parse. With only "PVC 0.4" listed, the Фасад line with PVC 2 is left out.
            if (std::all_of(edges.begin(), edges.end(), listed)) {
                texts.typeEdges.push_back({type, edges});
            }
        }
    } else {
        const int count = lineCount(edgesCount, QStringLiteral("default edges"));
        for (int i = 0; i < count; ++i) {
            const QString key = typeEdgesKey(static_cast<std::size_t>(i));
            const QString line = read(key, QString());
            const QStringList fields = line.split(kListSeparator);
            // A line needs one type field plus one field per edge, in the order type;L1;L2;W1;W2.
            if (fields.size() != 1 + static_cast<int>(kEdgeCount)) {
                wrong(QStringLiteral("'%1' is not a valid %2: give type;L1;L2;W1;W2, an edge "
                                     "without a band empty.")
                          .arg(line, key));
            }
            // The fields are kept raw here; trimming and the band check happen in
            // parseCuttingTexts.
            texts.typeEdges.push_back({fields[0], {fields[1], fields[2], fields[3], fields[4]}});
        }
    }

    // Boards have no default lines: a missing count reads as 0, so every board then takes the
    // default sheet.
    const int count =
        lineCount(read(QStringLiteral("boards"), QStringLiteral("0")), QStringLiteral("boards"));
    for (int i = 0; i < count; ++i) {
        const QString line = read(boardKey(static_cast<std::size_t>(i)), QString());
        const QStringList fields = line.split(kListSeparator);
        if (fields.size() != 3) {
            wrong(QStringLiteral("'%1' is not a valid %2: give material;thickness;sheet.")
                      .arg(line, boardKey(static_cast<std::size_t>(i))));
        }
        texts.boards.push_back({fields[0], fields[1], fields[2]});
    }
    return texts;
}

CuttingSettings readCuttingSettings(const QString& settingsPath) {
    // Both steps throw CuttingSettingsError. The catch only adds the section and the path to the
    // message and throws again.
    try {
        return parseCuttingTexts(readCuttingTexts(settingsPath));
    } catch (const CuttingSettingsError& error) {
        wrong(QString::fromStdString(error.what()) +
              QStringLiteral(" (section [cutting] of %1)").arg(settingsPath));
    }
}

void writeCuttingTexts(const QString& settingsPath, const CuttingTexts& texts) {
    (void)parseCuttingTexts(texts);
    const auto write = [&](const QString& key, const QString& value) {
        // Every value is trimmed on the way out, matching the trimmed values that the parse
        // checked.
        profile::writeString(settingsPath, kSection, key, value.trimmed());
    };
    write(QStringLiteral("sheet"), texts.sheet);
    write(QStringLiteral("kerf"), texts.kerf);
    write(QStringLiteral("trim"), texts.trim);
    write(QStringLiteral("stages"), texts.stages);
    // The counts are always written, so later reads take these lines instead of the defaults.
    // Writing zero bands keeps the band list empty from then on.
    write(QStringLiteral("boards"), QString::number(texts.boards.size()));
    for (std::size_t i = 0; i < texts.boards.size(); ++i) {
        const CuttingTexts::Board& board = texts.boards[i];
        write(boardKey(i), board.material.trimmed() + kListSeparator + board.thickness.trimmed() +
                               kListSeparator + board.sheet.trimmed());
    }
    write(QStringLiteral("grain"), texts.grain);
    write(QStringLiteral("types"), texts.types);
    write(QStringLiteral("bands"), QString::number(texts.bands.size()));
    for (std::size_t i = 0; i < texts.bands.size(); ++i) {
        const CuttingTexts::Band& band = texts.bands[i];
        QString line = band.name.trimmed() + kListSeparator + band.thickness.trimmed();
        // The price field is left out when it is blank, giving the two-field form that
        // readCuttingTexts accepts.
        if (!band.price.trimmed().isEmpty()) {
            line += kListSeparator + band.price.trimmed();
        }
        write(bandKey(i), line);
    }
    write(QStringLiteral("bandallowance"), texts.bandAllowance);
    write(QStringLiteral("bandoverlength"), texts.bandOverlength);
    write(QStringLiteral("typeedges"), QString::number(texts.typeEdges.size()));
    for (std::size_t i = 0; i < texts.typeEdges.size(); ++i) {
        QStringList fields{texts.typeEdges[i].type.trimmed()};
        for (const QString& edge : texts.typeEdges[i].edges) {
            fields << edge.trimmed();
        }
        write(typeEdgesKey(i), fields.join(kListSeparator));
    }
}

cutlist::Settings packSettings(const CuttingSettings& settings) {
    cutlist::Settings pack;
    pack.defaultSheet = {settings.sheetLength, settings.sheetWidth};
    for (const BoardSheet& board : settings.boards) {
        // A repeated material and thickness pair would overwrite the earlier entry;
        // parseCuttingTexts refuses such pairs before it gets here.
        pack.sheets[{board.material.toStdString(), board.thickness}] = {board.length, board.width};
    }
    pack.kerf = settings.kerf;
    pack.trim = settings.trim;
    pack.stages = settings.stages;
    for (const BandMaterial& band : settings.bands) {
        // A band without a price reaches the packing as 0.
        pack.bands.push_back({band.name.toStdString(), band.thickness, band.price.value_or(0)});
    }
    pack.bandAllowance = settings.bandAllowance;
    pack.bandOverlength = settings.bandOverlength;
    return pack;
}
