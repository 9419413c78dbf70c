#pragma once

#include <QFont>
#include <QPainter>
#include <QString>
#include <QTransform>

#include "Picture.h"

namespace cadhost {

// The system font that stands for a drawing's font file: the DejaVu family of
// its kind (sans, serif or monospaced); stroke fonts (.shx) and unknown names
// show in the sans one.
[[nodiscard]] QString systemFontFamily(const QString& fontFile);

// Draws texts in their plane: the text's own axes, projected into view
// coordinates, give a plane map from the font's pixels to the screen.
class TextPainter {
public:
    // Where the text's own x and y axes and its origin land in view
    // coordinates (x right, y up, in drawing units).
    struct Placement {
        QPointF origin;
        QPointF xAxis;
        QPointF yAxis;
    };

    // Draws the text with the current pen; nothing when it would be smaller
    // than a pixel or is seen edge-on.
    void draw(QPainter& painter, const cad::TextItem& text, const Placement& placement,
              const QTransform& viewToScreen);

private:
    const QFont& fontFor(const QString& fontFile);

    QString mLastFile;
    QFont mLastFont;
    bool mHaveFont = false;
};

}  // namespace cadhost
