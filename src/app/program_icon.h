#pragma once

#include <QIcon>

namespace scope {

// The program's icon: a small scope screen with a blue and a red trace, at 16 and 32 pixels.
QIcon programIcon();

} // namespace scope
