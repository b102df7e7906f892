/*
 * Plays a 1 kHz sine through PulseAudio, captures it in the oscilloscope window and measures its
 * period with the two time cursors. The fixture keeps remembered screen settings out of the run.
 * The test holds the picture on one sweep, steps a cursor over its columns to find where the sine
 * rises, then drags both cursors there with the mouse. The column scan starts only once the
 * picture is held, since a running sweep would change under the cursor.
 */
#include <QAction>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "app/screen_extras.h"
#include "capture/pulse_sound_library.h"
#include "screen/scope_screen.h"
#include "screen/screen_overlay.h"
#include "sound_e2e_support.h"

namespace scope::e2e {
namespace {

using Cursor = ScreenOverlay::Cursor;

class ScreenCursorsSoundTest : public SoundWindowTest {
protected:
    void SetUp() override { QSettings().remove(QStringLiteral("screen")); }
    // The base class shuts down first, so that anything stored up to that point is removed as
    // well.
    void TearDown() override {
        SoundWindowTest::TearDown();
        QSettings().remove(QStringLiteral("screen"));
    }
    ScreenExtras& extras() const { return *oscilloscope->screenExtras(); }
    ScreenOverlay& overlay() const { return *extras().overlay(); }
    // Drags a time cursor with the mouse from where it is to column x.
    void drag(Cursor cursor, int x) {
        ScopeScreen* screen = oscilloscope->scopeScreen();
        const int y = screen->pictureHeight() - 5;
        // The press has to land on the column where the cursor stands now; a press elsewhere
        // begins picking a span.
        QTest::mousePress(screen, Qt::LeftButton, {}, QPoint(overlay().pixel(cursor), y));
        QTest::mouseMove(screen, QPoint(x, y));
        QTest::mouseRelease(screen, Qt::LeftButton, {}, QPoint(x, y));
    }
};

TEST_F(ScreenCursorsSoundTest, CursorsOnTwoRisesOfAPlayedSineReadItsPeriodAndFrequency) {
    constexpr int rate = 48000;
    constexpr std::size_t pairs = 6 * rate;
    Channels signal{std::vector<std::int16_t>(pairs), std::vector<std::int16_t>(pairs)};
    for (std::size_t i = 0; i < pairs; ++i)
        signal.left[i] =
            static_cast<std::int16_t>(std::lround(20000 * std::sin(2 * std::numbers::pi * i / 48.0)));
    ASSERT_NO_FATAL_FAILURE(openWindow(std::make_unique<PulseSoundLibrary>()));
    ASSERT_NO_FATAL_FAILURE(chooseInput(rate, QStringLiteral("Scope-%1").arg(rate)));
    auto* length = control<QLineEdit>("lengthEdit");
    length->setText(QStringLiteral("444"));
    QTest::keyClick(length, Qt::Key_Return);
    click("leftCheck");
    extras().cursorsAction()->setChecked(true);
    ASSERT_NO_FATAL_FAILURE(play(signal));
    click("startButton");
    ASSERT_TRUE(settle());

    // Once the sine fills the sweeps, the screen is held on a complete one, which the cursors read.
    ASSERT_TRUE(runUntil(
        [&] {
            extras().refresh();
            const auto& value = extras().readout().values[1];
            // The smallest played sample off a zero crossing is 20000 sin(2π/48), about 2611, so
            // 1000 tells the sine from silence.
            return value && std::abs(value->left) > 1000;
        },
        8000))
        << messageList();
    extras().holdAction()->setChecked(true);
    ASSERT_TRUE(runUntil([&] { return oscilloscope->scopeScreen()->held(); }, 3000)) << messageList();

    // The columns where the left channel rises through 0, read off the screen with a cursor.
    const int width = oscilloscope->scopeScreen()->pictureWidth();
    std::vector<int> rises;
    std::optional<std::int16_t> before;
    for (int x = 0; x < width; ++x) {
        overlay().setPixel(Cursor::Time1, x);
        const auto& value = extras().readout().values[0];
        ASSERT_TRUE(value) << "column " << x;
        // Column 0 has nothing before it and cannot count as a rise.
        if (before && *before <= 0 && value->left > 0)
            rises.push_back(x);
        before = value->left;
    }
    ASSERT_GE(rises.size(), 3u);
    overlay().setPixel(Cursor::Time2, width - 1);
    // Both time cursors stand on the last column here, as the scan left Time1 there. The press has
    // to take Time1, or the check of its column below fails.
    drag(Cursor::Time1, rises[1]);
    drag(Cursor::Time2, rises[2]);
    ASSERT_EQ(overlay().pixel(Cursor::Time1), rises[1]);
    ASSERT_EQ(overlay().pixel(Cursor::Time2), rises[2]);

    const auto& readout = extras().readout();
    const double delta = readout.seconds[1] - readout.seconds[0];
    EXPECT_NEAR(delta, 0.001, 1.0 / rate) << readout.pairs[0] << " to " << readout.pairs[1];
    // This is the tighter check of the two: one pair off, 48000 / 47 = 1021 Hz, is already outside
    // it.
    EXPECT_NEAR(1.0 / delta, 1000.0, 20.0);
    const QStringList lines = overlay().readout();
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Δt = "))) << lines[1].toStdString();
    EXPECT_TRUE(oscilloscope->captureSession()->isRunning());
    EXPECT_TRUE(messages.empty()) << messageList();
}

} // namespace
} // namespace scope::e2e
