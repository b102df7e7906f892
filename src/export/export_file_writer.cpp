#include "export/export_file_writer.h"

#include "export/export_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace scope {

namespace {

// The reason of the failure that has just happened on file. errno is read before anything else
// is called, as the failed system call left it.
ExportWriteResult failure(const QSaveFile& file, const QString& path) {
    const int error = errno;
    return {false, exportErrorReason(error, QFileInfo(path).absolutePath(), file.errorString())};
}

} // namespace

ExportWriteResult writeExportFile(const QString& path, std::span<const std::int16_t> samples,
                                  ExportList& list) {
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return failure(file, path);
    for (std::size_t first = 0; first < samples.size(); first += ChunkSamples) {
        list.format(samples.subspan(first, std::min(ChunkSamples, samples.size() - first)));
        const auto size = static_cast<qint64>(list.text().size());
        if (file.write(list.text().data(), size) != size)
            return failure(file, path);
    }
    if (!file.commit())
        return failure(file, path);
    return {true, {}};
}

ExportWriteResult writeExportFile(const QString& path, std::string_view text) {
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return failure(file, path);
    const auto size = static_cast<qint64>(text.size());
    // A file that is not committed is discarded with its temporary file when it goes out of scope,
    // which leaves the old target untouched.
    if (file.write(text.data(), size) != size)
        return failure(file, path);
    if (!file.commit())
        return failure(file, path);
    return {true, {}};
}

QString exportErrorReason(int errorNumber, const QString& folder, const QString& systemText) {
    const QString shownFolder = QDir::toNativeSeparators(folder);
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return QCoreApplication::translate("scope::ExportFileWriter", "На диске не осталось места.");
    case EROFS:
        return QCoreApplication::translate("scope::ExportFileWriter",
                                           "Папка %1 находится на диске, открытом только для чтения.")
            .arg(shownFolder);
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("scope::ExportFileWriter", "Нет права на запись в папку %1.")
            .arg(shownFolder);
    default:
        break;
    }
    if (!systemText.isEmpty())
        return systemText;
    // Called from the GUI thread only, so the shared buffer of strerror is not raced.
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

} // namespace scope
