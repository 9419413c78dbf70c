/*
 * Turns a drawing's entities into a projected wireframe and paints, fits and picks it. load()
 * builds a Shape per entity with its picture and per-piece world boxes; layOut() copies every
 * picture end to end into flat arrays of points, line starts, texts and fills; project() maps
 * those to view x and y once per camera direction. paint(), extentsInView(), allInView() and
 * pick() all call project() first, so they share the cached projection, which is redone only after
 * a load or a change of turn or tilt. Ordinary edges are rounded to pixels, batched per colour
 * index and written straight into an image, while fills, texts and emphasised shapes go through
 * QPainter.
 */
#include "ViewScene.h"

#include <QPen>
#include <algorithm>
#include <cmath>

#include "AciPalette.h"
#include "Drawing.h"
#include "ZoomExtents.h"

namespace cadhost {

namespace {

// The distance from p to the nearest point of segment ab: t is where p falls along ab, clamped so
// the nearest point stays between a and b, and a zero-length segment measures to a. For a=(0,0),
// b=(10,0), p=(15,3), t is 1.5, clamped to 1, leaving (5,3) and a distance of about 5.83.
double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    double t = length2 > 0 ? QPointF::dotProduct(p - a, ab) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + ab * t);
    return std::hypot(d.x(), d.y());
}

// The corners of a rectangle about the text, its width taken from an average
// character advance (the font's own widths are the painter's business).
void addTextCorners(cad::Box& box, const cad::TextItem& t) {
    // Starts at one so that a text whose lines are all empty still gets one character's width.
    qsizetype longest = 1;
    for (const QString& line : t.lines) {
        longest = std::max(longest, line.size());
    }
    // With height 2.5, width factor 1 and a longest line of 4 characters, the width is 0.7*2.5*4 =
    // 7.
    const double width = t.fitWidth > 0.0
                             ? t.fitWidth
                             : 0.7 * t.height * t.widthFactor * static_cast<double>(longest);
    const double spacing = t.lineSpacing > 0.0 ? t.lineSpacing : t.height * 5.0 / 3.0;
    // Three lines at the default spacing of 2.5*5/3, about 4.17, give 2.5 + 2*4.17, about 10.83;
    // later lines run downwards from the first.
    const double height = t.height + static_cast<double>(t.lines.size() - 1) * spacing;
    // Left and any other horizontal alignment keep the anchor at the left edge.
    double x0 = 0.0;
    if (t.horizontal == cad::TextItem::Horizontal::Centre) {
        x0 = -width / 2.0;
    } else if (t.horizontal == cad::TextItem::Horizontal::Right) {
        x0 = -width;
    }
    double top = t.height;  // above the anchor
    // top is the rectangle's upper edge measured from the anchor and the rectangle spans top -
    // height to top, so Top hangs it wholly below the anchor and Bottom sets it wholly above.
    switch (t.vertical) {
        case cad::TextItem::Vertical::Baseline:
            break;
        case cad::TextItem::Vertical::Top:
            top = 0.0;
            break;
        case cad::TextItem::Vertical::Middle:
            top = height / 2.0;
            break;
        case cad::TextItem::Vertical::Bottom:
            top = height;
            break;
    }
    // The corners go through the text's frame, so the text's rotation and plane carry into the
    // world box.
    for (double x : {x0, x0 + width}) {
        for (double y : {top - height, top}) {
            box.add(t.frame.origin + t.frame.x * x + t.frame.y * y);
        }
    }
}

// The world box of each piece of the picture.
std::vector<cad::Box> pieceBoxes(const cad::Picture& picture) {
    // One box per piece in piece order, so boxes[k] belongs to pieces[k]; a piece with no points
    // and no texts keeps an empty box.
    std::vector<cad::Box> boxes;
    boxes.reserve(picture.pieces.size());
    // The cursors run on across pieces: lineEnd and textEnd are ends into the picture's whole
    // arrays, clamped to their sizes, so each line and text falls into one piece only.
    std::size_t line = 0;
    std::size_t text = 0;
    for (const cad::PicturePiece& piece : picture.pieces) {
        cad::Box box;
        for (; line < std::min(piece.lineEnd, picture.lines.size()); ++line) {
            for (const cad::Vec3& p : picture.lines[line]) {
                box.add(p);
            }
        }
        for (; text < std::min(piece.textEnd, picture.texts.size()); ++text) {
            addTextCorners(box, picture.texts[text]);
        }
        boxes.push_back(box);
    }
    return boxes;
}

}  // namespace

