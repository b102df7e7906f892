/*
 * Resolves a choice to a list position, by index or by exact, case-sensitive name.
 */
#include "panel/input_choice.h"

namespace scope {

std::optional<int> findInput(const QString& choice, const QStringList& names) {
    bool isIndex = !choice.isEmpty();
    for (const QChar c : choice)
        isIndex = isIndex && c >= u'0' && c <= u'9';
    if (isIndex) {
        bool ok = false;
        const int index = choice.toInt(&ok);
        // Digits too large for int clear ok; with 3 names, "3" fails too and is not tried as a
        // name.
        if (ok && index < names.size())
            return index;
        return std::nullopt;
    }
    const qsizetype found = names.indexOf(choice);
    if (found < 0)
        return std::nullopt;
    return static_cast<int>(found);
}

} // namespace scope
