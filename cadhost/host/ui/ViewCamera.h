#pragma once

#include <QPointF>
#include <QSizeF>
#include <QTransform>
#include <utility>

#include "Geometry.h"

namespace cadhost {

// An orthographic camera: a rotation (turn about world Z, then tilt about the
// screen's x axis), a scale in pixels per drawing unit and the world point that
// shows in the middle of the widget.
class ViewCamera {
public:
    enum class Preset { Top, Front, Side, Isometric };

    void setPreset(Preset preset);
    void setViewport(QSizeF size) { mViewport = size; }

    // The view coordinates of a world point: x right, y up, z towards the eye.
    [[nodiscard]] cad::Vec3 toView(cad::Vec3 world) const;
    [[nodiscard]] QPointF toScreen(cad::Vec3 world) const;

    // Fits the box (given in view coordinates) into the viewport.
    void fit(const cad::Box& viewBox);
    void pan(QPointF pixels);
    void zoom(double factor, QPointF around);
    void orbit(QPointF pixels);

    [[nodiscard]] double scale() const { return mScale; }
    // The turn and tilt: two cameras with the same ones see the same projection.
    [[nodiscard]] std::pair<double, double> direction() const { return {mTurn, mTilt}; }
    // Maps view x and y (as toView() gives them) to widget pixels.
    [[nodiscard]] QTransform viewToScreen() const;

private:
    [[nodiscard]] cad::Vec3 fromView(cad::Vec3 view) const;  // a direction, back to world

    double mTurn = 0.0;  // radians about world Z
    double mTilt = 0.0;  // radians about the screen's x axis
    double mScale = 1.0;
    cad::Vec3 mCenter;
    QSizeF mViewport{1, 1};
};

}  // namespace cadhost
