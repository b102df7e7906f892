#pragma once

#include <QString>

namespace scope {

// The program's version, from the build.
QString programVersion();

// The information box of the "/ih" switch: the program's name, its version and licence, and every
// library it is built on with its version, as it is at run time, and its licence.
QString aboutTitle();
QString aboutText();

} // namespace scope
