#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "app/command_line.h"

namespace scope {

class Oscilloscope;

// The index of the input that choice names in the input list: decimal digits are an index, any
// other text is an input's whole name (the first of equal names). Nothing when there is none.
std::optional<int> findInput(const QString& choice, const QStringList& names);
// What the command line says of an --input choice that is not in the list.
QString unknownInputMessage(const QString& choice);

// Puts the command line's settings into the main window's fields as the user would: picks the
// input, types the rate, types the sweep length and presses Enter, and has "Пуск" pressed once
// the event loop runs. Call after the window's startUp(), from the GUI thread. Returns why it
// cannot when the input is not in the list; then nothing has been changed or started.
std::optional<QString> applyStartOptions(Oscilloscope& window, const StartOptions& options);

} // namespace scope
