#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/oscilloscope.h"
#include "capture/capture_session.h"
#include "capture/sound_library.h"
#include "engine/signal_engine.h"
#include "panel/control_panel.h"
#include "support/private_sound_server.h"
#include "support/wait_until.h"

// What the end-to-end tests share: the whole program against a real sound input, the private
// PulseAudio or PipeWire server of the sound test fixtures (or one a test starts itself). pacat plays a known
// signal into one of its null sinks, and the program captures the sink's monitor. With 16-bit
// stereo at the sink's own rate and full volume the path is bit-exact, so the exported files can
// be compared value by value with what was played.

namespace scope::e2e {

struct Message {
    QString title;
    QString text;
};

// One channel pair of a played or exported signal, in pairs.
struct Channels {
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> right;
};

// A pseudo-random stereo signal with a fixed seed. Its first pair is loud in both channels so
// that its start stands out from the silence recorded before it.
inline Channels pseudoRandomSignal(std::size_t pairs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-32768, 32767);
    Channels signal{std::vector<std::int16_t>(pairs), std::vector<std::int16_t>(pairs)};
    for (std::size_t i = 0; i < pairs; ++i) {
        signal.left[i] = static_cast<std::int16_t>(value(random));
        signal.right[i] = static_cast<std::int16_t>(value(random));
    }
    signal.left[0] = 12345;
    signal.right[0] = -23456;
    return signal;
}

// A counting signal: pair i carries i, its low 16 bits on the left and its high bits plus one on
// the right, so that no pair is silent and any lost, repeated or spliced pair shows.
inline Channels countingSignal(std::size_t pairs) {
    Channels signal{std::vector<std::int16_t>(pairs), std::vector<std::int16_t>(pairs)};
    for (std::size_t i = 0; i < pairs; ++i) {
        signal.left[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(i & 0xFFFF));
        signal.right[i] = static_cast<std::int16_t>((i >> 16) + 1);
    }
    return signal;
}

// Writes the signal as raw little-endian 16-bit interleaved pairs, as pacat plays it.
inline bool writeRawSignal(const QString& path, const Channels& signal) {
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(signal.left.size() * 4));
    char* out = bytes.data();
    for (std::size_t i = 0; i < signal.left.size(); ++i) {
        const auto left = static_cast<std::uint16_t>(signal.left[i]);
        const auto right = static_cast<std::uint16_t>(signal.right[i]);
        *out++ = static_cast<char>(left & 0xFF);
        *out++ = static_cast<char>(left >> 8);
        *out++ = static_cast<char>(right & 0xFF);
        *out++ = static_cast<char>(right >> 8);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Reads an export file: one decimal integer per line, every line ended by CR LF. Any other
// content makes the read fail with the byte offset where it went wrong.
inline ::testing::AssertionResult readExportFile(const QString& path, std::vector<std::int16_t>& values) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "cannot open " << path.toStdString();
    const QByteArray text = file.readAll();
    values.clear();
    const char* p = text.constData();
    const char* const end = p + text.size();
    while (p < end) {
        const char* const lineStart = p;
        const bool negative = *p == '-';
        if (negative)
            ++p;
        std::int32_t magnitude = 0;
        const char* const digits = p;
        while (p < end && *p >= '0' && *p <= '9' && p - digits < 6)
            magnitude = magnitude * 10 + (*p++ - '0');
        const bool leadingZero = p - digits > 1 && *digits == '0';
        const std::int32_t value = negative ? -magnitude : magnitude;
        if (p == digits || leadingZero || value < -32768 || value > 32767 || (negative && magnitude == 0) ||
            end - p < 2 || p[0] != '\r' || p[1] != '\n')
            return ::testing::AssertionFailure()
                   << path.toStdString() << ": bad line at byte " << (lineStart - text.constData());
        values.push_back(static_cast<std::int16_t>(value));
        p += 2;
    }
    return ::testing::AssertionSuccess();
}

