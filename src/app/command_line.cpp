#include "app/command_line.h"

namespace scope {

bool isInfoSwitch(const QStringList& arguments) {
    if (arguments.size() < 2)
        return false;
    QString first = arguments.at(1);
    if (first.size() >= 2 && first.startsWith(QLatin1Char('"')) && first.endsWith(QLatin1Char('"')))
        first = first.mid(1, first.size() - 2);
    return first == QLatin1String("/ih");
}

} // namespace scope
