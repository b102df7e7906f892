#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <string_view>

namespace scope {

class ExportList;

// The outcome of writing one export file; reason is empty when the file was written.
struct ExportWriteResult {
    bool ok = false;
    QString reason;
};

// Writes text as the whole content of the file at path. The text goes to a temporary file beside
// the target, which replaces the target only once it is complete, so an existing file is never
// emptied or left half-written by a failed export. A failure's reason is in plain Russian where
// the user can act on it (a full disk, a read-only or forbidden folder), else the system's words.
ExportWriteResult writeExportFile(const QString& path, std::string_view text);

// As above, for the file of one channel: a line per sample, formatted into `list` a chunk of
// ChunkSamples at a time and written chunk by chunk into the same temporary file.
inline constexpr std::size_t ChunkSamples = 65536;
ExportWriteResult writeExportFile(const QString& path, std::span<const std::int16_t> samples,
                                  ExportList& list);

// Plain words for a failed write into folder, from the system's error number: a full disk, a
// read-only file system and a folder the user may not write each get their own sentence; any
// other error is told by systemText, or by the system's words for the number when that is empty.
QString exportErrorReason(int errorNumber, const QString& folder, const QString& systemText);

} // namespace scope