// Pairs at the start of the export in which both channels are silent.
inline std::size_t leadingSilence(const Channels& exported) {
    std::size_t start = 0;
    while (start < exported.left.size() && exported.left[start] == 0 && exported.right[start] == 0)
        ++start;
    return start;
}

// Whether exported pair `at` is signal pair `from`.
inline bool inPlace(const Channels& exported, std::size_t at, const Channels& signal, std::size_t from) {
    return from < signal.left.size() && exported.left[at] == signal.left[from] &&
           exported.right[at] == signal.right[from];
}

// Whether a silent pair may stand in the place of a signal pair. On PipeWire a player that misses
// a cycle of the server's graph on a loaded machine makes the sink play silence in place of as many
// pairs of the signal (whole cycles of 512 to 2048 pairs, the signal in its place again after
// them), and the sink's monitor, and so the capture, passes that silence on faithfully. A pair out
// of its place, changed or missing is never accepted.
inline bool silenceInPlaceAccepted() {
    return scope::test::fixtureServerKind() == QStringLiteral("pipewire");
}

// Compares `count` exported pairs from `at` with the signal from pair `from` on. Where the server
// lets a silent pair stand for a signal pair, each run of them is counted in `silentRuns`.
inline ::testing::AssertionResult matchesSignal(const Channels& exported, std::size_t at,
                                                const Channels& signal, std::size_t count,
                                                std::size_t from = 0, std::size_t* silentRuns = nullptr) {
    if (at + count > exported.left.size() || from + count > signal.left.size())
        return ::testing::AssertionFailure()
               << "the export holds " << exported.left.size() << " pairs; the signal starts at pair " << at
               << " and should run " << count << " pairs";
    const bool silenceAccepted = silenceInPlaceAccepted();
    bool inSilence = false;
    for (std::size_t i = 0; i < count; ++i) {
        const bool silent = exported.left[at + i] == 0 && exported.right[at + i] == 0;
        if (silenceAccepted && silent && !inPlace(exported, at + i, signal, from + i)) {
            if (!inSilence && silentRuns != nullptr)
                ++*silentRuns;
            inSilence = true;
            continue;
        }
        inSilence = false;
        if (!inPlace(exported, at + i, signal, from + i)) {
            // How long the difference lasts, and what comes after it, tells silence put in from
            // lost pairs.
            std::size_t end = at + i;
            while (end < exported.left.size() && exported.left[end] == 0 && exported.right[end] == 0)
                ++end;
            return ::testing::AssertionFailure()
                   << "exported pair " << at + i << " (" << exported.left[at + i] << ", "
                   << exported.right[at + i] << ") differs from pair " << from + i << " of the signal ("
                   << signal.left[from + i] << ", " << signal.right[from + i] << "); " << count
                   << " pairs were expected from pair " << at << "; " << end - (at + i)
                   << " silent pairs follow"
                   << (end < exported.left.size() ? ", then (" + std::to_string(exported.left[end]) + ", " +
                                                        std::to_string(exported.right[end]) + ")"
                                                  : std::string())
                   << (end < exported.left.size() && inPlace(exported, end, signal, from + (end - at))
                           ? ", the signal in its place again"
                           : "");
        }
    }
    return ::testing::AssertionSuccess();
}

// Runs the event loop, in small steps, until `done` holds or the time is up.
inline bool runUntil(const std::function<bool()>& done, int milliseconds) {
    return scope::test::waitUntil(done, std::chrono::milliseconds(milliseconds)) || done();
}

// The program's main window over a real sound library, with its boxes recorded instead of shown,
// and the tools to drive it: choose an input, play a signal, read the export. A test may drive
// several at once, each on a sink of its own.
class SoundWindow {
public:
    SoundWindow() = default;
    SoundWindow(const SoundWindow&) = delete;
    SoundWindow& operator=(const SoundWindow&) = delete;
    ~SoundWindow() { closeWindow(); }

