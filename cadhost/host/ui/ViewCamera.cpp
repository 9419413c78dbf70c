/*
 * Maps world points to the screen through a turn about the z axis, a tilt about the view's x axis,
 * a world centre and a pixel scale. toView and fromView are each other's inverse. fit, pan and
 * zoom work out offsets in view space and take them back through fromView to move the centre, so
 * they hold for any turn and tilt. fit and zoom both depend on the viewport size held in
 * mViewport.
 */
#include "ViewCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cadhost {

namespace {
constexpr double kDegree = std::numbers::pi / 180.0;
}

void ViewCamera::setPreset(Preset preset) {
    switch (preset) {
        case Preset::Top:
            mTurn = 0.0;
            mTilt = 0.0;
            break;
        case Preset::Front:  // looking along +Y: x right, z up
            mTurn = 0.0;
            mTilt = -90.0 * kDegree;
            break;
        case Preset::Side:  // looking along -X from the right: y right, z up
            mTurn = -90.0 * kDegree;
            mTilt = -90.0 * kDegree;
            break;
        case Preset::Isometric:  // from the south-east, above
            mTurn = -45.0 * kDegree;
            // The arccosine of 1/√3, about 54.7°, tilts the view so that the three world axes
            // appear at equal angles.
            mTilt = -std::acos(1.0 / std::sqrt(3.0));
            break;
    }
}

// Turns about z, then rotates y and z by the tilt. Tilt 0 is the top view; at −90° world z becomes
// screen up, since y' = z.
cad::Vec3 ViewCamera::toView(cad::Vec3 p) const {
    const double c = std::cos(mTurn);
    const double s = std::sin(mTurn);
    const cad::Vec3 turned{p.x * c - p.y * s, p.x * s + p.y * c, p.z};
    const double ct = std::cos(mTilt);
    const double st = std::sin(mTilt);
    return {turned.x, turned.y * ct - turned.z * st, turned.y * st + turned.z * ct};
}

cad::Vec3 ViewCamera::fromView(cad::Vec3 v) const {
    const double ct = std::cos(mTilt);
    const double st = std::sin(mTilt);
    const cad::Vec3 turned{v.x, v.y * ct + v.z * st, -v.y * st + v.z * ct};
    const double c = std::cos(mTurn);
    const double s = std::sin(mTurn);
    return {turned.x * c + turned.y * s, -turned.x * s + turned.y * c, turned.z};
}

QPointF ViewCamera::toScreen(cad::Vec3 world) const {
    const cad::Vec3 v = toView(world - mCenter);
    // Screen y grows downwards, hence the minus.
    return {mViewport.width() / 2.0 + v.x * mScale, mViewport.height() / 2.0 - v.y * mScale};
}

QTransform ViewCamera::viewToScreen() const {
    // The same map as toScreen, but for points already in view coordinates, with the centre's view
    // position folded into the offset.
    const cad::Vec3 c = toView(mCenter);
    return {mScale,
            0.0,
            0.0,
            -mScale,
            mViewport.width() / 2.0 - c.x * mScale,
            mViewport.height() / 2.0 + c.y * mScale};
}

void ViewCamera::fit(const cad::Box& viewBox) {
    if (viewBox.isEmpty()) {
        mScale = 1.0;
        mCenter = {};
        return;
    }
    // The extents are floored at 1e-9 so a line or a single point does not divide by zero.
    const double width = std::max(viewBox.max.x - viewBox.min.x, 1e-9);
    const double height = std::max(viewBox.max.y - viewBox.min.y, 1e-9);
    // A margin of 5% on each side keeps the outline off the frame.
    mScale = 0.9 * std::min(mViewport.width() / width, mViewport.height() / height);
    if (!std::isfinite(mScale) || mScale <= 0.0) {
        mScale = 1.0;
    }
    const cad::Vec3 middle{(viewBox.min.x + viewBox.max.x) / 2, (viewBox.min.y + viewBox.max.y) / 2,
                           0.0};
    // The box's middle, in view coordinates at depth 0, goes back through fromView to become the
    // world centre.
    mCenter = fromView(middle);
}

void ViewCamera::pan(QPointF pixels) {
    // Pixels become view units with y flipped, then world units; subtracting them makes the
    // drawing follow the cursor.
    mCenter = mCenter - fromView({pixels.x() / mScale, -pixels.y() / mScale, 0.0});
}

void ViewCamera::zoom(double factor, QPointF around) {
    const QPointF offset = around - QPointF(mViewport.width() / 2.0, mViewport.height() / 2.0);
    const cad::Vec3 viewOffset{offset.x() / mScale, -offset.y() / mScale, 0.0};
    // Keeps the world point under the cursor in place. With factor 2 and the cursor 100 px right
    // of centre at scale 1, the centre moves 50 units towards it.
    mCenter = mCenter + fromView(viewOffset) * (1.0 - 1.0 / factor);
    mScale *= factor;
}

void ViewCamera::orbit(QPointF pixels) {
    mTurn += pixels.x() * 0.01;
    // Tilt is held between −180°, seen from below, and 0, the top view; turn is left unbounded.
    mTilt = std::clamp(mTilt + pixels.y() * 0.01, -std::numbers::pi, 0.0);
}

}  // namespace cadhost
