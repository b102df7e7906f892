/*
 * Builds the response window: a form for the devices and the sweep, buttons to measure and to
 * save, a status line and a plot. measure() turns the form into a request and runs it on a thread
 * with a library of its own; the outcome comes back through the event loop to finishMeasurement,
 * which shows it. The thread and the window share only a Measurement, whose mutex settles whether
 * there is still a window to post to, so either may go first. The last good response is kept for
 * the CSV export.
 */
#include "response_view/response_window.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "export/export_file_writer.h"
#include "fields/number_field.h"
#include "language/program_translation.h"
#include "response_view/response_plot.h"

namespace scope {

namespace {

// The range and the decimals are set before the value, because the box clamps and rounds a value
// as it is set: with the default maximum of 99.99, 20000 would be cut down.
QDoubleSpinBox* spinBox(QWidget* parent, double low, double high, double value, int decimals,
                        const QString& suffix) {
    auto* box = new NumberField(parent);
    box->setRange(low, high);
    box->setDecimals(decimals);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

} // namespace

ResponseWindow::ResponseWindow(QWidget* owner, LibraryFactory libraryFactory)
    : QWidget(owner, Qt::Window)
    , m_libraryFactory(std::move(libraryFactory)) {
    setObjectName(QStringLiteral("responseWindow"));
    setWindowTitle(tr("АЧХ и ФЧХ"));
    // The number fields write and read figures as the rest of the program does.
    setLocale(numberLocale());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buildForm());

