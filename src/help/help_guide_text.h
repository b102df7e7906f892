#pragma once

#include <QByteArray>
#include <QString>

#include "language/program_translation.h"

namespace scope {

// The path of the help resource: the user guide as Windows-1251 text with
// CRLF line ends, followed by one NUL byte.
inline constexpr char kHelpResourcePath[] = ":/help/help_text.cp1251";

// Returns the raw bytes of the help resource, or an empty array if it is missing.
QByteArray helpResourceBytes();

// Decodes help resource bytes into the text the help window shows: the bytes
// up to the first NUL, read as Windows-1251, with CRLF turned into line breaks.
QString decodeHelpResource(const QByteArray& bytes);

// The sound library the guide's first line names when the program does not say which one it
// captures through.
inline constexpr char kDefaultSoundLibraryName[] = "PortAudio";

// The path of the English guide: UTF-8 text with LF line ends.
inline constexpr char kEnglishHelpResourcePath[] = ":/help/help_text_en.utf8.txt";

// Returns the user guide in `language` (the Russian one decoded from the help resource, or the
// English one), its first line naming `soundLibraryName` as the library the program captures
// sound through.
QString helpGuideText(const QString& soundLibraryName = QString::fromLatin1(kDefaultSoundLibraryName),
                      Language language = currentLanguage());

} // namespace scope
