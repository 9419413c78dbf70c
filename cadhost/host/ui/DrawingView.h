#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "../Document.h"
#include "ViewCamera.h"
#include "ViewScene.h"

namespace cadhost {

// The wireframe of a drawing's model space in the entities' colours, with its
// texts and solid fills. Left or middle drag pans, the wheel zooms about the
// cursor, right drag orbits; a click selects the nearest entity and Delete
// erases it. The selected entity, and the one a client last coloured red (the
// part a parts list points at), are drawn emphasised on top, as is the one
// instance of a part inside a block that a client asked to highlight.
class DrawingView : public QWidget {
    Q_OBJECT
public:
    explicit DrawingView(Document& document, QWidget* parent = nullptr);

    [[nodiscard]] Document* document() const { return mDocument; }
    void setPreset(ViewCamera::Preset preset);
    // Fits the drawing into the view, but for entities lying far off; the
    // view stays fitted as it is resized until it is panned, zoomed or turned.
    void zoomExtents();
    // Fits everything, far-off entities included.
    void zoomAll();
    // What the last fit left out ("3 far-off entities not shown: ..."), or "".
    [[nodiscard]] const QString& fitNote() const { return mFitNote; }
    // Selects the entity nearest to the point (within a few pixels), or none.
    void selectAt(QPointF point);
    [[nodiscard]] const QString& selectedHandle() const { return mSelected; }
    // The entity whose own colour last turned red while the drawing was open;
    // empty when it has turned back or none has.
    [[nodiscard]] const QString& highlightedHandle() const { return mHighlighted; }
    // Whether an instance inside a block is shown highlighted.
    [[nodiscard]] bool showsInstance() const { return !mInstance.lines.empty(); }
    void setBackground(QColor colour);
    // Where a world point shows in the widget now.
    [[nodiscard]] QPointF screenPoint(cad::Vec3 world) const { return mCamera.toScreen(world); }
    // The status text for the selection: type, handle, layer and extents.
    [[nodiscard]] QString selectionText() const;

signals:
    void statusChanged(const QString& text);
    void fitNoteChanged(const QString& note);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Reads the pictures and colours of model space anew.
    void rebuild();
    void scheduleRebuild();
    void updateEmphasis();
    // Reads the picture of the document's highlighted instance anew.
    void updateInstance();
    void paintInstance(QPainter& painter) const;
    enum class Fit { None, Extents, All };
    void fit(Fit how);
    void setFitNote(const QString& note);

    QPointer<Document> mDocument;
    ViewScene mScene;
    ViewCamera mCamera;
    QString mSelected;
    QString mHighlighted;
    cad::Picture mInstance;  // the highlighted instance, in world coordinates
    bool mRebuildPending = false;
    Fit mFit = Fit::Extents;  // how the view is fitted, None once the user moves it
    QString mFitNote;
    QPointF mPressAt;
    QPointF mLastAt;
    Qt::MouseButton mDragButton = Qt::NoButton;
    bool mDragged = false;
};

}  // namespace cadhost
