#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

#include "Drawing.h"
#include "Geometry.h"

namespace cad {

// Where a text stands: p -> x*p.x + y*p.y + z*p.z + origin maps the text's own
// plane (x along the baseline, y up the letters, in drawing units) to the world.
struct TextFrame {
    Vec3 x{1, 0, 0};
    Vec3 y{0, 1, 0};
    Vec3 z{0, 0, 1};
    Vec3 origin{};
};

// A text as the view shows it, in its own plane. Single-line texts have one line;
// MTEXT paragraphs one line each.
struct TextItem {
    enum class Horizontal { Left, Centre, Right };
    enum class Vertical { Baseline, Bottom, Middle, Top };

    QStringList lines;
    TextFrame frame;
    double height = 2.5;
    double widthFactor = 1.0;
    double lineSpacing = 0.0;  // baseline to baseline; 0 for 5/3 of the height
    double fitWidth = 0.0;     // when positive, the line is stretched to this width
    bool aligned = false;      // with fitWidth: the height scales with the width
    Horizontal horizontal = Horizontal::Left;
    Vertical vertical = Vertical::Baseline;
    QString font;  // the font file of the text's style, "" when unknown
};

// A filled area: loops of the picture's lines, each loop the lines
// [loopStarts[i], loopStarts[i + 1]) (the last up to end), joined end to end.
struct FillRegion {
    std::vector<std::size_t> loopStarts;
    std::size_t end = 0;
};

// What one entity draws of a picture: the entity itself, or one that a block
// reference holds at any depth. Its lines, texts and fills follow those of the
// piece before it, up to these ends.
struct PicturePiece {
    std::size_t lineEnd = 0;
    std::size_t textEnd = 0;
    std::size_t fillEnd = 0;
    int color = 7;  // the colour index it shows in, 1..255 (7 white or black)
    QString linetype = QStringLiteral("CONTINUOUS");  // the name of the one it shows in, upper case
    int lineweight = -3;  // hundredths of a mm it shows in, -3 the default
};

// What the view draws of an entity, in world coordinates.
struct Picture {
    std::vector<Polyline> lines;
    std::vector<FillRegion> fills;
    std::vector<TextItem> texts;
    std::vector<PicturePiece> pieces;  // in order, together all of the above
};

}  // namespace cad
