#pragma once

#include <QString>

#include <cstdint>

#include "core/slot.h"
#include "engine/engine_status.h"
#include "export/export_list.h"
#include "export/export_location.h"

namespace scope {

// Turns what the engine reports into actions: codes stop the capture, raise the buffer-full
// message or drive the export; counts (pairs processed in the last second, or the length of a
// review) only go to the processed-rate label, so a count never stops anything. It also gathers
// the exported values as text lines and writes each channel's file whole.
//
// Not thread-safe: call every function from the GUI thread only, where the engine runs.
class StatusDispatch {
public:
    static inline const QString leftFileName = QStringLiteral("SoundL.txt");
    static inline const QString rightFileName = QStringLiteral("SoundR.txt");

    // programFolder is the folder of the program file; the export files are written there while
    // it takes new files, and otherwise in the user's export folder inside documentsFolder.
    explicit StatusDispatch(const QString& programFolder,
                            const QString& documentsFolder = ExportLocation::standardDocumentsFolder());

    // The target of the engine's onStatus.
    void statusDispatch(const EngineStatus& status);
    // The target of the engine's onExportValue: the value becomes the list's new last line.
    void exportValue(std::int32_t value);

    // The full path of the export file fileName in the program folder.
    QString exportPathJoin(const QString& fileName) const;
    const QString& programFolder() const { return m_programFolder; }
    const ExportList& exportList() const { return m_exportList; }

    // What the dispatch asks of the window, fired synchronously.
    Slot<> stopRequest;                     // stop the capture, as the stop button does
    Slot<> bufferFullMessage;               // the main window shows the buffer-full box
    Slot<std::int32_t> rateLabel;           // a value for the processed-rate label, shown as it is
    Slot<std::int32_t> rateCount;           // the pairs processed since the last rate tick
    Slot<QString, QString> fileWriteFailed; // the path and the reason of a file not written
    Slot<QString> userFolderNotice;         // once per run: the exports went to this user folder

private:
    // A code: stop, buffer full, or one of the export steps; any other value is shown as a rate.
    void dispatchCode(std::int32_t code);
    void endExportedChannel();
    void writeList(const QString& fileName);

    QString m_programFolder;
    ExportLocation m_location;
    ExportList m_exportList;
    // Set when the right channel, the last of an export, has ended (written or not), so that the
    // status after it gives the list's memory back instead of keeping it for another channel.
    bool m_rightChannelEnded = false;
};

} // namespace scope
