#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <span>

#include "export/export_list.h"
#include "export/export_location.h"

namespace scope {

// "Сохранить": writes the held recording as two text files, SoundL.txt (left channel) and
// SoundR.txt (right), one sample a line. Each channel's text is formatted straight from the
// engine's held samples, a chunk at a time, into a temporary file that replaces the old one only
// once complete (writeExportFile). A file that cannot be written is reported, and the other is still written.
//
// Not thread-safe: GUI thread only.
class RecordingExport : public QObject {
    Q_OBJECT
public:
    static inline const QString leftFileName = QStringLiteral("SoundL.txt");
    static inline const QString rightFileName = QStringLiteral("SoundR.txt");

    // programFolder is the folder of the program file; where the files go is ExportLocation's
    // choice between it and the user's export folder inside documentsFolder.
    explicit RecordingExport(const QString& programFolder,
                             const QString& documentsFolder = ExportLocation::standardDocumentsFolder(),
                             QObject* parent = nullptr);

    // Writes the left channel's file. The text buffer is kept for the right channel.
    void writeLeft(std::span<const std::int16_t> samples);
    // Writes the right channel's file and ends the export: the text buffer is given back, and
    // the first export of a run that went to the user's folder says so.
    void writeRight(std::span<const std::int16_t> samples);

    const ExportList& exportList() const { return m_exportList; }
    // The folder the export files would go to now (made if it is the user's and missing): where
    // the program suggests to save other files too.
    QString exportFolder();

signals:
    // The path and the plain-words reason of a file not written.
    void fileWriteFailed(const QString& path, const QString& reason);
    // Once per run, after the first export written to the user's export folder.
    void userFolderUsed(const QString& folder);

private:
    void writeFile(const QString& fileName, std::span<const std::int16_t> samples);

    ExportLocation m_location;
    ExportList m_exportList;
};

} // namespace scope
