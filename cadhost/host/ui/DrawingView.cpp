#include "DrawingView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <unordered_map>

#include "BlockLeaves.h"

namespace cadhost {

namespace {

QString formatPoint(cad::Vec3 p) {
    return QStringLiteral("(%1, %2, %3)")
        .arg(QString::number(p.x, 'g', 10), QString::number(p.y, 'g', 10),
             QString::number(p.z, 'g', 10));
}

}  // namespace

DrawingView::DrawingView(Document& document, QWidget* parent)
    : QWidget(parent), mDocument(&document) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setMinimumSize(200, 150);
    setAutoFillBackground(false);
    connect(&document, &Document::changed, this, &DrawingView::scheduleRebuild);
    connect(&document, &Document::regenerated, this, &DrawingView::scheduleRebuild);
    connect(&document, &Document::highlightedInstanceChanged, this, [this] {
        updateInstance();
        update();
    });
    rebuild();
}

void DrawingView::scheduleRebuild() {
    // Many edits in a row (a script colouring entity after entity) cost one pass.
    if (!mRebuildPending) {
        mRebuildPending = true;
        QTimer::singleShot(0, this, [this] {
            mRebuildPending = false;
            rebuild();
            update();
        });
    }
}

void DrawingView::rebuild() {
    if (!mDocument) {
        mScene = ViewScene();
        return;
    }
    // A part turns red when a client points at it: remember the last one.
    std::unordered_map<QString, int> before;
    for (const ViewScene::Shape& shape : mScene.shapes()) {
        before.emplace(shape.handle, shape.ownColor);
    }
    mScene.load(mDocument->drawing());
    bool selectionAlive = false;
    bool highlightAlive = false;
    for (const ViewScene::Shape& shape : mScene.shapes()) {
        const auto it = before.find(shape.handle);
        if (shape.ownColor == 1 && it != before.end() && it->second != 1) {
            mHighlighted = shape.handle;
        }
        selectionAlive = selectionAlive || shape.handle == mSelected;
        highlightAlive = highlightAlive || (shape.handle == mHighlighted && shape.ownColor == 1);
    }
    if (!highlightAlive) {
        mHighlighted.clear();
    }
    if (!selectionAlive && !mSelected.isEmpty()) {
        mSelected.clear();
        emit statusChanged(QString());
    }
    updateEmphasis();
    updateInstance();
}

void DrawingView::updateInstance() {
    mInstance = {};
    if (!mDocument || mDocument->highlightedInstance().isEmpty()) {
        return;
    }
    const cad::Drawing& drawing = mDocument->drawing();
    if (const auto leaf = cad::blockLeaf(drawing, mDocument->highlightedInstance(), nullptr)) {
        mInstance = cad::leafPicture(drawing, *leaf);
    }
}

void DrawingView::paintInstance(QPainter& painter) const {
    // As the emphasised entity, in red: a wide halo, then the edges thick.
    const bool dark = mScene.background().lightnessF() < 0.5;
    const QColor halo = dark ? QColor(255, 255, 255, 150) : QColor(0, 0, 0, 140);
    const QColor red = mScene.colorOf(1);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& [colour, width] : {std::pair{halo, 9.0}, std::pair{red, 4.0}}) {
        QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setCosmetic(true);
        painter.setPen(pen);
        for (const cad::Polyline& line : mInstance.lines) {
            QPolygonF points;
            points.reserve(static_cast<qsizetype>(line.size()));
            for (const cad::Vec3& p : line) {
                if (isFinite(p)) {
                    points.append(mCamera.toScreen(p));
                }
            }
            if (points.isEmpty()) {
                continue;
            }
            if (points.size() == 1) {
                painter.drawPoint(points.front());
            } else {
                painter.drawPolyline(points);
            }
        }
    }
}

void DrawingView::updateEmphasis() {
    std::vector<QString> handles;
    for (const QString& handle : {mHighlighted, mSelected}) {
        if (!handle.isEmpty()) {
            handles.push_back(handle);
        }
    }
    mScene.setEmphasised(std::move(handles));
}

