#pragma once

#include <QStringList>

#include <optional>

namespace scope {

// The measurement of a response from the command line, with no window:
//   oscilloscope --measure-response FILE.csv [--input NAME] [--output NAME] [--rate HZ]
//                [--from HZ] [--to HZ] [--level DBFS] [--seconds S] [--sound-system NAME]
// The sweep plays on both channels of the output; the input's left channel takes the device's
// output and its right channel the sweep looped back. The trusted points go to FILE.csv.
//
// Nothing when `arguments` (the program's name first) ask for no measurement; otherwise the exit
// code once it is done: 0 when the file was written, 1 when the measurement or the file failed,
// 2 with a message on bad options.
std::optional<int> runResponseCommand(const QStringList& arguments);

} // namespace scope