    // Ends the player and the window; the library goes after the window.
    void closeWindow() {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(5000);
        }
        oscilloscope.reset();
        library.reset();
    }

    // Builds and starts the window over `soundLibrary`, which it keeps until the test ends, and
    // waits until the input list has come, unless told not to.
    void openWindow(std::unique_ptr<SoundLibrary> soundLibrary, bool waitForInputs = true) {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(signalFolder.isValid());
        library = std::move(soundLibrary);
        oscilloscope = std::make_unique<Oscilloscope>(*library, folder.path() + QLatin1Char('/'));
        oscilloscope->showMessage = [this](const QString& title, const QString& text) {
            messages.push_back({title, text});
        };
        oscilloscope->startUp();
        QCoreApplication::processEvents();
        if (waitForInputs) {
            ASSERT_TRUE(runUntil([this] { return oscilloscope->controlPanel()->inputsListed(); }, 10000))
                << "the sound library never listed its inputs";
        }
    }

    template <typename T = QAbstractButton> T* control(const char* name) const {
        return oscilloscope->controlPanel()->findChild<T*>(QString::fromLatin1(name));
    }
    CaptureSession& session() const { return *oscilloscope->captureSession(); }
    SignalEngine& engine() const { return *oscilloscope->engine(); }

    // Picks the input whose entry contains `entry` (an empty text keeps the default input) and
    // types the rate; the sink of that rate receives the played signal.
    void chooseInput(int sinkRate, const QString& entry) {
        sink = QStringLiteral("scope_%1").arg(sinkRate);
        auto* inputs = control<QComboBox>("inputCombo");
        ASSERT_NE(inputs, nullptr);
        if (!entry.isEmpty()) {
            const int index = inputs->findText(entry, Qt::MatchContains);
            ASSERT_GE(index, 0) << "no input " << entry.toStdString() << " among " << inputs->count();
            inputs->setCurrentIndex(index);
        }
        auto* rateEdit = control<QLineEdit>("rateEdit");
        ASSERT_NE(rateEdit, nullptr);
        rateEdit->setText(QString::number(sinkRate));
        rate = sinkRate;
    }
    // Makes the sink's monitor the server's default source (what ALSA's `pulse` device records).
    void makeDefaultSource(int sinkRate) {
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-source"),
                                                        QStringLiteral("scope_%1.monitor").arg(sinkRate)}),
            0)
            << "no PulseAudio daemon answers";
    }

    void click(const char* name) {
        QAbstractButton* button = control(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }
    // Waits until what the controls asked of the sound library is done and answered.
    bool settle(int milliseconds = 5000) {
        const bool idle = runUntil([this] { return session().isLibraryIdle(); }, milliseconds);
        QCoreApplication::processEvents();
        return idle;
    }
    // Waits until the recording holds `pairs` more pairs than now.
    bool recordMore(std::int32_t pairs, int milliseconds) {
        const std::int32_t target = engine().heldCount() + pairs;
        return runUntil([&] { return engine().heldCount() >= target; }, milliseconds);
    }

    // Starts pacat playing the signal into the chosen sink. A second of playback buffer keeps the
    // player from running dry while the program under test keeps both cores busy: a player that
    // runs dry puts silence into the signal, which the capture would faithfully record.
    void play(const Channels& signal) {
        const QString path = signalFolder.filePath(QStringLiteral("signal.raw"));
        ASSERT_TRUE(writeRawSignal(path, signal));
        player.start(QStringLiteral("pacat"),
                     {QStringLiteral("--playback"), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                      QStringLiteral("--rate=%1").arg(rate), QStringLiteral("--channels=2"),
                      QStringLiteral("--latency-msec=1000"), QStringLiteral("--device=") + sink,
                      QStringLiteral("--volume=65536"), path});
        ASSERT_TRUE(player.waitForStarted(5000));
    }
    bool playing() const { return player.state() != QProcess::NotRunning; }
    void waitForPlayerEnd(std::size_t pairs) {
        const int expected = static_cast<int>(pairs * 1000 / static_cast<std::size_t>(rate));
        ASSERT_TRUE(runUntil([this] { return !playing(); }, expected + 10000)) << "pacat did not finish";
        EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
    }

    void readExport(Channels& exported) {
        ASSERT_TRUE(readExportFile(folder.filePath(QStringLiteral("SoundL.txt")), exported.left));
        ASSERT_TRUE(readExportFile(folder.filePath(QStringLiteral("SoundR.txt")), exported.right));
        ASSERT_EQ(exported.left.size(), exported.right.size());
    }

    // Waits for the loss box, which must be the only box, with the controls stopped and the
    // recording ended.
    void expectTheLossBoxOnce(int milliseconds) {
        ASSERT_TRUE(runUntil([this] { return !messages.empty(); }, milliseconds)) << "no loss was reported";
        ASSERT_TRUE(settle());
        ASSERT_EQ(messages.size(), 1u) << messageList();
        EXPECT_EQ(messages[0].title, QStringLiteral("Потеря отсчётов"));
        EXPECT_TRUE(control("startButton")->isEnabled());
        EXPECT_TRUE(control("recordStopRadio")->isChecked());
    }

    // Saves, and finds where a counting signal starts in the files: the index of the first pair
    // after the silence the capture began with, and the signal's own count there.
    void saveAndFindTheSignal(Channels& exported, std::size_t& start, std::size_t& first) {
        click("saveButton");
        ASSERT_NO_FATAL_FAILURE(readExport(exported));
        start = leadingSilence(exported);
        ASSERT_LT(start, exported.left.size());
        first = static_cast<std::uint16_t>(exported.left[start]) +
                (static_cast<std::size_t>(exported.right[start] - 1) << 16);
    }

    // Saves, and checks that the recording holds the counting signal from its first pair on, as
    // one contiguous run that ends before pair `limit` of it: nothing after a gap, never a splice.
    void expectOneRunFromTheStartEndingBefore(const Channels& signal, std::size_t limit) {
        Channels exported;
        std::size_t start = 0;
        std::size_t first = 0;
        ASSERT_NO_FATAL_FAILURE(saveAndFindTheSignal(exported, start, first));
        ASSERT_EQ(first, 0u) << "the signal's start was lost";
        const std::size_t run = exported.left.size() - start;
        ASSERT_LT(run, limit) << "the recording went on past the gap";
        EXPECT_TRUE(matchesSignal(exported, start, signal, run));
    }

    std::string messageList() const {
        std::string list;
        for (const Message& m : messages)
            list.append("[")
                .append(m.title.toStdString())
                .append("] ")
                .append(m.text.toStdString())
                .append("\n");
        return list;
    }

    // The library outlives the window, which stops capture before it is released.
    std::unique_ptr<SoundLibrary> library;
    QTemporaryDir folder;
    QTemporaryDir signalFolder;
    std::unique_ptr<Oscilloscope> oscilloscope;
    std::vector<Message> messages;
    QProcess player;
    QString sink;
    int rate = 0;
};