void ViewScene::load(const cad::Drawing& drawing) {
    // The colours inside a block reference follow the reference's own colour,
    // so a picture is kept only while that stays.
    std::unordered_map<QString, Shape> known;
    // Old shapes move into a map by handle; where mShapes held a handle twice, emplace keeps the
    // first.
    known.reserve(mShapes.size());
    for (Shape& shape : mShapes) {
        known.emplace(shape.handle, std::move(shape));
    }
    std::vector<Shape> shapes;
    shapes.reserve(static_cast<std::size_t>(drawing.count()));
    for (int i = 0; i < drawing.count(); ++i) {
        const cad::Entity* entity = drawing.entityAt(i);
        Shape shape{entity->handle(), entity->displayColor(), entity->color(), nullptr, {}};
        // Reuse needs the handle known, a picture still held, and both the shown and the own
        // colour unchanged; a handle met twice in the drawing finds its picture already moved away
        // and builds a new one.
        if (const auto it = known.find(shape.handle); it != known.end() && it->second.picture &&
                                                      it->second.ownColor == shape.ownColor &&
                                                      it->second.color == shape.color) {
            shape.picture = std::move(it->second.picture);
            shape.boxes = std::move(it->second.boxes);
        } else {
            // Held by shared_ptr because layOut() keeps raw pointers to this picture's texts and
            // fills, which stay good while mShapes holds it.
            shape.picture = std::make_shared<const cad::Picture>(entity->picture());
            shape.boxes = pieceBoxes(*shape.picture);
        }
        shapes.push_back(std::move(shape));
    }
    mShapes = std::move(shapes);
    // The flat arrays point into the old pictures and follow the old shape order, so both stages
    // must run again before the next use.
    mProjection.laidOut = false;
    mProjection.ready = false;
}

QColor ViewScene::colorOf(int index) const {
    // White and black (7) is whichever of the two shows on the background.
    if (index < 1 || index > 255 || index == 7) {
        // Indices outside 1 to 255 get the same contrast colour as 7: white on a background darker
        // than mid lightness, black otherwise.
        return mBackground.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
    }
    return aciColor(index);
}

bool ViewScene::emphasised(const QString& handle) const {
    // A linear search over the handles; paint() skips it altogether when nothing is emphasised.
    return std::find(mEmphasised.begin(), mEmphasised.end(), handle) != mEmphasised.end();
}

