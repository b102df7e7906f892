#pragma once

#include <QWidget>

#include <atomic>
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
// `libraryFactory`, so that the window never waits on the sound server; the outcome comes back
// to the GUI thread. Closing the window only hides it; a measurement under way goes on.
//
// GUI thread only.
class ResponseWindow : public QWidget {
    Q_OBJECT
public:
    using LibraryFactory = std::function<std::unique_ptr<SoundLibrary>()>;

    ResponseWindow(QWidget* owner, LibraryFactory libraryFactory);
    // Cancels a measurement under way and waits for its thread.
    ~ResponseWindow() override;

    // The request the controls make now.
    ResponseRequest request() const;
    // Starts a measurement of request(); nothing while one runs.
    void measure();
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

    LibraryFactory m_libraryFactory;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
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