void DrawingView::setBackground(QColor colour) {
    mScene.setBackground(colour);
    update();
}

void DrawingView::setPreset(ViewCamera::Preset preset) {
    mCamera.setPreset(preset);
    zoomExtents();
}

void DrawingView::zoomExtents() {
    fit(Fit::Extents);
}

void DrawingView::zoomAll() {
    fit(Fit::All);
}

void DrawingView::fit(Fit how) {
    mFit = how;
    mCamera.setViewport(size());
    if (how == Fit::All) {
        mCamera.fit(mScene.allInView(mCamera));
        setFitNote({});
    } else {
        const ViewScene::Fit extents = mScene.extentsInView(mCamera);
        mCamera.fit(extents.box);
        setFitNote(extents.leftOut > 0
                       ? tr("%n far-off entities not shown: Zoom to all", "", extents.leftOut)
                       : QString());
    }
    update();
}

void DrawingView::setFitNote(const QString& note) {
    if (note != mFitNote) {
        mFitNote = note;
        emit fitNoteChanged(mFitNote);
    }
}

void DrawingView::selectAt(QPointF point) {
    constexpr double kReach = 6.0;
    mSelected = mScene.pick(point, mCamera, kReach);
    updateEmphasis();
    emit statusChanged(selectionText());
    update();
}

QString DrawingView::selectionText() const {
    if (mSelected.isEmpty() || !mDocument) {
        return {};
    }
    const cad::Entity* entity = mDocument->drawing().entity(mSelected);
    if (!entity) {
        return {};
    }
    const cad::Extents extents = entity->extents();
    const QString where =
        extents.has() ? QStringLiteral("extents %1 - %2")
                            .arg(formatPoint(extents.box->min), formatPoint(extents.box->max))
                      : QStringLiteral("no extents: %1").arg(extents.reason);
    return QStringLiteral("%1   handle %2   layer %3   %4")
        .arg(entity->type(), entity->handle(), entity->layer(), where);
}

void DrawingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    mScene.paint(painter, mCamera, size());
    if (showsInstance()) {
        paintInstance(painter);
    }
}

void DrawingView::resizeEvent(QResizeEvent*) {
    mCamera.setViewport(size());
    // A new view is laid out in steps (a sub-window is made, then maximised):
    // it keeps its fit through all of them, and through later resizes, until
    // the user moves it.
    if (mFit != Fit::None && width() > 0 && height() > 0) {
        fit(mFit);
    }
}

void DrawingView::mousePressEvent(QMouseEvent* event) {
    mPressAt = event->position();
    mLastAt = event->position();
    mDragButton = event->button();
    mDragged = false;
}

void DrawingView::mouseMoveEvent(QMouseEvent* event) {
    if (mDragButton == Qt::NoButton) {
        return;
    }
    const QPointF delta = event->position() - mLastAt;
    mLastAt = event->position();
    if (!mDragged && (event->position() - mPressAt).manhattanLength() < 3) {
        return;
    }
    mDragged = true;
    mFit = Fit::None;
    if (mDragButton == Qt::RightButton) {
        mCamera.orbit(delta);
    } else {
        mCamera.pan(delta);
    }
    update();
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !mDragged) {
        selectAt(event->position());
    }
    mDragButton = Qt::NoButton;
}

void DrawingView::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0.0) {
        mFit = Fit::None;
        mCamera.zoom(std::pow(1.2, steps), event->position());
        update();
    }
}

void DrawingView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && mDocument && !mSelected.isEmpty()) {
        if (cad::Entity* entity = mDocument->drawing().entity(mSelected)) {
            const QString what = QStringLiteral("%1 %2 erased").arg(entity->type(), mSelected);
            mDocument->erase(*entity);
            mSelected.clear();
            updateEmphasis();
            emit statusChanged(what);
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace cadhost