void ViewScene::layOut() {
    Projection& p = mProjection;
    p.world.clear();
    p.lineStart.clear();
    p.textItems.clear();
    p.fillItems.clear();
    p.pieces.clear();
    p.firstPiece.clear();
    // firstPiece[s] is the first piece of shape s; with the end pushed after the loop, the pieces
    // of shape s run up to firstPiece[s + 1].
    for (const Shape& shape : mShapes) {
        p.firstPiece.push_back(static_cast<std::uint32_t>(p.pieces.size()));
        const cad::Picture& picture = *shape.picture;
        // The index of the shape's first line; a fill's loop indices count from here.
        const auto shapeLine = static_cast<std::uint32_t>(p.lineStart.size());
        std::size_t line = 0;
        std::size_t text = 0;
        std::size_t fill = 0;
        for (const cad::PicturePiece& piece : picture.pieces) {
            PieceView view;
            view.color = piece.color;
            view.firstLine = static_cast<std::uint32_t>(p.lineStart.size());
            for (; line < std::min(piece.lineEnd, picture.lines.size()); ++line) {
                // lineStart[n] is where line n's points begin in world; the end pushed after the
                // loop lets every line n, the last included, end at lineStart[n + 1].
                p.lineStart.push_back(static_cast<std::uint32_t>(p.world.size()));
                p.world.insert(p.world.end(), picture.lines[line].begin(),
                               picture.lines[line].end());
            }
            view.lineEnd = static_cast<std::uint32_t>(p.lineStart.size());
            view.firstText = static_cast<std::uint32_t>(p.textItems.size());
            for (; text < std::min(piece.textEnd, picture.texts.size()); ++text) {
                // Raw pointers into the picture, kept alive by the Shape's shared_ptr.
                p.textItems.push_back(&picture.texts[text]);
            }
            view.textEnd = static_cast<std::uint32_t>(p.textItems.size());
            view.firstFill = static_cast<std::uint32_t>(p.fillItems.size());
            // lineEnd caps a fill at the lines laid out so far, so its loops can use lines of this
            // piece or of earlier pieces of the same shape but never run past them.
            for (; fill < std::min(piece.fillEnd, picture.fills.size()); ++fill) {
                // A fill's loops are lines of its shape laid out before it.
                p.fillItems.push_back({&picture.fills[fill], shapeLine,
                                       static_cast<std::uint32_t>(p.lineStart.size())});
            }
            view.fillEnd = static_cast<std::uint32_t>(p.fillItems.size());
            p.pieces.push_back(view);
        }
    }
    p.firstPiece.push_back(static_cast<std::uint32_t>(p.pieces.size()));
    p.lineStart.push_back(static_cast<std::uint32_t>(p.world.size()));
    p.laidOut = true;
}

// Skips all work when already projected for the same turn and tilt; direction() leaves out scale
// and centre, so pans and zooms reuse the points.
void ViewScene::project(const ViewCamera& camera) {
    Projection& p = mProjection;
    if (!p.laidOut) {
        layOut();
        // A fresh layout makes any earlier projection stale.
        p.ready = false;
    }
    if (p.ready && p.direction == camera.direction()) {
        return;
    }
    p.direction = camera.direction();
    // The view's x and y axes in world coordinates, worked out once.
    const cad::Vec3 o = camera.toView({0, 0, 0});
    const cad::Vec3 ex = camera.toView({1, 0, 0}) - o;
    const cad::Vec3 ey = camera.toView({0, 1, 0}) - o;
    const cad::Vec3 ez = camera.toView({0, 0, 1}) - o;
    // flat is the linear part of toView: subtracting the view of the origin removes any constant
    // offset toView adds, so the points hold still while the centre moves and only viewToScreen()
    // changes.
    auto flat = [&](const cad::Vec3& w) {
        return QPointF(ex.x * w.x + ey.x * w.y + ez.x * w.z, ex.y * w.x + ey.y * w.y + ez.y * w.z);
    };
    // Every point in one pass over one array: orbiting does this each frame.
    p.points.resize(p.world.size());
    for (std::size_t i = 0; i < p.world.size(); ++i) {
        p.points[i] = flat(p.world[i]);
    }
    p.texts.resize(p.textItems.size());
    for (std::size_t t = 0; t < p.textItems.size(); ++t) {
        const cad::TextFrame& frame = p.textItems[t]->frame;
        const QPointF origin = flat(frame.origin);
        // A text's placement is its projected origin plus its projected frame axes relative to
        // that origin, which carry its rotation and foreshortening.
        p.texts[t] = {origin, flat(frame.origin + frame.x) - origin,
                      flat(frame.origin + frame.y) - origin};
    }
    // Rebuilt from scratch each time, one path per fill item, so fills[f] matches fillItems[f].
    p.fills.clear();
    for (const FillItem& item : p.fillItems) {
        const cad::FillRegion& region = *item.region;
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (std::size_t l = 0; l < region.loopStarts.size(); ++l) {
            const std::size_t end =
                l + 1 < region.loopStarts.size() ? region.loopStarts[l + 1] : region.end;
            QPolygonF ring;
            // The loop's lines are chained into one ring; the lineEnd cap stops an index that runs
            // too far from reaching later lines.
            for (std::size_t k = item.shapeLine + region.loopStarts[l];
                 k < item.shapeLine + end && k < item.lineEnd; ++k) {
                for (std::uint32_t q = p.lineStart[k]; q < p.lineStart[k + 1]; ++q) {
                    ring << p.points[q];
                }
            }
            // A ring of under three points encloses nothing and is dropped; under the odd-even
            // rule a ring inside another cuts a hole.
            if (ring.size() > 2) {
                path.addPolygon(ring);
                path.closeSubpath();
            }
        }
        p.fills.push_back(std::move(path));
    }
    for (PieceView& view : p.pieces) {
        // Bounds come from the points of the piece's lines and the projected corners of each
        // text's box, with fills adding nothing; a piece with neither leaves x0 at HUGE_VAL and so
        // becomes invalid.
        double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        auto grow = [&](QPointF q) {
            x0 = std::min(x0, q.x());
            y0 = std::min(y0, q.y());
            x1 = std::max(x1, q.x());
            y1 = std::max(y1, q.y());
        };
        for (std::uint32_t q = p.lineStart[view.firstLine]; q < p.lineStart[view.lineEnd]; ++q) {
            grow(p.points[q]);
        }
        for (std::uint32_t t = view.firstText; t < view.textEnd; ++t) {
            cad::Box corners;
            addTextCorners(corners, *p.textItems[t]);
            // The three bits of c choose min or max on x, y and z; the world box about the text's
            // corners is projected whole, so text bounds are loose.
            for (int c = 0; c < 8; ++c) {
                grow(flat({c & 1 ? corners.max.x : corners.min.x,
                           c & 2 ? corners.max.y : corners.min.y,
                           c & 4 ? corners.max.z : corners.min.z}));
            }
        }
        view.valid = x0 <= x1;
        view.bounds = view.valid ? QRectF(QPointF(x0, y0), QPointF(x1, y1)) : QRectF();
    }
    p.ready = true;
}

