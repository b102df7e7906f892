/*
 * Picks the folder for an export file by trying, at the moment of asking, what the file system
 * accepts. The constructor settles once whether the program is an installed one; prepare() then
 * either probes the program's folder or goes straight to userFolder(), which it creates. The
 * caller hands the target back through fileWritten() after a successful write, and
 * takeUserFolderNotice() answers from the flag set there, so it has to be asked after the write.
 */
#include "export/export_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <utility>

#include "export/export_file_writer.h"

namespace scope {

namespace {

// Whether a new file can be made in the folder. Trying is the only sure test: the folder's
// permission bits say nothing about a read-only file system, and root passes every permission
// check while still being refused by a read-only mount.
bool takesNewFiles(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // The X's are replaced to make a unique name, and the file is removed when the probe goes out
    // of scope, so the test leaves nothing behind.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".oscilloscope-probe-XXXXXX")));
    return probe.open();
}

QString withoutClosingSeparator(QString folder) {
    // A lone "/" is kept, since the size test stops at one character; "/opt/scope//" becomes
    // "/opt/scope".
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(QDir::separator())))
        folder.chop(1);
    return folder;
}

} // namespace

ExportLocation::ExportLocation(QString programFolder, QString documentsFolder)
    : m_programFolder(withoutClosingSeparator(std::move(programFolder)))
    , m_documentsFolder(withoutClosingSeparator(std::move(documentsFolder)))
    , m_installed(isInstalledProgramFolder(m_programFolder)) {}

ExportLocation::Target ExportLocation::prepare() {
    if (!m_installed && takesNewFiles(m_programFolder))
        return {m_programFolder, true, {}, false};

    const QString folder = userFolder();
    if (m_documentsFolder.isEmpty())
        return {folder, false,
                QCoreApplication::translate("scope::ExportLocation",
                                            "Папка документов пользователя не известна."),
                true};
    // Cleared first, so that a failure that sets no errno is not explained by an older error.
    errno = 0;
    if (!QDir().mkpath(folder)) {
        const int error = errno;
        return {folder, false,
                QCoreApplication::translate("scope::ExportLocation", "Не удалось создать папку %1.\n%2")
                    .arg(QDir::toNativeSeparators(folder), exportErrorReason(error, folder, {})),
                true};
    }
    return {folder, true, {}, true};
}

void ExportLocation::fileWritten(const Target& target) {
    if (target.userFolder)
        m_userFolderUsed = true;
}

bool ExportLocation::takeUserFolderNotice() {
    if (!m_userFolderUsed || m_noticeGiven)
        return false;
    m_noticeGiven = true;
    return true;
}

QString ExportLocation::userFolder() const {
    if (m_documentsFolder.isEmpty())
        return userFolderName;
    return m_documentsFolder + u'/' + userFolderName;
}

bool ExportLocation::isInstalledProgramFolder(const QString& programFolder) {
    // An empty path would make QDir look in the current directory.
    return !programFolder.isEmpty() && QFileInfo::exists(QDir(programFolder).filePath(installedMarker()));
}

QString ExportLocation::installedMarker() {
    return QStringLiteral(SCOPE_INSTALLED_MARKER);
}

QString ExportLocation::standardDocumentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace scope
