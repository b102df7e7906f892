#pragma once

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "capture/sound_library.h"
#include "response_view/response_measurement.h"

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QPushButton;

namespace scope {

class ResponsePlot;

// The frequency and phase response window ("АЧХ и ФЧХ"): the output that plays the sweep, the
// input whose two channels take the device's output and the reference, which channel is which,
// the range, level and length of the sweep; a measurement, its plot with the delay between the
// channels, and the export of its trusted points as CSV.
//
// A measurement runs on a thread of its own with a sound library of its own, made by
// `libraryFactory` on that thread as it starts and owned by it, so that the window never waits on the
// sound server; the outcome comes back to the GUI thread. Closing the window only hides it; a
// measurement under way goes on. The window and the thread share only the measurement's state
// (its cancel flag, whether it ended, and whom to tell), so a thread that a hung server holds up
// can be left behind when the window goes.
//
// GUI thread only.
class ResponseWindow : public QWidget {
    Q_OBJECT
public:
    using LibraryFactory = std::function<std::unique_ptr<SoundLibrary>()>;

    ResponseWindow(QWidget* owner, LibraryFactory libraryFactory);
    // How long the window waits, when it goes, for a cancelled measurement's thread to end before
    // it leaves the thread behind.
    static constexpr std::chrono::milliseconds ExitWait{1000};

    // Cancels a measurement under way and waits at most ExitWait for its thread.
    ~ResponseWindow() override;

    // The request the controls make now.
    ResponseRequest request() const;
    // Starts a measurement of request(); nothing while one runs.
    void measure();
    // Asks a measurement under way to end at once: what the sound system holds of the sweep is
    // dropped, and the measurement ends as cancelled.
    void cancel();
    bool isMeasuring() const { return m_worker.joinable() && !m_done; }
    // Shows an outcome as a finished measurement does.
    void showOutcome(const ResponseOutcome& outcome, const ResponseRequest& request);
    // Writes the trusted points of the response shown to `path`; false, with the reason in the
    // status line, when there is none or the file cannot be written.
    bool exportCsv(const QString& path);

    const std::optional<FrequencyResponse>& response() const { return m_response; }
    ResponsePlot* plot() const { return m_plot; }
    QLabel* status() const { return m_status; }
    QComboBox* outputChoice() const { return m_output; }
    QComboBox* inputChoice() const { return m_input; }

signals:
    // A measurement ended, however it did.
    void measured();

private:
    // The fields of the request: output, input, channels, range, level, length and rate.
    QFormLayout* buildForm();
    void chooseExportFile();
    void finishMeasurement(const ResponseOutcome& outcome, const ResponseRequest& request);
    QString failureText(const ResponseOutcome& outcome) const;

    struct Measurement;

    LibraryFactory m_libraryFactory;
    std::thread m_worker;
    // What the window shares with the thread of the measurement under way or the last one.
    std::shared_ptr<Measurement> m_measurement;
    bool m_done = true;
    std::optional<FrequencyResponse> m_response;

    QComboBox* m_output = nullptr;
    QComboBox* m_input = nullptr;
    QComboBox* m_deviceChannel = nullptr;
    QDoubleSpinBox* m_from = nullptr;
    QDoubleSpinBox* m_to = nullptr;
    QDoubleSpinBox* m_level = nullptr;
    QDoubleSpinBox* m_seconds = nullptr;
    QComboBox* m_rate = nullptr;
    QPushButton* m_measure = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_status = nullptr;
    ResponsePlot* m_plot = nullptr;
};

} // namespace scope
