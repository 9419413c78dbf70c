#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

// The words of annotation layers that are left out by default: notes, text,
// dim, annot, title, frame and border.
[[nodiscard]] QStringList defaultLeftOutWords();

// How parts drawn as flat outlines are found: the key flat in the section
// "system" of setting.ini turns the search on, and the section "flat" holds
// the layers that hold outlines (empty: every layer but the annotation ones),
// the board's thickness and the thickness of named layers ("PLY=12;MDF=16").
struct FlatSettings {
    bool enabled = false;
    QStringList layers;
    // Words that mark a layer as annotation when no layers are named: a layer
    // whose name holds one, in any case, holds no outlines.
    QStringList leftOut = defaultLeftOutWords();
    double thickness = 18;
    // Layer names in upper case, so that any case finds them.
    std::map<QString, double> layerThickness;

    // Reads the keys; a missing file or key keeps the default. A thickness
    // that is no number throws the conversion error, naming the text.
    [[nodiscard]] static FlatSettings load(const QString& path);
    // Whether the file holds the key flat: a dialog that leaves the search
    // off writes nothing to a file that never held it.
    [[nodiscard]] static bool stored(const QString& path);
    // Writes the five keys; every other line of the file stays as it was.
    void save(const QString& path) const;

    // The thickness of a board on this layer: from its name, else from the
    // table, else the default.
    [[nodiscard]] double thicknessOf(const QString& layer) const;

    // The layers and the table as the dialog shows them.
    [[nodiscard]] QString layersText() const;
    [[nodiscard]] QString leftOutText() const;
    [[nodiscard]] QString layerThicknessText() const;
};

// The layers of a `;`-separated list, blanks trimmed, empty ones dropped.
[[nodiscard]] QStringList layerList(const QString& text);
// "NAME=mm;NAME=mm" read into the table; nothing when a pair has no name or
// its thickness is no number above 0.
[[nodiscard]] std::optional<std::map<QString, double>> layerThicknessTable(const QString& text);
// The thickness a layer's name gives: a number followed by "mm", in any
// case, with or without a blank between ("BOARD_18MM", "Plywood 18 mm",
// "18.5mm"); nothing when the name holds none.
[[nodiscard]] std::optional<double> thicknessInLayerName(const QString& layer);
