#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Picture.h"
#include "TextPainter.h"
#include "ViewCamera.h"
#include "WireRaster.h"

namespace cadhost {

// What a drawing view shows: each model-space entity's picture in its colour,
// with the picture's edges projected once per view direction, so that panning
// and zooming only scale and move what is already projected.
class ViewScene {
public:
    struct Shape {
        QString handle;
        int color = 7;     // the colour it shows in (by layer resolved)
        int ownColor = 0;  // its own colour group, 256 for by layer
        std::shared_ptr<const cad::Picture> picture;
        // World box of each piece of the picture (what the entity draws itself,
        // or each entity a block reference holds), texts roughly.
        std::vector<cad::Box> boxes;
    };

    // What zoom to extents fits, in view x and y; empty when there is nothing
    // to show. leftOut counts the pieces left out as lying far off.
    struct Fit {
        cad::Box box;
        int leftOut = 0;
    };

    // Reads model space anew. The host changes colours, data and erases, but
    // never geometry, so the pictures of entities already read are kept.
    void load(const cad::Drawing& drawing);
    [[nodiscard]] const std::vector<Shape>& shapes() const { return mShapes; }

    void setBackground(QColor colour) { mBackground = colour; }
    [[nodiscard]] QColor background() const { return mBackground; }
    // The entity shown emphasised on top of the rest: drawn thicker, with a
    // halo that sets it off from its neighbours and the background.
    void setEmphasised(std::vector<QString> handles) { mEmphasised = std::move(handles); }

    // Paints the scene into a widget of the camera's viewport.
    void paint(QPainter& painter, const ViewCamera& camera, QSizeF viewport);

    // What zoom to extents fits: every piece of every entity, those in block
    // references one by one, but for those lying far off (ZoomExtents.h).
    [[nodiscard]] Fit extentsInView(const ViewCamera& camera);
    // Everything, far off or not.
    [[nodiscard]] cad::Box allInView(const ViewCamera& camera);
    // The entity whose edges pass nearest to the widget point, within reach pixels.
    [[nodiscard]] QString pick(QPointF point, const ViewCamera& camera, double reach);

    // The colour an index shows in on this scene's background.
    [[nodiscard]] QColor colorOf(int index) const;

private:
    // One piece of a shape's picture as projected.
    struct PieceView {
        std::uint32_t firstLine = 0;
        std::uint32_t lineEnd = 0;
        std::uint32_t firstText = 0;
        std::uint32_t textEnd = 0;
        std::uint32_t firstFill = 0;
        std::uint32_t fillEnd = 0;
        int color = 7;
        QRectF bounds;  // view x/y, y up
        bool valid = false;
    };
    struct FillItem {
        const cad::FillRegion* region = nullptr;
        std::uint32_t shapeLine = 0;  // the first line of its shape
        std::uint32_t lineEnd = 0;    // the lines laid out up to it
    };
    // The pictures laid out end to end once they are read (layOut), and their
    // projection along one view direction (project).
    struct Projection {
        bool laidOut = false;
        std::vector<cad::Vec3> world;          // every point of every line
        std::vector<std::uint32_t> lineStart;  // one per line, and the end
        std::vector<const cad::TextItem*> textItems;
        std::vector<FillItem> fillItems;
        std::vector<std::uint32_t> firstPiece;  // per shape, and the end

        std::pair<double, double> direction{};
        bool ready = false;
        std::vector<QPointF> points;  // world projected to view x and y
        std::vector<TextPainter::Placement> texts;
        std::vector<QPainterPath> fills;
        std::vector<PieceView> pieces;  // laid out once, bounds per direction
    };

    void layOut();
    void project(const ViewCamera& camera);
    template <typename Map>
    void appendEdges(const PieceView& view, std::size_t color, Map map);
    void paintShape(QPainter& painter, std::size_t index, const QTransform& toScreen,
                    const QPen& pen);
    [[nodiscard]] bool emphasised(const QString& handle) const;

    std::vector<Shape> mShapes;
    Projection mProjection;
    QColor mBackground{33, 40, 48};
    std::vector<QString> mEmphasised;
    TextPainter mTexts;
    WireRaster mRaster;
    // Scratch per colour index, kept between frames to spare allocations.
    std::vector<std::vector<QLineF>> mBatches;
    std::vector<std::vector<QPointF>> mDots;
};

}  // namespace cadhost