void ViewScene::paint(QPainter& painter, const ViewCamera& camera, QSizeF viewport) {
    project(camera);
    const Projection& p = mProjection;
    const QTransform toScreen = camera.viewToScreen();
    const double scale = toScreen.m11();
    const double dx = toScreen.dx();
    const double dy = toScreen.dy();
    // map is toScreen written out for a single point: m11 taken as the scale on both axes, y
    // negated because view y points up, then the shift.
    auto map = [&](QPointF q) { return QPointF(q.x() * scale + dx, -q.y() * scale + dy); };
    // What the widget shows, in view coordinates, a little widened for thick pens.
    const QRectF seen = toScreen.inverted()
                            .mapRect(QRectF(QPointF(0, 0), viewport).adjusted(-8, -8, 8, 8))
                            .normalized();

    // Sized to every colour index; each list is emptied after it is drawn, so every frame starts
    // with empty batches.
    mBatches.resize(256);
    mDots.resize(256);
    std::vector<std::uint32_t> withFills;
    std::vector<std::uint32_t> withTexts;
    std::vector<std::size_t> onTop;
    for (std::size_t s = 0; s < mShapes.size(); ++s) {
        // Emphasised shapes are set aside and drawn last, over everything else.
        if (!mEmphasised.empty() && emphasised(mShapes[s].handle)) {
            onTop.push_back(s);
            continue;
        }
        for (std::uint32_t k = p.firstPiece[s]; k < p.firstPiece[s + 1]; ++k) {
            const PieceView& view = p.pieces[k];
            // Lines have bounds of no width or height, which QRectF would not
            // count as meeting anything.
            if (!view.valid || view.bounds.left() > seen.right() ||
                view.bounds.right() < seen.left() || view.bounds.top() > seen.bottom() ||
                view.bounds.bottom() < seen.top()) {
                continue;
            }
            // Clamped to 0..255 so every colour index has a batch.
            const auto color = static_cast<std::size_t>(std::clamp(view.color, 0, 255));
            // Pieces with fills or texts are noted for the later passes even when they end up as a
            // dot below.
            if (view.fillEnd > view.firstFill) {
                withFills.push_back(k);
            }
            if (view.textEnd > view.firstText) {
                withTexts.push_back(k);
            }
            // Under a pixel, an entity is a dot.
            if (view.bounds.width() * scale < 1.0 && view.bounds.height() * scale < 1.0) {
                // Only a piece with lines leaves a dot; a text or fill alone leaves none here.
                if (view.lineEnd > view.firstLine) {
                    mDots[color].push_back(map(view.bounds.center()));
                }
                continue;
            }
            appendEdges(view, color, map);
        }
    }

    // Fills go under the edges; the edges, thin and many, are set straight
    // into the frame's pixels.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The frame is in device pixels and filled with the background; map gives logical pixels, so
    // lines and dots are multiplied by ratio below.
    QImage& frame = mRaster.begin((viewport * ratio).toSize(), mBackground);
    if (!withFills.empty()) {
        QPainter under(&frame);
        under.setRenderHint(QPainter::Antialiasing, true);
        under.setPen(Qt::NoPen);
        // View coordinates to logical pixels by toScreen, then scaled by ratio to the frame's
        // device pixels.
        under.setTransform(toScreen * QTransform::fromScale(ratio, ratio));
        for (std::uint32_t k : withFills) {
            const PieceView& view = p.pieces[k];
            under.setBrush(colorOf(view.color));
            for (std::uint32_t f = view.firstFill; f < view.fillEnd; ++f) {
                under.drawPath(p.fills[f]);
            }
        }
    }
    // Colours are written in index order, so where batches cross, the higher index covers the
    // lower.
    for (std::size_t c = 0; c < mBatches.size(); ++c) {
        if (mBatches[c].empty() && mDots[c].empty()) {
            continue;
        }
        if (ratio != 1.0) {
            // Scaled in place; the batches are cleared right after, so no edge is scaled twice.
            for (QLineF& l : mBatches[c]) {
                l = QLineF(l.p1() * ratio, l.p2() * ratio);
            }
            for (QPointF& d : mDots[c]) {
                d *= ratio;
            }
        }
        const QRgb colour = colorOf(static_cast<int>(c)).rgb();
        mRaster.lines(mBatches[c], colour);
        mRaster.dots(mDots[c], colour);
        mBatches[c].clear();
        mDots[c].clear();
    }
    // The device-pixel frame is drawn back into the logical viewport rectangle.
    painter.drawImage(QRectF(QPointF(0, 0), viewport), frame);

    // Texts go over the frame through QPainter; these hints stay set for the emphasised shapes
    // too.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (std::uint32_t k : withTexts) {
        const PieceView& view = p.pieces[k];
        painter.setPen(colorOf(view.color));
        for (std::uint32_t t = view.firstText; t < view.textEnd; ++t) {
            mTexts.draw(painter, *p.textItems[t], p.texts[t], toScreen);
        }
    }

    // The emphasised entity: a wide halo in the colour furthest from the
    // background, then the entity thick in its own colour, then a thin core
    // line of the halo colour so that it differs from any neighbour of its colour.
    const bool dark = mBackground.lightnessF() < 0.5;
    // Semi-transparent white on a dark background, black on a light one, by the same lightness
    // test as colorOf().
    const QColor halo = dark ? QColor(255, 255, 255, 150) : QColor(0, 0, 0, 140);
    for (std::size_t s : onTop) {
        // Cosmetic pens keep their widths in pixels although paintShape() draws under the toScreen
        // transform; the 9-pixel halo shows 2.5 pixels either side of the 4-pixel line.
        QPen wide(halo, 9.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        wide.setCosmetic(true);
        paintShape(painter, s, toScreen, wide);
        QPen thick(colorOf(mShapes[s].color), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        thick.setCosmetic(true);
        paintShape(painter, s, toScreen, thick);
    }
}

// A shape's edges in whole pixels: a polyline skips points that fall in the
// pixel of the point before, an edge that stays inside one pixel is left out,
// and a small shape drops edges that land on pixels another of its edges took
// (a panel seen from above shows each side two or three times). A shape that
// leaves nothing is a dot.
template <typename Map>
void ViewScene::appendEdges(const PieceView& view, std::size_t color, Map map) {
    // Up to this many edges of the piece, a two-point line is checked against the edges already
    // taken, so the scan stays at 32 comparisons or fewer.
    constexpr std::size_t kDeduplicateUpTo = 32;
    const Projection& p = mProjection;
    std::vector<QLineF>& batch = mBatches[color];
    // This piece's edges start here in the colour's batch.
    const std::size_t first = batch.size();
    // Whole pixels by a cheap rounding; far-off points stay far off.
    auto whole = [](double v) {
        // Rounds half away from zero: 2.5 gives 3, -2.5 gives -3, -2.4 gives -2; a value of a
        // billion or more is left as it is rather than cast to long long.
        return std::fabs(v) < 1e9
                   ? static_cast<double>(static_cast<long long>(v + (v < 0 ? -0.5 : 0.5)))
                   : v;
    };
    auto pixel = [&](QPointF q) { return QPointF(whole(q.x()), whole(q.y())); };
    for (std::uint32_t l = view.firstLine; l < view.lineEnd; ++l) {
        const std::uint32_t from = p.lineStart[l];
        const std::uint32_t to = p.lineStart[l + 1];
        // A line with no points adds nothing.
        if (to == from) {
            continue;
        }
        QPointF a = pixel(map(p.points[from]));
        for (std::uint32_t k = from + 1; k < to; ++k) {
            const QPointF b = pixel(map(p.points[k]));
            // Whole pixels compare exactly; QPointF's own == is fuzzy, and slow.
            if (b.x() == a.x() && b.y() == a.y()) {
                // a stays at the last point kept, so points creeping along inside one pixel are
                // skipped until one leaves it.
                continue;
            }
            // Endpoints are ordered by x, then y, so an edge walked either way compares equal.
            const QLineF edge =
                a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()) ? QLineF(a, b) : QLineF(b, a);
            // Only lines of exactly two points are checked, and only while fewer than 32 of this
            // piece's edges are in the batch.
            const bool small = batch.size() - first < kDeduplicateUpTo && to - from == 2;
            if (!small || std::none_of(batch.begin() + static_cast<std::ptrdiff_t>(first),
                                       batch.end(), [&](const QLineF& e) {
                                           return e.x1() == edge.x1() && e.y1() == edge.y1() &&
                                                  e.x2() == edge.x2() && e.y2() == edge.y2();
                                       })) {
                batch.push_back(edge);
            }
            a = b;
        }
    }
    // No edge at all came out: every line stayed within one pixel or had no points.
    if (batch.size() == first) {
        mDots[color].push_back(map(view.bounds.center()));
    }
}

