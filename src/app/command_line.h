#pragma once

#include <QString>
#include <QStringList>

namespace scope {

// True when the first argument after the program name is the information switch "/ih": exactly,
// same case and length; an argument wholly enclosed in double quotes counts without them.
bool isInfoSwitch(const QStringList& arguments);

} // namespace scope
