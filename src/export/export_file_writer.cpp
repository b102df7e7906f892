#include "export/export_file_writer.h"

#include <QSaveFile>

namespace scope {

ExportWriteResult writeExportFile(const QString& path, std::string_view text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    const auto size = static_cast<qint64>(text.size());
    // A file that is not committed is discarded with its temporary file when it goes out of scope,
    // which leaves the old target untouched.
    if (file.write(text.data(), size) != size)
        return {false, file.errorString()};
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

} // namespace scope
