#pragma once

#include <QIcon>
#include <QImage>

class QPainter;

namespace scope {

// The program's icon: a small scope screen with a blue and a red trace, at 16 and 32 pixels.
QIcon programIcon();

// Draws the icon into the square (0, 0, size, size) of the painter's device, in pixels. The
// window icon, the icon files of the package and its scalable picture all come from here.
void drawProgramIcon(QPainter& painter, int size);

// The icon as an image of size × size pixels with a transparent background.
QImage programIconImage(int size);

} // namespace scope
