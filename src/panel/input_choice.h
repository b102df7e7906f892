#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace scope {

// The index of the input that `choice` names in the input list: decimal digits are an index, any
// other text is an input's whole name (the first of equal names). Nothing when there is none.
std::optional<int> findInput(const QString& choice, const QStringList& names);

} // namespace scope
