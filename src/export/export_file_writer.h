#pragma once

#include <QString>

#include <string_view>

namespace scope {

// The outcome of writing one export file; reason is empty when the file was written.
struct ExportWriteResult {
    bool ok = false;
    QString reason;
};

// Writes text as the whole content of the file at path. The text goes to a temporary file beside
// the target, which replaces the target only once it is complete, so an existing file is never
// emptied or left half-written by a failed export.
ExportWriteResult writeExportFile(const QString& path, std::string_view text);

} // namespace scope
