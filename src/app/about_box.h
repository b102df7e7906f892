#pragma once

#include <QString>

namespace scope {

// The program's version, from the build.
QString programVersion();

// The information box of the "/ih" switch: the program's name, its version and the libraries it
// is built on with their versions, as they are at run time.
QString aboutTitle();
QString aboutText();

} // namespace scope