void ViewScene::paintShape(QPainter& painter, std::size_t index, const QTransform& toScreen,
                           const QPen& pen) {
    const Projection& p = mProjection;
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (std::uint32_t k = p.firstPiece[index]; k < p.firstPiece[index + 1]; ++k) {
        const PieceView& view = p.pieces[k];
        // Lines and fills are drawn in view coordinates under toScreen; a line of one point
        // becomes a point.
        painter.setTransform(toScreen);
        for (std::uint32_t l = view.firstLine; l < view.lineEnd; ++l) {
            const std::uint32_t from = p.lineStart[l];
            const std::uint32_t to = p.lineStart[l + 1];
            if (to - from == 1) {
                painter.drawPoint(p.points[from]);
            } else if (to > from) {
                painter.drawPolyline(p.points.data() + from, static_cast<int>(to - from));
            }
        }
        for (std::uint32_t f = view.firstFill; f < view.fillEnd; ++f) {
            // Fills take the pen's colour, so the halo pass also fills the shape's fills in the
            // halo colour.
            painter.fillPath(p.fills[f], pen.color());
        }
        // The text painter places texts from toScreen itself, so the transform is cleared first;
        // it stays cleared on return.
        painter.resetTransform();
        for (std::uint32_t t = view.firstText; t < view.textEnd; ++t) {
            mTexts.draw(painter, *p.textItems[t], p.texts[t], toScreen);
        }
    }
}

