/*
 * Draws a drawing's texts with a system font chosen from the text's font file. Each text is laid
 * out at a fixed 100-pixel font size, and that layout is mapped into the text's plane on screen.
 * draw combines the placement axes with the view-to-screen map and skips texts that would be too
 * small, too large or edge-on. It then scales the layout so the font's cap height equals the text
 * height and places each line by its horizontal and vertical alignment. fontFor keeps the last
 * font, so consecutive texts with the same font file reuse it.
 */
#include "TextPainter.h"

#include <QFontMetricsF>
#include <cmath>

namespace cadhost {

namespace {

// Texts are laid out at this pixel size and scaled to their height.
constexpr int kLayoutPixels = 100;

}  // namespace

QString systemFontFamily(const QString& fontFile) {
    // Matches lower-cased parts of the file name, and monospaced names win over serif ones. Serif
    // is chosen only for .ttf files: "romans.shx" falls through to sans, while "timesbd.ttf" gives
    // serif.
    const QString name = fontFile.toLower();
    const auto has = [&](const char* part) { return name.contains(QLatin1String(part)); };
    if (has("mono") || has("cour") || has("consol") || name.startsWith(QLatin1String("monotxt"))) {
        return QStringLiteral("DejaVu Sans Mono");
    }
    if (name.endsWith(QLatin1String(".ttf")) &&
        (has("times") || has("georgia") || has("garamond") || has("serif") || has("cambria"))) {
        // A name holding both "sans" and "serif", such as "sansserif.ttf", still gets the sans
        // family.
        return has("sans") ? QStringLiteral("DejaVu Sans") : QStringLiteral("DejaVu Serif");
    }
    return QStringLiteral("DejaVu Sans");
}

const QFont& TextPainter::fontFor(const QString& fontFile) {
    // A one-entry cache: a new QFont is built only when the font file differs from the last one.
    if (!mHaveFont || fontFile != mLastFile) {
        mLastFont = QFont(systemFontFamily(fontFile));
        mLastFont.setPixelSize(kLayoutPixels);
        // Hinting is turned off because the glyphs are scaled after layout.
        mLastFont.setHintingPreference(QFont::PreferNoHinting);
        mLastFile = fontFile;
        mHaveFont = true;
    }
    return mLastFont;
}

void TextPainter::draw(QPainter& painter, const cad::TextItem& text, const Placement& placement,
                       const QTransform& viewToScreen) {
    // Empty texts and zero, negative or NaN heights draw nothing; the negated comparison also
    // rejects NaN.
    if (text.lines.isEmpty() || !(text.height > 0.0)) {
        return;
    }
    // The plane map from the text's own units to the screen.
    const QTransform own(placement.xAxis.x(), placement.xAxis.y(), placement.yAxis.x(),
                         placement.yAxis.y(), placement.origin.x(), placement.origin.y());
    const QTransform toScreen = own * viewToScreen;
    const double area = std::fabs(toScreen.determinant());
    // The square root of the map's area scale gives pixels per text unit. An edge-on text has a
    // determinant near zero, so it falls under 1.5 pixels high and is skipped, as is any text over
    // 100000 pixels high.
    const double pixelsPerUnit = std::sqrt(area);
    if (!std::isfinite(area) || text.height * pixelsPerUnit < 1.5 ||
        text.height * pixelsPerUnit > 1e5) {
        return;
    }
    const QFont& font = fontFor(text.font);
    const QFontMetricsF metrics(font);
    // The drawing's height is that of the capitals.
    const double cap = metrics.capHeight() > 0 ? metrics.capHeight() : metrics.ascent() * 0.72;
    // k turns layout pixels into text units: height 2.5 and a cap height of 70 px give k ≈ 0.0357.
    const double k = text.height / cap;
    // Line spacing is kept in layout pixels. Without a given spacing it is 5/3 of the height, so
    // 2.5 gives 4.167 units, about 116.7 px at that k.
    const double spacing =
        (text.lineSpacing > 0.0 ? text.lineSpacing : text.height * 5.0 / 3.0) / k;
    const qsizetype count = text.lines.size();
    double widest = 0.0;
    for (const QString& line : text.lines) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    double sx = k * text.widthFactor;
    double sy = k;
    // A fit width stretches the widest line to it. Aligned texts then scale their height by the
    // same factor, while others keep k.
    if (text.fitWidth > 0.0 && widest > 0.0) {
        sx = text.fitWidth / widest;
        if (text.aligned) {
            sy = sx;
        }
    }
    // The first baseline, in layout pixels above the anchor (y up).
    const double block = cap + static_cast<double>(count - 1) * spacing;
    double firstBaseline = 0.0;
    switch (text.vertical) {
        case cad::TextItem::Vertical::Baseline:
            break;
        case cad::TextItem::Vertical::Top:
            firstBaseline = -cap;
            break;
        case cad::TextItem::Vertical::Middle:
            firstBaseline = block / 2.0 - cap;
            break;
        case cad::TextItem::Vertical::Bottom:
            // For Bottom, a single line with no given spacing is lifted by the descent so its
            // descenders, not its baseline, rest on the anchor.
            firstBaseline = static_cast<double>(count - 1) * spacing +
                            (count == 1 && text.lineSpacing == 0.0 ? metrics.descent() : 0.0);
            break;
    }
    // Layout pixels (x right, y down) to the text's own units (y up).
    const QTransform layout = QTransform(sx, 0, 0, -sy, 0, 0) * toScreen;
    painter.save();
    painter.setFont(font);
    painter.setTransform(layout);
    for (qsizetype i = 0; i < count; ++i) {
        const QString& line = text.lines[i];
        // With a fit width every line is aligned as if it were as wide as the widest one.
        const double w = text.fitWidth > 0.0 ? widest : metrics.horizontalAdvance(line);
        double x = 0.0;
        if (text.horizontal == cad::TextItem::Horizontal::Centre) {
            x = -w / 2.0;
        } else if (text.horizontal == cad::TextItem::Horizontal::Right) {
            x = -w;
        }
        const double baselineUp = firstBaseline - static_cast<double>(i) * spacing;
        painter.drawText(QPointF(x, -baselineUp), line);
    }
    painter.restore();
}

}  // namespace cadhost
