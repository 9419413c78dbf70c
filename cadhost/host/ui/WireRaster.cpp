/*
 * Keeps one RGB32 image per frame and writes wire edges and dots straight into its pixels. begin()
 * comes first each frame: it reallocates only on a change of size, fills with the background and
 * returns the image, which the caller paints fills on and later draws. lines() clips each segment
 * to the image and walks it pixel by pixel; dots() sets single pixels after a bounds check.
 */
#include "WireRaster.h"

#include <QColor>
#include <cmath>
#include <cstdlib>

namespace cadhost {

QImage& WireRaster::begin(QSize size, QColor background) {
    if (mImage.size() != size) {
        mImage = QImage(size, QImage::Format_RGB32);
    }
    mImage.fill(background);
    return mImage;
}

void WireRaster::lines(std::span<const QLineF> lines, QRgb colour) {
    if (lines.empty() || mImage.isNull()) {
        return;
    }
    QRgb* bits = reinterpret_cast<QRgb*>(mImage.bits());
    // stride is the row length in pixels, which can exceed the width.
    const qsizetype stride = mImage.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    for (const QLineF& l : lines) {
        line(bits, stride, l.x1(), l.y1(), l.x2(), l.y2(), colour);
    }
}

void WireRaster::dots(std::span<const QPointF> dots, QRgb colour) {
    const int w = mImage.width();
    const int h = mImage.height();
    for (const QPointF& p : dots) {
        // Rounded to the nearest pixel; points outside the image are dropped.
        const double x = std::round(p.x());
        const double y = std::round(p.y());
        if (x >= 0 && y >= 0 && x < w && y < h) {
            reinterpret_cast<QRgb*>(mImage.scanLine(static_cast<int>(y)))[static_cast<int>(x)] =
                colour;
        }
    }
}

void WireRaster::line(QRgb* bits, qsizetype stride, double x0, double y0, double x1, double y1,
                      QRgb colour) const {
    // Cut the line to the image (Liang-Barsky), so that far-off points cost nothing.
    const double w = mImage.width() - 1;
    const double h = mImage.height() - 1;
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    // Each p and q pair tests one image edge, left, right, top, bottom, with t0 where the line
    // enters and t1 where it leaves; from x -10 to 10 on an 11-pixel width, the left edge gives t0
    // = 0.5, so drawing starts at x 0.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0, w - x0, y0, h - y0};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: lying wholly outside it, the line is dropped.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return;
            }
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
        if (t0 > t1) {
            return;
        }
    }
    // Inside the image now: non-negative, so adding a half and cutting rounds.
    auto round = [](double v) { return static_cast<int>(v + 0.5); };
    int ax = round(x0 + t0 * dx);
    int ay = round(y0 + t0 * dy);
    const int bx = round(x0 + t1 * dx);
    const int by = round(y0 + t1 * dy);
    // Bresenham's walk over whole pixels.
    const int sx = ax < bx ? 1 : -1;
    const int sy = ay < by ? 1 : -1;
    const int ddx = std::abs(bx - ax);
    // ddy is negative so one error term tracks both axes; each step moves in x, y or both, and the
    // walk ends exactly on the end pixel.
    const int ddy = -std::abs(by - ay);
    int error = ddx + ddy;
    for (;;) {
        bits[ay * stride + ax] = colour;
        if (ax == bx && ay == by) {
            return;
        }
        const int e2 = 2 * error;
        if (e2 >= ddy) {
            error += ddy;
            ax += sx;
        }
        if (e2 <= ddx) {
            error += ddx;
            ay += sy;
        }
    }
}

}  // namespace cadhost