ViewScene::Fit ViewScene::extentsInView(const ViewCamera& camera) {
    project(camera);
    const Projection& p = mProjection;
    // Per-piece world boxes lined up with pieces: piece k of shape s takes own[k - firstPiece[s]],
    // and a piece past the end of own keeps an empty box.
    std::vector<cad::Box> boxes(p.pieces.size());
    for (std::size_t s = 0; s < mShapes.size(); ++s) {
        const std::vector<cad::Box>& own = mShapes[s].boxes;
        for (std::uint32_t k = p.firstPiece[s]; k < p.firstPiece[s + 1]; ++k) {
            if (k - p.firstPiece[s] < own.size()) {
                boxes[k] = own[k - p.firstPiece[s]];
            }
        }
    }
    // keptForExtents() judges the world boxes, while the fit is built from the pieces' view
    // bounds, at z 0.
    const std::vector<bool> kept = keptForExtents(boxes);
    Fit fit;
    for (std::size_t k = 0; k < p.pieces.size(); ++k) {
        const PieceView& view = p.pieces[k];
        // Invalid pieces are neither fitted nor counted as left out.
        if (!view.valid) {
            continue;
        }
        if (kept[k]) {
            fit.box.add(cad::Vec3{view.bounds.left(), view.bounds.top(), 0.0});
            fit.box.add(cad::Vec3{view.bounds.right(), view.bounds.bottom(), 0.0});
        } else {
            ++fit.leftOut;
        }
    }
    return fit;
}

