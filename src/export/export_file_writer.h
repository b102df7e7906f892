#pragma once

#include <QSaveFile>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace scope {

class ExportList;

// The outcome of writing one export file; reason is empty when the file was written.
struct ExportWriteResult {
    bool ok = false;
    QString reason;
};

// The one way a whole file is written: into a temporary file beside the target, every write
// checked as it is made (nothing waits in a buffer whose error would show only at the end), the
// data forced to the disk and checked again, and only then renamed over the target. So a failed
// save, a full disk above all, leaves an existing file byte for byte as it was, and says why.
//
// A target that exists must be a regular file: a pipe, a device or a folder is refused before
// anything is written (writing one would replace it by a file, or never end).
//
// Use from one thread at a time.
class WholeFileWriter {
public:
    explicit WholeFileWriter(const QString& path);

    // Opens the temporary file; false, with the reason in result(), when it cannot be.
    bool open();
    // Appends bytes; false, with the reason in result(), when they were not all written. After a
    // failure nothing more is written.
    bool write(std::string_view bytes);
    // Puts the file in the target's place when every write succeeded and the data is on the disk;
    // otherwise discards the temporary file and leaves the target untouched.
    ExportWriteResult commit();
    // The failure so far, or success while there is none.
    ExportWriteResult result() const;
    bool failed() const { return m_failure.has_value(); }

    // The temporary file, for a format library that seeks back to fill in its header and reads
    // what it wrote; its bytes still go through write().
    QIODevice& device() { return m_file; }

private:
    bool fail(int errorNumber, const QString& systemText);

    QString m_path;
    QSaveFile m_file;
    std::optional<ExportWriteResult> m_failure;
};

// Writes text as the whole content of the file at path, through WholeFileWriter. A failure's
// reason is in plain Russian where the user can act on it (a full disk, a read-only or forbidden
// folder, a target that is not a regular file), else the system's words.
ExportWriteResult writeExportFile(const QString& path, std::string_view text);

// As above, for the file of one channel: a line per sample, formatted into `list` a chunk of
// ChunkSamples at a time and written chunk by chunk into the same temporary file.
inline constexpr std::size_t ChunkSamples = 65536;
ExportWriteResult writeExportFile(const QString& path, std::span<const std::int16_t> samples,
                                  ExportList& list);

// Why a whole file cannot be written at path, found without writing anything; empty when it can
// be, as far as can be known beforehand: an existing target is a regular file, and its folder
// exists and takes new files. A measurement that takes long checks its destination with this
// before it starts.
QString destinationProblem(const QString& path);

// Plain words for a failed write into folder, from the system's error number: a full disk, a
// read-only file system and a folder the user may not write each get their own sentence; any
// other error is told by systemText, or by the system's words for the number when that is empty.
QString exportErrorReason(int errorNumber, const QString& folder, const QString& systemText);

} // namespace scope
