#include "export/export_file_writer.h"

#include "export/export_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace scope {

namespace {

// Why a target of this type is not replaced; empty for a regular file.
QString notRegularTargetReason(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QCoreApplication::translate("scope::ExportFileWriter", "Это папка, а не файл.");
    if (S_ISFIFO(mode))
        return QCoreApplication::translate(
            "scope::ExportFileWriter",
            "Это именованный канал, а не файл; записываются только обычные файлы.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QCoreApplication::translate("scope::ExportFileWriter",
                                           "Это устройство, а не файл; записываются только обычные файлы.");
    return QCoreApplication::translate("scope::ExportFileWriter",
                                       "Это не обычный файл; записываются только обычные файлы.");
}

} // namespace

QString destinationProblem(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray name = QFile::encodeName(path);
    struct stat about {};
    if (::stat(name.constData(), &about) == 0) {
        if (QString reason = notRegularTargetReason(about.st_mode); !reason.isEmpty())
            return reason;
    } else if (errno != ENOENT) {
        return exportErrorReason(errno, folder, {});
    }
    const QByteArray folderName = QFile::encodeName(folder);
    if (::stat(folderName.constData(), &about) != 0 || !S_ISDIR(about.st_mode))
        return QCoreApplication::translate("scope::ExportFileWriter", "Папки %1 нет.")
            .arg(QDir::toNativeSeparators(folder));
    // access() tells a read-only file system even to root, who may write any folder otherwise.
    if (::access(folderName.constData(), W_OK | X_OK) != 0)
        return exportErrorReason(errno, folder, {});
    return {};
}

WholeFileWriter::WholeFileWriter(const QString& path)
    : m_path(path)
    , m_file(path) {}

bool WholeFileWriter::fail(int errorNumber, const QString& systemText) {
    if (!m_failure)
        m_failure = ExportWriteResult{
            false, exportErrorReason(errorNumber, QFileInfo(m_path).absolutePath(), systemText)};
    return false;
}

bool WholeFileWriter::open() {
    const QByteArray name = QFile::encodeName(m_path);
    struct stat about {};
    if (::stat(name.constData(), &about) == 0) {
        if (QString reason = notRegularTargetReason(about.st_mode); !reason.isEmpty()) {
            m_failure = ExportWriteResult{false, reason};
            return false;
        }
    }
    errno = 0;
    // Unbuffered: each write goes to the system at once and its error is seen where it happens.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(errno, m_file.errorString());
    return true;
}

bool WholeFileWriter::write(std::string_view bytes) {
    if (m_failure)
        return false;
    if (!m_file.isOpen()) {
        m_failure = ExportWriteResult{
            false, QCoreApplication::translate("scope::ExportFileWriter", "Файл не открыт для записи.")};
        return false;
    }
    const auto size = static_cast<qint64>(bytes.size());
    errno = 0;
    const qint64 written = m_file.write(bytes.data(), size);
    // A failed file is discarded with its temporary file at commit(), or when the writer goes,
    // which leaves the old target untouched.
    if (written != size)
        return fail(errno != 0 ? errno : EIO, m_file.errorString());
    return true;
}

ExportWriteResult WholeFileWriter::commit() {
    if (m_failure || !m_file.isOpen()) {
        if (m_file.isOpen())
            m_file.cancelWriting();
        return result();
    }
    errno = 0;
    if (!m_file.flush()) {
        const int error = errno != 0 ? errno : EIO;
        m_file.cancelWriting();
        fail(error, m_file.errorString());
        return result();
    }
#ifdef Q_OS_UNIX
    // A file system that allocates late (ext4, XFS, a network share) may refuse the data only when
    // it goes to the disk: that error must be seen before the old file is replaced.
    if (::fsync(m_file.handle()) != 0) {
        const int error = errno;
        m_file.cancelWriting();
        fail(error, {});
        return result();
    }
#endif
    errno = 0;
    if (!m_file.commit())
        fail(errno != 0 ? errno : EIO, m_file.errorString());
    return result();
}

ExportWriteResult WholeFileWriter::result() const {
    if (m_failure)
        return *m_failure;
    return {true, {}};
}

ExportWriteResult writeExportFile(const QString& path, std::span<const std::int16_t> samples,
                                  ExportList& list) {
    WholeFileWriter file(path);
    if (!file.open())
        return file.result();
    for (std::size_t first = 0; first < samples.size(); first += ChunkSamples) {
        list.format(samples.subspan(first, std::min(ChunkSamples, samples.size() - first)));
        if (!file.write(list.text()))
            return file.commit();
    }
    return file.commit();
}

ExportWriteResult writeExportFile(const QString& path, std::string_view text) {
    WholeFileWriter file(path);
    if (!file.open())
        return file.result();
    file.write(text);
    return file.commit();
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
    // Called from one thread at a time, so the shared buffer of strerror is not raced.
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

} // namespace scope
