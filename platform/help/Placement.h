#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace help {

// The frame of a window moved, and shrunk where it is larger, so that it
// lies inside the area (the available part of a screen, without panels and
// docks). A frame that already lies inside is left where it is.
[[nodiscard]] QRect fitWithin(const QRect& frame, const QRect& area);

// Puts a top-level window that is about to be shown on the screen of its
// owner (or the primary screen), whole inside that screen's available area:
// a window not shown before is centred over its owner first. Until the
// window manager has framed it, the owner's frame stands in for its own.
void placeOnScreen(QWidget* window, const QWidget* owner, bool firstShow);

}  // namespace help
