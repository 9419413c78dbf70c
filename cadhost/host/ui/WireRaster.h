#pragma once

#include <QImage>
#include <QLineF>
#include <QPointF>
#include <span>

namespace cadhost {

// Draws one-pixel lines straight into an image: a large wireframe has so many
// short edges that the painter's set-up for each costs more than its pixels.
class WireRaster {
public:
    // Starts a frame of the given size in device pixels, filled with background.
    QImage& begin(QSize size, QColor background);
    [[nodiscard]] QImage& image() { return mImage; }
    // Lines and dots in device pixels; whatever lies outside the image is cut off.
    void lines(std::span<const QLineF> lines, QRgb colour);
    void dots(std::span<const QPointF> dots, QRgb colour);

private:
    // bits and stride: the image's pixels, fetched once per batch (each fetch
    // checks whether the image is shared).
    void line(QRgb* bits, qsizetype stride, double x0, double y0, double x1, double y1,
              QRgb colour) const;

    QImage mImage;
};

}  // namespace cadhost
