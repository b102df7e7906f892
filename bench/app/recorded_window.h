#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <vector>

#include "fake_sound_library.h"

class QAbstractButton;

namespace scope {

class Oscilloscope;

// The real main window, started up, holding a full recording (every held index written) that
// was captured through the scripted sound library into the window's own engine, with capture
// stopped and the recording switch back on "Стоп", so that the review buttons and "Сохранить"
// are enabled. Feeding 4,410,000 pairs through the live chain takes seconds, so the window is
// built once, on first use, and shared by every benchmark of the program.
// Call from the GUI thread only.
class RecordedWindow {
public:
    // Builds the window on first use; its failure() says whether the recording succeeded.
    static RecordedWindow& instance();
    // Releases the window, if it was built; call before the QApplication goes.
    static void release();

    ~RecordedWindow();
    RecordedWindow(const RecordedWindow&) = delete;
    RecordedWindow& operator=(const RecordedWindow&) = delete;

    Oscilloscope& oscilloscope() const { return *m_mainWindow; }
    // A control of the control panel by its object name, or nullptr.
    QAbstractButton* button(const char* name) const;
    // Clicks the channel check boxes whose state differs from the one asked for, so that the
    // panel sends the new channel mode to the engine, as the user's clicks would.
    void showChannels(bool left, bool right);
    // The folder the export files go to, with its trailing separator.
    QString programFolder() const { return m_folder.path() + QLatin1Char('/'); }
    // The recorded signal, left and right values interleaved, as the fake sound card gave it.
    const std::vector<std::int16_t>& signal() const { return m_signal; }
    // The texts of the message boxes the window asked for, in order.
    const std::vector<QString>& messages() const { return m_messages; }
    // Empty when the window holds the full recording as intended; otherwise what went wrong.
    const QString& failure() const { return m_failure; }

    // Lets the capture drain, timers and repaints run for about `milliseconds`.
    static void pump(int milliseconds);

private:
    RecordedWindow();
    void record();
    // Waits until a start or stop asked of the sound library has been done and answered.
    void settle();

    FakeSoundLibrary m_library;
    QTemporaryDir m_folder;
    std::unique_ptr<Oscilloscope> m_mainWindow;
    std::vector<std::int16_t> m_signal;
    std::vector<QString> m_messages;
    QString m_failure;
};

} // namespace scope
