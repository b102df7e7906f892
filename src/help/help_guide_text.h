#pragma once

#include <QByteArray>
#include <QString>

namespace scope {

// The path of the help resource: the user guide as Windows-1251 text with
// CRLF line ends, followed by one NUL byte.
inline constexpr char kHelpResourcePath[] = ":/help/help_text.cp1251";

// Returns the raw bytes of the help resource, or an empty array if it is missing.
QByteArray helpResourceBytes();

// Decodes help resource bytes into the text the help window shows: the bytes
// up to the first NUL, read as Windows-1251, with CRLF turned into line breaks.
QString decodeHelpResource(const QByteArray& bytes);

// Returns the user guide decoded from the help resource.
QString helpGuideText();

} // namespace scope