cad::Box ViewScene::allInView(const ViewCamera& camera) {
    project(camera);
    // The union of every valid piece's view bounds, nothing left out.
    cad::Box box;
    for (const PieceView& view : mProjection.pieces) {
        if (view.valid) {
            box.add(cad::Vec3{view.bounds.left(), view.bounds.top(), 0.0});
            box.add(cad::Vec3{view.bounds.right(), view.bounds.bottom(), 0.0});
        }
    }
    return box;
}

QString ViewScene::pick(QPointF point, const ViewCamera& camera, double reach) {
    project(camera);
    const Projection& p = mProjection;
    const QTransform toScreen = camera.viewToScreen();
    const double scale = toScreen.m11();
    // The widget point in view coordinates, and reach as a view distance for testing piece bounds.
    const QPointF at = toScreen.inverted().map(point);
    const double slack = reach / scale;
    // Starting at reach makes reach the limit; with strict comparisons, among equal distances the
    // one met first in shape order wins.
    double best = reach;
    QString found;
    for (std::size_t s = 0; s < mShapes.size(); ++s) {
        for (std::uint32_t k = p.firstPiece[s]; k < p.firstPiece[s + 1]; ++k) {
            const PieceView& view = p.pieces[k];
            if (!view.valid || !view.bounds.adjusted(-slack, -slack, slack, slack).contains(at)) {
                continue;
            }
            // A piece of texts alone scores half the reach: with reach 6 it scores 3, so it beats
            // edges 3 pixels or more away and loses to nearer ones.
            if (view.lineEnd == view.firstLine) {
                // A text alone is picked anywhere on it.
                if (reach / 2 < best) {
                    best = reach / 2;
                    found = mShapes[s].handle;
                }
                continue;
            }
            for (std::uint32_t l = view.firstLine; l < view.lineEnd; ++l) {
                const std::uint32_t from = p.lineStart[l];
                const std::uint32_t to = p.lineStart[l + 1];
                for (std::uint32_t k2 = from; k2 < to; ++k2) {
                    const QPointF a = p.points[k2];
                    // The last point pairs with itself, so a one-point line is measured as a
                    // point.
                    const QPointF b = k2 + 1 < to ? p.points[k2 + 1] : a;
                    const double d = distanceToSegment(at, a, b) * scale;
                    if (d < best) {
                        best = d;
                        found = mShapes[s].handle;
                    }
                }
            }
        }
    }
    return found;
}

}  // namespace cadhost
