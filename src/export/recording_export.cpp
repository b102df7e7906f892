/*
 * Runs an export as two calls, writeLeft() and then writeRight(), that share one text buffer and
 * one record of where the files went. Both go through writeFile(), which asks for the folder
 * afresh and reports a failure by signal, so the second file does not depend on the first. The
 * closing work sits in writeRight(), which therefore has to come last.
 */
#include "export/recording_export.h"

#include "export/export_file_writer.h"

namespace scope {

RecordingExport::RecordingExport(const QString& programFolder, const QString& documentsFolder,
                                 QObject* parent)
    : QObject(parent)
    , m_location(programFolder, documentsFolder) {}

QString RecordingExport::exportFolder() {
    return m_location.prepare().folder;
}

void RecordingExport::writeLeft(std::span<const std::int16_t> samples) {
    writeFile(leftFileName, samples);
}

void RecordingExport::writeRight(std::span<const std::int16_t> samples) {
    writeFile(rightFileName, samples);
    m_exportList.release();
    // Either channel's file is enough for the notice, even when this one failed.
    if (m_location.takeUserFolderNotice())
        emit userFolderUsed(m_location.userFolder());
}

void RecordingExport::writeFile(const QString& fileName, std::span<const std::int16_t> samples) {
    const ExportLocation::Target target = m_location.prepare();
    const QString path = target.folder + u'/' + fileName;
    if (!target.ready) {
        emit fileWriteFailed(path, target.reason);
        return;
    }
    const ExportWriteResult result = writeExportFile(path, samples, m_exportList);
    if (result.ok)
        m_location.fileWritten(target);
    else
        emit fileWriteFailed(path, result.reason);
}

} // namespace scope
