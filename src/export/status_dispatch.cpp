#include "export/status_dispatch.h"

#include <QDir>

#include "export/export_file_writer.h"

namespace scope {

StatusDispatch::StatusDispatch(const QString& programFolder, const QString& documentsFolder)
    : m_programFolder(programFolder)
    , m_location(programFolder, documentsFolder) {
    // The folder is kept with its closing separator so that joining it with a file name is a
    // plain concatenation, as the export paths are formed.
    if (!m_programFolder.isEmpty() && !m_programFolder.endsWith(u'/') &&
        !m_programFolder.endsWith(QDir::separator()))
        m_programFolder += u'/';
}

void StatusDispatch::statusDispatch(const EngineStatus& status) {
    if (status.kind == EngineStatus::Kind::Count) {
        // Counts are only shown, 0 included: an input that delivers nothing yet (an idle monitor,
        // a first block later than the next tick) shows 0 and keeps capturing. A failed start or
        // an input that goes away reaches the control panel from the capture component instead.
        // Shown apart from the codes, a count of 1 to 4 never runs the action of that code.
        rateCount(status.value);
        return;
    }
    dispatchCode(status.value);
}

void StatusDispatch::exportValue(std::int32_t value) {
    m_exportList.append(value);
}

QString StatusDispatch::exportPathJoin(const QString& fileName) const {
    return m_programFolder + fileName;
}

void StatusDispatch::dispatchCode(std::int32_t code) {
    switch (code) {
    case EngineStatus::RecordingLeftOrReview:
        stopRequest();
        return;
    case EngineStatus::BufferFull:
        // Capture is stopped before the box is shown, so no further block arrives while it is open.
        stopRequest();
        bufferFullMessage();
        return;
    case EngineStatus::LeftExported:
        writeList(leftFileName);
        m_rightChannelEnded = false;
        return;
    case EngineStatus::RightExported:
        writeList(rightFileName);
        m_rightChannelEnded = true;
        if (m_location.takeUserFolderNotice())
            userFolderNotice(m_location.userFolder());
        return;
    case EngineStatus::ChannelExported:
        endExportedChannel();
        return;
    default:
        rateLabel(code);
        return;
    }
}

void StatusDispatch::endExportedChannel() {
    // The export ends with the right channel; between the channels the reserve is kept so that
    // the right channel's text reuses the pages the left one already brought in.
    if (m_rightChannelEnded)
        m_exportList.release();
    else
        m_exportList.clear();
    m_rightChannelEnded = false;
}

void StatusDispatch::writeList(const QString& fileName) {
    // The list is left as it is: the status that follows each file empties it, whether or not the
    // file could be written, and the export goes on with the other channel.
    const ExportLocation::Target target = m_location.prepare();
    const QString path = target.folder + u'/' + fileName;
    if (!target.ready) {
        fileWriteFailed(path, target.reason);
        return;
    }
    const ExportWriteResult result = writeExportFile(path, m_exportList.text());
    if (!result.ok)
        fileWriteFailed(path, result.reason);
}

} // namespace scope
