#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "app/command_line.h"
#include "panel/input_choice.h"

namespace scope {

class Oscilloscope;

// What the command line says of an --input choice that is not in the list.
QString unknownInputMessage(const QString& choice);

// Puts the command line's settings into the main window's fields as the user would: picks the
// input, types the rate, types the sweep length and presses Enter, and has "Пуск" pressed once
// the event loop runs. Call after the window's startUp(), from the GUI thread. Returns why it
// cannot when the input list is filled and the input is not in it; then nothing has been changed
// or started. An input list that the sound system has not given yet is waited for, and so is the
// press of "Пуск"; if it comes without the input, the program ends with the refused command
// line's message and code, and nothing is started.
std::optional<QString> applyStartOptions(Oscilloscope& window, const StartOptions& options);

} // namespace scope