    auto* buttons = new QHBoxLayout;
    m_measure = new QPushButton(tr("Измерить"), this);
    m_measure->setObjectName(QStringLiteral("responseMeasure"));
    m_export = new QPushButton(tr("Сохранить CSV…"), this);
    m_export->setEnabled(false);
    buttons->addWidget(m_measure);
    buttons->addWidget(m_export);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_status =
        new QLabel(tr("Развёртка идёт на оба канала выхода; опорный канал входа берёт её напрямую."), this);
    m_status->setObjectName(QStringLiteral("responseStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_plot = new ResponsePlot(this);
    layout->addWidget(m_plot, 1);

    // A figure a field refuses is told on the status line, with the range it takes.
    for (NumberField* field : findChildren<NumberField*>())
        connect(field, &NumberField::refused, m_status, &QLabel::setText);
    connect(m_measure, &QPushButton::clicked, this, &ResponseWindow::measure);
    connect(m_export, &QPushButton::clicked, this, &ResponseWindow::chooseExportFile);
}

QFormLayout* ResponseWindow::buildForm() {
    auto* form = new QFormLayout;
    m_output = new QComboBox(this);
    m_output->setEditable(true);
    m_output->setObjectName(QStringLiteral("responseOutput"));
    m_output->setToolTip(tr("Выход, на оба канала которого идёт развёртка; пусто — выход по умолчанию"));
    form->addRow(tr("Выход:"), m_output);
    m_input = new QComboBox(this);
    m_input->setEditable(true);
    m_input->setObjectName(QStringLiteral("responseInput"));
    m_input->setToolTip(tr("Вход, один канал которого берёт выход устройства, другой — сигнал генератора"));
    form->addRow(tr("Вход:"), m_input);
    m_deviceChannel = new QComboBox(this);
    m_deviceChannel->addItem(tr("левый — устройство, правый — опорный"), 0);
    m_deviceChannel->addItem(tr("правый — устройство, левый — опорный"), 1);
    form->addRow(tr("Каналы:"), m_deviceChannel);
    auto* range = new QHBoxLayout;
    // The two limits are independent, so the boxes accept a range that falls or passes half the
    // rate; measure() catches that.
    m_from = spinBox(this, 1, 90000, 20, 1, tr(" Гц"));
    m_to = spinBox(this, 10, 95000, 20000, 0, tr(" Гц"));
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("—"), this));
    range->addWidget(m_to);
    form->addRow(tr("Диапазон:"), range);
    auto* sweep = new QHBoxLayout;
    m_level = spinBox(this, -60, 0, -6, 1, tr(" дБFS"));
    m_seconds = spinBox(this, 0.1, 60, 3, 1, tr(" с"));
    m_rate = new QComboBox(this);
    for (const int rate : {44100, 48000, 96000, 192000})
        m_rate->addItem(tr("%1 Гц").arg(rate), rate);
    m_rate->setCurrentIndex(1);
    sweep->addWidget(m_level);
    sweep->addWidget(m_seconds);
    sweep->addWidget(m_rate);
    form->addRow(tr("Уровень, длительность, частота:"), sweep);
    return form;
}

// What a measurement's thread shares with the window. The thread keeps its own reference, so
// it finds this alive when the window has gone without it.
struct ResponseWindow::Measurement {
    // Polled by the thread without the lock while it measures, hence atomic; mutex guards ended
    // and window.
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::condition_variable changed;
    // The thread has posted its outcome, or found no window to post it to.
    bool ended = false;
    // Whom the outcome goes to; null once the window has gone. The thread posts to it with the
    // lock held, so the window is never deleted between the look and the post.
    ResponseWindow* window = nullptr;
};

ResponseWindow::~ResponseWindow() {
    if (!m_worker.joinable())
        return;
    m_measurement->cancel = true;
    std::unique_lock lock(m_measurement->mutex);
    // wait_for gives up the lock while it waits, so the thread can take it to post and set ended.
    // If ended is already true it returns at once.
    const bool ended =
        m_measurement->changed.wait_for(lock, ExitWait, [this] { return m_measurement->ended; });
    // Done under the lock, also after a timeout: a thread that finishes later finds null and posts
    // nothing. A call already queued is dropped by Qt together with the window.
    m_measurement->window = nullptr;
    lock.unlock();
    // A thread that a hung server holds up is left to the process's exit rather than waited for;
    // it owns its library and shares nothing else with the window.
    if (ended)
        m_worker.join();
    else
        m_worker.detach();
}

void ResponseWindow::cancel() {
    // Only raises the flag; the run ends when it next looks at it, and its outcome still arrives
    // through finishMeasurement.
    if (m_measurement)
        m_measurement->cancel = true;
}

ResponseRequest ResponseWindow::request() const {
    ResponseRequest request;
    request.output = m_output->currentText().toStdString();
    request.input = m_input->currentText().toStdString();
    request.deviceChannel = m_deviceChannel->currentData().toInt();
    request.sweep.rate = m_rate->currentData().toInt();
    request.sweep.fromHz = m_from->value();
    request.sweep.toHz = m_to->value();
    request.sweep.levelDbfs = m_level->value();
    request.sweep.seconds = m_seconds->value();
    return request;
}

void ResponseWindow::measure() {
    if (isMeasuring())
        return;
    // A copy of the form at this moment: the fields may be edited during the run, and the plot
    // must use the range that was measured.
    const ResponseRequest wanted = request();
    // The fields and the list of rates already keep the rate, duration and level within bounds, so
    // the message speaks of the range alone. At 44100 Hz an upper end of 30000 Hz is refused, as
    // it lies above 22050 Hz.
    if (logSweepProblem(wanted.sweep) != LogSweepProblem::None) {
        m_status->setText(tr("Диапазон должен расти и лежать ниже половины частоты дискретизации."));
        return;
    }
    // A finished thread stays joinable, and assigning a new thread over a joinable one would
    // terminate the program.
    if (m_worker.joinable())
        m_worker.join();
    m_done = false;
    m_measurement = std::make_shared<Measurement>();
    m_measurement->window = this;
    m_measure->setEnabled(false);
    m_status->setText(tr("Измерение: развёртка %1 с…").arg(wanted.sweep.seconds));
    // The thread makes its library at once and owns it; it shares nothing with the window but
    // the measurement's state.
    m_worker = std::thread([measurement = m_measurement, factory = m_libraryFactory, wanted] {
        std::unique_ptr<SoundLibrary> library = factory();
        const ResponseOutcome outcome = measureResponse(*library, wanted, measurement->cancel);
        // Released before the lock is taken and ended is set: a library slow to close neither
        // blocks the window on the mutex nor escapes the destructor's time limit.
        library.reset();
        const std::lock_guard lock(measurement->mutex);
        if (ResponseWindow* window = measurement->window) {
            // Queued, so finishMeasurement runs on the window's thread, the only one that may
            // touch widgets; the lambda carries its own copies of the outcome and the request.
            QMetaObject::invokeMethod(
                window, [window, outcome, wanted] { window->finishMeasurement(outcome, wanted); },
                Qt::QueuedConnection);
        }
        // Set whether or not there was a window. After this the thread has only to wake the waiter
        // and let go of what it holds, so the destructor's join has little left to wait for.
        measurement->ended = true;
        measurement->changed.notify_all();
    });
}

void ResponseWindow::finishMeasurement(const ResponseOutcome& outcome, const ResponseRequest& request) {
    m_done = true;
    m_measure->setEnabled(true);
    showOutcome(outcome, request);
    emit measured();
}

void ResponseWindow::showOutcome(const ResponseOutcome& outcome, const ResponseRequest& request) {
    // A failure changes only the status line: the earlier curve and its response stay, and can
    // still be saved.
    if (outcome.failure != ResponseFailure::None || !outcome.response) {
        m_status->setText(failureText(outcome));
        return;
    }
    m_response = outcome.response;
    m_export->setEnabled(true);
    m_plot->setResponse(*m_response, request.sweep.fromHz, request.sweep.toHz);
    int trusted = 0;
    for (const ResponsePoint& point : m_response->points)
        trusted += point.trusted ? 1 : 0;
    // The delay may be negative (the device's channel ahead): the sign goes before the count,
    // whose word follows the count's size.
    const std::int64_t delay = m_response->delayPairs;
    const QString pairs = (delay < 0 ? QStringLiteral("-") : QString()) +
                          tr("%n пар", "the delay between the channels", static_cast<int>(std::abs(delay)));
    // QString::number writes a point in any locale, so it is exchanged for the program's
    // separator. Three decimals tell single pairs apart: one at 48000 Hz is 0.021 ms.
    m_status->setText(
        tr("Задержка между каналами: %1 (%2 мс), убрана из фазы. Надёжных точек: %3 из %4; "
           "бледные — низкая когерентность или нет сигнала.")
            .arg(pairs)
            .arg(QString::number(m_response->delaySeconds * 1000, 'f', 3).replace(u'.', decimalSeparator()))
            .arg(trusted)
            .arg(m_response->points.size()));
}

QString ResponseWindow::failureText(const ResponseOutcome& outcome) const {
    const QString library =
        outcome.code != 0
            ? QStringLiteral(" (%1: %2)").arg(outcome.code).arg(QString::fromStdString(outcome.libraryText))
            : QString();
    switch (outcome.failure) {
    case ResponseFailure::Open:
        return tr("Звуковая система не отвечает") + library;
    case ResponseFailure::NoSuchInput:
        return tr("Нет такого входа (или подходит несколько): уточните название.");
    case ResponseFailure::NoSuchOutput:
        return tr("Нет такого выхода (или подходит несколько): уточните название.");
    case ResponseFailure::CaptureStart:
        return tr("Вход не запустился") + library;
    case ResponseFailure::PlaybackStart:
        return tr("Выход не запустился") + library;
    case ResponseFailure::NoSignal:
        return tr("Вход ничего не дал.");
    case ResponseFailure::Lost:
        return tr("Во время развёртки пропали отсчёты; измерьте снова.");
    case ResponseFailure::StreamEnded:
        return tr("Звуковая система прервала вход или выход") + library;
    case ResponseFailure::NoStimulus:
        // A span is given when the sweep was found but has gaps; it is empty when the reference
        // matched the sweep too weakly to place it.
        if (outcome.unfollowed.octaves() > 0)
            return tr("Опорный канал не получил развёртку от %1 до %2 Гц: выход пропал во время развёртки "
                      "или "
                      "соединён не с ним.")
                .arg(QString::number(outcome.unfollowed.fromHz, 'f', 0),
                     QString::number(outcome.unfollowed.toHz, 'f', 0));
        return tr("Опорный канал не получил развёртку: соедините выход с ним.");
    case ResponseFailure::NotFollowed:
        return tr("Канал устройства не следует за опорным от %1 до %2 Гц: проверьте, что устройство "
                  "включено и его выход подключён.")
            .arg(QString::number(outcome.unfollowed.fromHz, 'f', 0),
                 QString::number(outcome.unfollowed.toHz, 'f', 0));
    case ResponseFailure::Cancelled:
    case ResponseFailure::None:
        break;
    }
    return tr("Измерение прервано.");
}

bool ResponseWindow::exportCsv(const QString& path) {
    // Without a response this returns false and shows no message; a failed write is told on the
    // status line.
    if (!m_response)
        return false;
    const std::string text = frequencyResponseCsv(*m_response);
    const ExportWriteResult written = writeExportFile(path, text);
    if (!written.ok)
        m_status->setText(tr("Не удалось записать %1: %2").arg(path, written.reason));
    return written.ok;
}

void ResponseWindow::chooseExportFile() {
    // A dialog of its own, opened without an event loop of its own: a measurement's end may
    // arrive while it is shown.
    auto* dialog = new QFileDialog(this, tr("Сохранить АЧХ и ФЧХ"), QString(), tr("CSV (*.csv)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Saves the response held when the file is chosen, so one that arrives while the dialog is
    // open is the one written. exportCsv reports a failed write itself, so its result is not
    // needed here.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) { exportCsv(path); });
    dialog->open();
}

} // namespace scope
