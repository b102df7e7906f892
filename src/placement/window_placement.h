#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace scope {

// `outer` moved the least distance, and first shrunk to the size of `area` where it is larger, so
// that it lies wholly inside `area`. Both in pixels of the desktop.
QRect fitInside(const QRect& outer, const QRect& area);

// The area a window opening at `outer` may take: the available geometry (the desktop less its
// panels and docks) of the screen that holds the centre of `outer`, or of the primary screen when
// no screen does. Empty when there is no screen at all.
QRect availableAreaAt(const QRect& outer);

// How much wider and taller the frame the window system puts around the top-level `window` makes
// it, in pixels: known once the window has been shown and decorated, `assumed` until then.
QSize frameExtent(const QWidget& window, QSize assumed);

// Places the top-level `window` so that its outer rectangle (frame included), asked for as
// `outer`, lies wholly inside the area of availableAreaAt(outer): moved there, and shrunk where
// it is larger, though never below the smallest size its contents allow; a window that is larger
// than the area even so has its top-left corner, and so its title bar, on it. `frame` is the
// frame's extent, which sets the window's own size from the outer one. Returns the outer
// rectangle the window was given. Call from the GUI thread.
QRect placeOnScreen(QWidget& window, const QRect& outer, QSize frame);

} // namespace scope
