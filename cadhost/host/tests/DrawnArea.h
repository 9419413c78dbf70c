#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace cadhost {

// The smallest rectangle holding every pixel that differs from the corner's.
inline QRect drawnArea(const QImage& image) {
    const QColor background = image.pixelColor(0, 0);
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

}  // namespace cadhost
