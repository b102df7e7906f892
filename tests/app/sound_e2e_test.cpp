#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "capture/portaudio_sound_library.h"
#include "panel/control_panel.h"

// These tests run the whole program against a real sound input: the private PulseAudio daemon of
// the `pulse` test fixture. pacat plays a known signal into one of its null sinks; the sink's
// monitor is the default source that ALSA's `pulse` device records, and PortAudio lists that
// device as an input. With 16-bit stereo at the sink's own rate and full volume the path is
// bit-exact, so the exported files can be compared value by value with what was played.

#if defined(__SANITIZE_ADDRESS__)
#define SCOPE_E2E_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCOPE_E2E_SANITIZED 1
#endif
#endif

namespace {

using scope::MainWindow;

constexpr std::size_t HeldPairs = 4'410'000;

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
Channels pseudoRandomSignal(std::size_t pairs, unsigned seed) {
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

// Writes the signal as raw little-endian 16-bit interleaved pairs, as pacat plays it.
bool writeRawSignal(const QString& path, const Channels& signal) {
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
::testing::AssertionResult readExportFile(const QString& path, std::vector<std::int16_t>& values) {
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
std::size_t leadingSilence(const Channels& exported) {
    std::size_t start = 0;
    while (start < exported.left.size() && exported.left[start] == 0 && exported.right[start] == 0)
        ++start;
    return start;
}

// Compares `count` exported pairs from `at` with the signal from its start.
::testing::AssertionResult matchesSignal(const Channels& exported, std::size_t at, const Channels& signal,
                                         std::size_t count) {
    if (at + count > exported.left.size() || count > signal.left.size())
        return ::testing::AssertionFailure()
               << "the export holds " << exported.left.size() << " pairs; the signal starts at pair " << at
               << " and should run " << count << " pairs";
    for (std::size_t i = 0; i < count; ++i) {
        if (exported.left[at + i] != signal.left[i] || exported.right[at + i] != signal.right[i])
            return ::testing::AssertionFailure()
                   << "exported pair " << at + i << " (" << exported.left[at + i] << ", "
                   << exported.right[at + i] << ") differs from pair " << i << " of the signal ("
                   << signal.left[i] << ", " << signal.right[i] << "); " << count
                   << " pairs were expected from pair " << at;
    }
    return ::testing::AssertionSuccess();
}

class SoundEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(signalFolder.isValid());
        scheme = std::make_unique<MainWindow>(library, folder.path() + QLatin1Char('/'));
        scheme->showMessage = [this](const QString& title, const QString& text) {
            messages.push_back({title, text});
        };
        scheme->startUp();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(5000);
        }
        scheme.reset();
    }

    template <typename T = QAbstractButton> T* control(const char* name) const {
        return scheme->controlPanel()->findChild<T*>(QString::fromLatin1(name));
    }

    // Makes the sink of `rate` the recorded source, picks the `pulse` input and types the rate.
    void chooseInput(int rate) {
        sink = QStringLiteral("scope_%1").arg(rate);
        ASSERT_EQ(QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-source"),
                                                              sink + QStringLiteral(".monitor")}),
                  0)
            << "the pulse test fixture is not running";
        auto* inputs = control<QComboBox>("inputCombo");
        ASSERT_NE(inputs, nullptr);
        const int pulse = inputs->findText(QStringLiteral("pulse"), Qt::MatchExactly);
        ASSERT_GE(pulse, 0) << "no input named pulse among " << inputs->count();
        inputs->setCurrentIndex(pulse);
        auto* rateEdit = control<QLineEdit>("rateEdit");
        ASSERT_NE(rateEdit, nullptr);
        rateEdit->setText(QString::number(rate));
        this->rate = rate;
    }

    void click(const char* name) {
        QAbstractButton* button = control(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }

    // Lets the event loop run, in small steps, until `done` holds or the time is up.
    static bool runUntil(const std::function<bool()>& done, int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > milliseconds)
                return false;
            QTest::qWait(10);
        }
        return true;
    }
    static void runFor(int milliseconds) {
        runUntil([] { return false; }, milliseconds);
    }

    // Starts pacat playing the signal into the chosen sink.
    void play(const Channels& signal) {
        const QString path = signalFolder.filePath(QStringLiteral("signal.raw"));
        ASSERT_TRUE(writeRawSignal(path, signal));
        player.start(QStringLiteral("pacat"),
                     {QStringLiteral("--playback"), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                      QStringLiteral("--rate=%1").arg(rate), QStringLiteral("--channels=2"),
                      QStringLiteral("--device=") + sink, QStringLiteral("--volume=65536"), path});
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

    // The library outlives the scheme, which stops capture before it is released.
    scope::PortAudioSoundLibrary library;
    QTemporaryDir folder;
    QTemporaryDir signalFolder;
    std::unique_ptr<MainWindow> scheme;
    std::vector<Message> messages;
    QProcess player;
    QString sink;
    int rate = 0;
};

