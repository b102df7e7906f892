#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "capture/portaudio_sound_library.h"
#include "sound_e2e_support.h"

// A throughput check, labelled `perf` and run apart from the functional suite: its threshold
// depends on the machine and on what else runs on it.

#if defined(__SANITIZE_ADDRESS__)
#define SCOPE_E2E_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCOPE_E2E_SANITIZED 1
#endif
#endif

namespace scope::e2e {
namespace {

class ThroughputTest : public SoundWindowTest {};

TEST_F(ThroughputTest, TheProgramKeepsUpWithTheHighestRateAtTheShortestSweep) {
#ifdef SCOPE_E2E_SANITIZED
    GTEST_SKIP() << "drawing speed is not measured under the sanitizers";
#endif
    constexpr int highRate = 192000;
    constexpr std::size_t pairs = 5 * highRate;
    const Channels signal = pseudoRandomSignal(pairs, 444);
    ASSERT_NO_FATAL_FAILURE(openWindow(std::make_unique<PortAudioSoundLibrary>()));
    ASSERT_NO_FATAL_FAILURE(makeDefaultSource(highRate));
    ASSERT_NO_FATAL_FAILURE(chooseInput(highRate, QStringLiteral("pulse")));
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
    auto* rateTimer = oscilloscope->controlPanel()->findChild<QTimer*>(QStringLiteral("rateTimer"));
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
    // Capture runs before the signal starts: the first tick has come.
    ASSERT_TRUE(runUntil([&] { return !seen.empty(); }, 5000));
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
} // namespace scope::e2e
