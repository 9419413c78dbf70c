#include "Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace help {

QRect fitWithin(const QRect& frame, const QRect& area) {
    if (area.isEmpty()) {
        return frame;
    }
    QRect fitted = frame;
    fitted.setWidth(std::min(frame.width(), area.width()));
    fitted.setHeight(std::min(frame.height(), area.height()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

namespace {

// What the window manager adds around a window's contents.
QMargins frameMargins(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

}  // namespace

void placeOnScreen(QWidget* window, const QWidget* owner, bool firstShow) {
    QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    QMargins margins = frameMargins(window);
    if (margins.isNull() && owner != nullptr) {
        margins = frameMargins(owner);
    }
    QRect frame = window->geometry().marginsAdded(margins);
    if (firstShow) {
        const QRect over = owner != nullptr ? owner->frameGeometry() : area;
        frame.moveCenter(over.center());
    }
    const QRect fitted = fitWithin(frame, area);
    window->resize(fitted.marginsRemoved(margins).size());
    // A window's position is that of its frame.
    window->move(fitted.topLeft());
}

}  // namespace help