TEST_F(SoundEndToEndTest, ARecordingSavedAfterStopHoldsThePlayedSignalBitExact) {
    constexpr std::size_t pairs = 3 * 44100;
    const Channels signal = pseudoRandomSignal(pairs, 20240);
    ASSERT_NO_FATAL_FAILURE(chooseInput(44100));
    click("startButton");
    click("recordStartRadio");
    // Some silence first, so that the signal's start is found inside the recording.
    runFor(300);
    ASSERT_NO_FATAL_FAILURE(play(signal));
    ASSERT_NO_FATAL_FAILURE(waitForPlayerEnd(pairs));
    // The tail of the signal is still on its way through the sink and the capture.
    runFor(700);
    ASSERT_FALSE(control("startButton")->isEnabled()) << "capture stopped early\n" << messageList();

    // Switching recording off stops the capture through the engine's status 0.
    click("recordStopRadio");
    EXPECT_TRUE(control("startButton")->isEnabled());
    click("saveButton");
    EXPECT_TRUE(messages.empty()) << messageList();

    Channels exported;
    ASSERT_NO_FATAL_FAILURE(readExport(exported));
    const std::size_t start = leadingSilence(exported);
    ASSERT_TRUE(matchesSignal(exported, start, signal, pairs));
    // Nothing repeated: after the signal the recording holds only the silence that followed it.
    std::size_t trailing = start + pairs;
    while (trailing < exported.left.size() && exported.left[trailing] == 0 && exported.right[trailing] == 0)
        ++trailing;
    EXPECT_EQ(trailing, exported.left.size()) << "sound after the signal at pair " << trailing;
}

TEST_F(SoundEndToEndTest, AFullBufferStopsTheCaptureOnceAndKeepsTheFirstPairsBitExact) {
    // More than the held arrays take, even after a few seconds of silence before the signal.
    constexpr std::size_t pairs = HeldPairs + 2 * 192000;
    const Channels signal = pseudoRandomSignal(pairs, 19200);
    ASSERT_NO_FATAL_FAILURE(chooseInput(192000));
    click("startButton");
    click("recordStartRadio");
    runFor(300);
    ASSERT_NO_FATAL_FAILURE(play(signal));
    const int duration = static_cast<int>(pairs * 1000 / 192000);
    ASSERT_TRUE(runUntil([this] { return !messages.empty(); }, duration + 5000)) << "the buffer never filled";
    // A later block or rate report must not raise the box again.
    runFor(1500);
    player.kill();
    player.waitForFinished(5000);

    ASSERT_EQ(messages.size(), 1u) << messageList();
    EXPECT_EQ(messages[0].title, QStringLiteral("Буфер заполнен"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Записано 2 х 4 410 000 значений!"));
    EXPECT_TRUE(control("startButton")->isEnabled());
    EXPECT_TRUE(control("recordStartRadio")->isChecked());

    click("saveButton");
    Channels exported;
    ASSERT_NO_FATAL_FAILURE(readExport(exported));
    ASSERT_EQ(exported.left.size(), HeldPairs);
    const std::size_t start = leadingSilence(exported);
    ASSERT_LT(start, HeldPairs / 2) << "the signal starts late in the recording";
    // A full recording keeps the pair that filled it: the file ends with the 4,410,000th pair
    // recorded, and the run of the signal is contiguous up to it.
    ASSERT_TRUE(matchesSignal(exported, start, signal, HeldPairs - start));
}

TEST_F(SoundEndToEndTest, TheProgramKeepsUpWithTheHighestRateAtTheShortestSweep) {
#ifdef SCOPE_E2E_SANITIZED
    GTEST_SKIP() << "drawing speed is not measured under the sanitizers";
#endif
    constexpr int highRate = 192000;
    constexpr std::size_t pairs = 5 * highRate;
    const Channels signal = pseudoRandomSignal(pairs, 444);
    ASSERT_NO_FATAL_FAILURE(chooseInput(highRate));
    auto* length = control<QLineEdit>("lengthEdit");
    ASSERT_NE(length, nullptr);
    length->setText(QStringLiteral("444"));
    QTest::keyClick(length, Qt::Key_Return);
    ASSERT_EQ(length->text(), QStringLiteral("444"));
    auto* left = control<QCheckBox>("leftCheck");
    ASSERT_NE(left, nullptr);
    ASSERT_FALSE(left->isChecked());
    left->click();
    ASSERT_TRUE(left->isChecked());
    ASSERT_TRUE(control<QCheckBox>("rightCheck")->isChecked());

    // The label is read right after the panel's own answer to each tick of the rate timer, and
    // only a tick whose whole second the signal played counts.
    auto* rateTimer = scheme->controlPanel()->findChild<QTimer*>(QStringLiteral("rateTimer"));
    ASSERT_NE(rateTimer, nullptr);
    auto* label = control<QLabel>("processedRateLabel");
    ASSERT_NE(label, nullptr);
    std::vector<int> seen;
    std::vector<int> counted;
    bool playedWholeSecond = false;
    QObject::connect(rateTimer, &QTimer::timeout, label, [&] {
        const int shown = label->text().toInt();
        seen.push_back(shown);
        if (playedWholeSecond && playing())
            counted.push_back(shown);
        playedWholeSecond = playing();
    });

    click("startButton");
    runFor(300);
    ASSERT_NO_FATAL_FAILURE(play(signal));
    ASSERT_NO_FATAL_FAILURE(waitForPlayerEnd(pairs));
    click("stopButton");
    EXPECT_TRUE(messages.empty()) << messageList();

    std::string values;
    for (int v : seen)
        values += std::to_string(v) + " ";
    RecordProperty("rate_label_values", values);
    std::cout << "processedRateLabel at each tick: " << values << "\n";
    ASSERT_FALSE(counted.empty()) << "no tick fell within the signal; labels seen: " << values;
    const int best = *std::max_element(counted.begin(), counted.end());
    EXPECT_GE(best, static_cast<int>(0.97 * highRate))
        << "labels seen: " << values << "; the best of " << counted.size()
        << " ticks within the signal: " << best;
}

} // namespace