// A player of silence at 5 ms latency, joining the sink `sink` and leaving it again: on a sink
// with rewinds, each join makes the sink take back what it had rendered ahead for the other
// player, and its monitor's latency moves by as much.
class RewindingPlayer {
public:
    explicit RewindingPlayer(const QString& sink)
        : m_sink(sink) {}
    ~RewindingPlayer() { leave(); }
    RewindingPlayer(const RewindingPlayer&) = delete;
    RewindingPlayer& operator=(const RewindingPlayer&) = delete;

    void join(int rate) {
        m_player.start(QStringLiteral("pacat"),
                       {QStringLiteral("--playback"), QStringLiteral("--raw"),
                        QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(rate),
                        QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=5"),
                        QStringLiteral("--device=") + m_sink, QStringLiteral("/dev/zero")});
        ASSERT_TRUE(m_player.waitForStarted(5000));
    }
    void leave() {
        if (m_player.state() == QProcess::NotRunning)
            return;
        m_player.kill();
        m_player.waitForFinished(5000);
    }

private:
    QString m_sink;
    QProcess m_player;
};

// One window per test, closed when the test ends.
class SoundWindowTest : public ::testing::Test, public SoundWindow {
protected:
    void TearDown() override { closeWindow(); }
};

} // namespace scope::e2e
