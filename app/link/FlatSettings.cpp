/*
 * Reads and writes the settings of the flat-outline search in the profile file: the key flat in
 * section system and four keys in section flat. Every read passes kNotSet as its fallback, so a
 * key that is not set leaves the struct's default. The parsers turn the stored text back into
 * lists, a layer table and thicknesses, and load, thicknessOf and the dialog share them. The text
 * getters write the same semicolon-separated forms that load parses back.
 */
#include "FlatSettings.h"

#include <QRegularExpression>

#include <stdexcept>

#include "CadBusContract.h"
#include "Profile.h"
#include "SettingValues.h"

namespace {

const QString kSystem = QStringLiteral("system");
const QString kSection = QStringLiteral("flat");
const QString kFlat = QStringLiteral("flat");
const QString kLayers = QStringLiteral("layers");
const QString kLeftOut = QStringLiteral("leftout");
const QString kThickness = QStringLiteral("thickness");
const QString kLayerThickness = QStringLiteral("layer thickness");

// kNotSet is given as the fallback, and each caller treats an answer equal to it as a key not set.
QString read(const QString& path, const QString& section, const QString& key) {
    return profile::readString(path, section, key, kNotSet);
}

}  // namespace

QStringList defaultLeftOutWords() {
    QStringList words;
    for (const char* word : cadbus::members::kAnnotationLayerWords) {
        words.append(QLatin1String(word));
    }
    return words;
}

FlatSettings FlatSettings::load(const QString& path) {
    FlatSettings settings;
    if (const QString flat = read(path, kSystem, kFlat); flat != kNotSet) {
        // Only the integer 1 turns the search on; any other value, such as 2, turns it off.
        settings.enabled = textToInteger(flat) == 1;
    }
    if (const QString layers = read(path, kSection, kLayers); layers != kNotSet) {
        settings.layers = layerList(layers);
    }
    if (const QString words = read(path, kSection, kLeftOut); words != kNotSet) {
        settings.leftOut = layerList(words);
    }
    if (const QString thickness = read(path, kSection, kThickness); thickness != kNotSet) {
        settings.thickness = textToFloat(thickness);
    }
    if (const QString table = read(path, kSection, kLayerThickness); table != kNotSet) {
        // A table that does not parse fails the whole load with a runtime_error quoting the text;
        // the other keys have no such check here.
        const auto parsed = layerThicknessTable(table);
        if (!parsed) {
            throw std::runtime_error(
                QStringLiteral("'%1' is not a valid table of layer thicknesses")
                    .arg(table)
                    .toStdString());
        }
        settings.layerThickness = *parsed;
    }
    return settings;
}

bool FlatSettings::stored(const QString& path) {
    return read(path, kSystem, kFlat) != kNotSet;
}

void FlatSettings::save(const QString& path) const {
    // All five keys are written every time, with enabled as "1" or "0" and the lists joined by
    // ";", so load and layerList read them back unchanged.
    profile::writeString(path, kSystem, kFlat, enabled ? QStringLiteral("1") : QStringLiteral("0"));
    profile::writeString(path, kSection, kLayers, layersText());
    profile::writeString(path, kSection, kLeftOut, leftOutText());
    profile::writeString(path, kSection, kThickness, decimalText(thickness));
    profile::writeString(path, kSection, kLayerThickness, layerThicknessText());
}

// A thickness in the name wins over the table, and the table is keyed in upper case. "Board_16mm"
// gives 16 even when the table holds BOARD_16MM=18; "ply" with PLY=12 gives 12; any other layer
// gets thickness.
double FlatSettings::thicknessOf(const QString& layer) const {
    if (const auto named = thicknessInLayerName(layer)) {
        return *named;
    }
    if (const auto it = layerThickness.find(layer.toUpper()); it != layerThickness.end()) {
        return it->second;
    }
    return thickness;
}

QString FlatSettings::layersText() const {
    return layers.join(QStringLiteral(";"));
}

QString FlatSettings::leftOutText() const {
    return leftOut.join(QStringLiteral(";"));
}

QString FlatSettings::layerThicknessText() const {
    QStringList pairs;
    // std::map walks its keys in order, so the text lists the layers sorted by name.
    for (const auto& [layer, mm] : layerThickness) {
        pairs.append(layer + QLatin1Char('=') + decimalText(mm));
    }
    return pairs.join(QStringLiteral(";"));
}

QStringList layerList(const QString& text) {
    QStringList layers;
    // "A; ;B" gives A and B: blanks are trimmed and empty entries dropped.
    for (const QString& part : text.split(QLatin1Char(';'))) {
        if (const QString name = part.trimmed(); !name.isEmpty()) {
            layers.append(name);
        }
    }
    return layers;
}

std::optional<std::map<QString, double>> layerThicknessTable(const QString& text) {
    std::map<QString, double> table;
    for (const QString& pair : layerList(text)) {
        // The last "=" splits the pair, so "A=B=12" names layer "A=B". A later duplicate in any
        // case replaces an earlier one: "ply=12;PLY=15" keeps 15. Empty text gives an empty table,
        // not nothing.
        const qsizetype equals = pair.lastIndexOf(QLatin1Char('='));
        const QString layer = pair.left(equals).trimmed();
        const std::optional<double> mm =
            equals < 0 ? std::nullopt : decimalNumber(pair.mid(equals + 1).trimmed());
        if (layer.isEmpty() || !mm || *mm <= 0) {
            return std::nullopt;
        }
        table[layer.toUpper()] = *mm;
    }
    return table;
}

std::optional<double> thicknessInLayerName(const QString& layer) {
    // "mm" must end the word, so that a name such as "18mmdf" says nothing.
    static const QRegularExpression number(QStringLiteral("(\\d+(?:[.,]\\d+)?)\\s*mm(?![a-z])"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = number.match(layer);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    // The first match counts, and a comma is read as a decimal point ("18,5 mm" gives 18.5).
    // "12mm_top" matches because "_" is no letter; "0mm" gives nothing.
    const double mm = match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && mm > 0 ? std::optional(mm) : std::nullopt;
}
