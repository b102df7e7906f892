/*
 * Runs the generator's window against a fake sound library that the tests drain by hand, so
 * playback moves on as samples are pulled. Settings go into the window, start() begins playback,
 * and the pulled pairs are compared with those of a separate SignalGenerator given the same
 * settings. Messages, playing changes and output refreshes are recorded by the fixture and
 * checked. Much of this completes after the call that caused it, so the tests poll with waitUntil
 * before they read a result.
 */
#include <QLabel>
#include <QSettings>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "fake_sound_library.h"
#include "generator/signal_generator.h"
#include "generator_view/generator_window.h"
#include "language/program_translation.h"
#include "support/number_fields.h"
#include "support/wait_until.h"

namespace scope {
namespace {

// Low enough for short numbers: half of it is 4000 Hz, the limit the refusal tests look for, and a
// 5 ms fade is 40 pairs.
constexpr std::int32_t Rate = 8000;
// What the player keeps ahead at Rate.
constexpr std::size_t AheadPairs = static_cast<std::size_t>(Rate) * PlaybackPlayer::PlaybackAheadMs / 1000;

// Frequencies are in thousandths of a hertz: 1000000 is 1000 Hz and 450000 is 450 Hz, both under
// the 4000 Hz limit at Rate. The channels differ in every field set here, so swapped channels
// would show in a comparison.
GeneratorSettings sineAndSquare() {
    GeneratorSettings settings;
    settings.left.waveform = Waveform::Sine;
    settings.left.frequencyMilliHz = 1000000;
    settings.left.level = -6.0;
    settings.right.waveform = Waveform::Square;
    settings.right.frequencyMilliHz = 450000;
    settings.right.level = -12.0;
    settings.right.dutyPercent = 30.0;
    return settings;
}

// The pairs a generator of its own computes for the same settings: what the window must play.
std::vector<std::int16_t> expectedPairs(const GeneratorSettings& settings, std::size_t pairs) {
    SignalGenerator generator(Rate);
    generator.setSettings(settings);
    // Starting here puts the fade in at the head of the result, so it matches only pairs pulled
    // from the very beginning of a playback.
    generator.start();
    std::vector<std::int16_t> samples(pairs * 2);
    generator.generate(samples.data(), pairs);
    return samples;
}

// Holds a window on a fake library and records what the window reports. The library is declared
// before the window that is built on it, so it is destroyed after it.
class GeneratorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // QSettings outlives a test, so choices stored by an earlier one are removed before the
        // window is built.
        QSettings().remove(QStringLiteral("generator"));
        // The order matters: a selected output is checked by its index here, so "Line out" is 1.
        library.outputNames = {"Speakers", "Line out"};
        window = std::make_unique<GeneratorWindow>(library);
        // Replaces the message box with a record, so a test can count the messages and read their
        // texts.
        window->showMessage = [this](const QString& title, const QString& text) {
            titles.push_back(title);
            texts.push_back(text);
        };
        // Zero means there is no capture, and the window then plays at its own rate.
        window->captureRate = [] { return 0; };
        QObject::connect(window.get(), &GeneratorWindow::playingChanged,
                         [this](bool on) { playing.push_back(on); });
        QObject::connect(window.get(), &GeneratorWindow::outputsRefreshed, [this] { ++refreshed; });
    }
    std::vector<std::int16_t> pull(std::size_t pairs) {
        // The filler 77 keeps samples the library left unwritten from passing as silence. A pair
        // is two 16-bit samples, hence pairs * 2 samples but pairs * 4 bytes.
        std::vector<std::int16_t> out(pairs * 2, 77);
        EXPECT_TRUE(library.pull(out.data(), pairs * 4));
        return out;
    }
    bool libraryPlaying() {
        return test::waitUntil([this] { return library.isPlaying(); });
    }
    // The label must exist already, since the found pointer is used unchecked.
    QString status() const { return window->findChild<QLabel*>(QStringLiteral("generatorStatus"))->text(); }

    FakeSoundLibrary library;
    std::unique_ptr<GeneratorWindow> window;
    std::vector<QString> titles;
    std::vector<QString> texts;
    std::vector<bool> playing;
    int refreshed = 0;
};

TEST_F(GeneratorWindowTest, PlaysTheSettingsOnTheChosenOutputAtItsOwnRate) {
    window->chooseOutput(QStringLiteral("Line out"));
    ASSERT_TRUE(test::waitUntil([&] { return refreshed == 1; }));
    EXPECT_EQ(window->outputName(), QStringLiteral("Line out"));
    window->setSettings(sineAndSquare());
    EXPECT_EQ(window->settings(), sineAndSquare());
    window->setRateAsCapture(false);
    window->setOwnRate(Rate);
    window->start();
    ASSERT_TRUE(libraryPlaying());
    EXPECT_EQ(library.selectedOutput(), 1);
    EXPECT_EQ(library.count("startPlayback"), 1U);
    // The count above shows one start; this finds the call together with its argument, so a start
    // at another rate fails.
    EXPECT_EQ(std::find(library.calls.begin(), library.calls.end(),
                        FakeSoundLibrary::Call{"startPlayback", {Rate}}) != library.calls.end(),
              true);
    EXPECT_EQ(playing, std::vector<bool>{true});
    // Pulls exactly what is kept ahead, so the comparison begins with the fade in and asks for
    // nothing beyond it.
    EXPECT_EQ(pull(AheadPairs), expectedPairs(sineAndSquare(), AheadPairs));
}

TEST_F(GeneratorWindowTest, TheCapturesRateIsTakenWhenThereIsOne) {
    window->captureRate = [] { return 44100; };
    EXPECT_EQ(window->playbackRate(), 44100);
    // The capture still reports 44100 here, so 96000 shows that the window's own rate wins once
    // the choice is off.
    window->setRateAsCapture(false);
    window->setOwnRate(96000);
    EXPECT_EQ(window->playbackRate(), 96000);
    window->setRateAsCapture(true);
    window->captureRate = [] { return 0; };
    EXPECT_EQ(window->playbackRate(), 96000) << "without a capture its own rate";
}

TEST_F(GeneratorWindowTest, AChangeIsHeardOnceTheRingAheadHasPlayedAndAStopFadesOut) {
    GeneratorSettings settings;
    settings.left.waveform = Waveform::Dc;
    settings.left.level = 50.0;
    settings.left.levelUnit = LevelUnit::Percent;
    window->setSettings(settings);
    window->setRateAsCapture(false);
    window->setOwnRate(Rate);
    window->start();
    ASSERT_TRUE(libraryPlaying());
    settings.left.level = 25.0;
    window->setSettings(settings);
    // What was computed before the change plays first; everything computed after it is new.
    std::vector<std::int16_t> before = pull(AheadPairs);
    // Samples alternate left and right, so size - 2 is the left sample of the last pair, well
    // clear of the fade in at the start. Half of full scale rounds to 16384, and the 25 % set
    // above to 8192.
    EXPECT_EQ(before[before.size() - 2], 16384) << "50 % of full scale";
    // Takes one pair of 4 bytes at a time until the new level arrives; a pull that fails is simply
    // tried again.
    ASSERT_TRUE(test::waitUntil([&] { return library.pull(before.data(), 4) && before[0] == 8192; }));

    window->stop();
    EXPECT_TRUE(window->isPlaying()) << "until its fade has played";
    std::vector<std::int16_t> tail;
    // The pulling has to go on while waiting, because the fade ends only as its pairs are taken.
    // Each turn takes 100 pairs, and a failed pull adds nothing to the tail.
    ASSERT_TRUE(test::waitUntil([&] {
        std::vector<std::int16_t> block(2 * 100);
        if (library.pull(block.data(), block.size() * 2))
            tail.insert(tail.end(), block.begin(), block.end());
        return !window->isPlaying();
    }));
    EXPECT_EQ(playing, (std::vector<bool>{true, false}));
    // The left samples from the first fading one: they fall to silence over 5 ms (40 pairs).
    std::vector<std::int16_t> left;
    for (std::size_t index = 0; index < tail.size(); index += 2)
        left.push_back(tail[index]);
    // The steady level is exactly 8192, so the first smaller sample marks the fade.
    const auto firstFading = std::find_if(left.begin(), left.end(), [](std::int16_t s) { return s < 8192; });
    ASSERT_NE(firstFading, left.end());
    const std::vector<std::int16_t> fading(firstFading, left.end());
    // Read backwards the samples must be ascending, which means that forwards the level never
    // rises again, neither within the fade nor after it. Equal neighbours are allowed.
    EXPECT_TRUE(std::is_sorted(fading.rbegin(), fading.rend()));
    const auto silent = std::find(fading.begin(), fading.end(), 0);
    ASSERT_NE(silent, fading.end());
    // 5 ms at 8000 pairs a second is 40. Both ends are found by their sample values, so the
    // distance may be one pair off.
    EXPECT_NEAR(silent - fading.begin(), 40, 1);
    // The window may report its end before the library has stopped, so the stop is counted only
    // after this wait.
    ASSERT_TRUE(test::waitUntil([&] { return window->isPlaying() || !library.isPlaying(); }));
    EXPECT_EQ(library.count("stopPlayback"), 1U);
}

TEST_F(GeneratorWindowTest, AnUnderrunIsToldOnceWithABoxAndCountedOnTheStatusLine) {
    window->setSettings(sineAndSquare());
    window->setRateAsCapture(false);
    window->setOwnRate(Rate);
    window->start();
    ASSERT_TRUE(libraryPlaying());
    // Asks for 25 pairs more than are kept ahead, and that shortfall is the number the message
    // must give.
    pull(AheadPairs + 25);
    ASSERT_TRUE(test::waitUntil([&] { return titles.size() == 1; }));
    EXPECT_EQ(titles[0], GeneratorWindow::underrunTitle());
    EXPECT_TRUE(texts[0].contains(QStringLiteral("25"))) << texts[0].toStdString();
    ASSERT_TRUE(test::waitUntil(
        [&] { return window->findChild<QLabel*>(QStringLiteral("generatorStatus")) != nullptr; }));
    const std::size_t queued = AheadPairs;
    // Five more missing pairs bring the total to 25 + 5 = 30. The status line shows the sum for
    // the playback, not the latest shortfall.
    pull(queued + 5);
    ASSERT_TRUE(test::waitUntil([&] { return status().contains(QStringLiteral("30")); }))
        << status().toStdString();
    EXPECT_EQ(titles.size(), 1U) << "one box a playback";
    EXPECT_TRUE(window->isPlaying());
}

TEST_F(GeneratorWindowTest, AFailedStartAndAnEndedStreamAreToldWithTheLibrarysCode) {
    library.playbackStartResult = false;
    library.playbackErrorCode = 7;
    window->start();
    ASSERT_TRUE(test::waitUntil([&] { return titles.size() == 1; }));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("7")));
    EXPECT_FALSE(window->isPlaying());
    // The same window must be able to start again after a failure. That start adds no message, so
    // the ended stream brings the second one.
    library.playbackStartResult = true;
    window->start();
    ASSERT_TRUE(libraryPlaying());
    ASSERT_TRUE(library.endPlayback(9));
    ASSERT_TRUE(test::waitUntil([&] { return titles.size() == 2; }));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("9")));
    EXPECT_FALSE(window->isPlaying());
}

TEST_F(GeneratorWindowTest, AFrequencyAboveHalfTheRateIsRefusedWithABox) {
    GeneratorSettings settings = sineAndSquare();
    // 5000 Hz, above the 4000 Hz that a rate of 8000 allows. The rate is set only afterwards, so
    // the refusal belongs to start().
    settings.left.frequencyMilliHz = 5000000;
    window->setSettings(settings);
    window->setRateAsCapture(false);
    window->setOwnRate(Rate);
    window->start();
    EXPECT_FALSE(window->isPlaying());
    // Checked without waiting: the refusal comes within start(), before the library is asked to
    // play. Setting the value while stopped brought no message of its own.
    ASSERT_EQ(titles.size(), 1U);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("4000"))) << texts[0].toStdString();
    EXPECT_EQ(library.count("startPlayback"), 0U);
}

// While playing, a frequency the rate cannot play is refused as at a start: the fields go back to
// what plays, and what plays does not change.
TEST_F(GeneratorWindowTest, AFrequencyAboveHalfTheRateWhilePlayingIsRefusedAndTheFieldsShowWhatPlays) {
    window->setSettings(sineAndSquare());
    window->setRateAsCapture(false);
    window->setOwnRate(Rate);
    window->start();
    ASSERT_TRUE(libraryPlaying());
    GeneratorSettings tooHigh = sineAndSquare();
    tooHigh.left.frequencyMilliHz = 5000000;
    window->setSettings(tooHigh);
    EXPECT_TRUE(window->isPlaying());
    // Here setSettings() itself refuses, since a playback already fixes the rate.
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("4000"))) << texts[0].toStdString();
    // The fields of a sweep hold within half the rate whatever is set; those that play must match.
    for (const auto& [shown, played] : {std::pair(window->settings().left, sineAndSquare().left),
                                        std::pair(window->settings().right, sineAndSquare().right)}) {
        EXPECT_EQ(shown.waveform, played.waveform);
        EXPECT_EQ(shown.frequencyMilliHz, played.frequencyMilliHz);
        EXPECT_EQ(shown.level, played.level);
    }
    EXPECT_EQ(pull(AheadPairs), expectedPairs(sineAndSquare(), AheadPairs));
}

TEST_F(GeneratorWindowTest, TheChoicesAreRememberedAndAnUnknownOutputIsTold) {
    window->restoreSettings();
    // Each refresh is awaited by its running count, so a later step cannot take an earlier refresh
    // for its own.
    ASSERT_TRUE(test::waitUntil([&] { return refreshed == 1; }));
    GeneratorSettings settings = sineAndSquare();
    settings.rightAsLeft = true;
    settings.rightPhaseDegrees = 90;
    window->setSettings(settings);
    window->chooseOutput(QStringLiteral("Speakers"));
    ASSERT_TRUE(test::waitUntil([&] { return refreshed == 2; }));
    window->setRateAsCapture(false);
    window->setOwnRate(22050);

    // A second window stands in for the next run of the program. Nothing is saved explicitly, so
    // the first window must have stored each choice by now, while it still exists.
    GeneratorWindow again(library);
    int againRefreshed = 0;
    QObject::connect(&again, &GeneratorWindow::outputsRefreshed, [&] { ++againRefreshed; });
    again.restoreSettings();
    ASSERT_TRUE(test::waitUntil([&] { return againRefreshed == 1; }));
    EXPECT_EQ(again.settings(), settings);
    EXPECT_EQ(again.outputName(), QStringLiteral("Speakers"));
    EXPECT_EQ(again.playbackRate(), 22050);

    window->chooseOutput(QStringLiteral("Headphones"));
    ASSERT_TRUE(test::waitUntil([&] { return refreshed == 3; }));
    ASSERT_EQ(titles.size(), 1U);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Headphones")));
    // Neither the unknown name nor the earlier "Speakers" remains chosen.
    EXPECT_EQ(window->outputName(), QString());
}

// The number fields write figures as the program's other texts do: a decimal comma in Russian, a
// point in English.
TEST_F(GeneratorWindowTest, NumberFieldsWriteTheProgramsDecimalSeparator) {
    for (const auto& [language, separator, other] :
         {std::tuple{Language::Russian, u',', u'.'}, std::tuple{Language::English, u'.', u','}}) {
        // Installed before the window is built, so the fields are created under the language
        // tested. The translator goes at the end of each turn and removes itself from the
        // application, leaving the next language a clean start.
        QTranslator translator;
        ASSERT_TRUE(installProgramTranslation(translator, language));
        FakeSoundLibrary ownLibrary;
        const GeneratorWindow fresh(ownLibrary);
        EXPECT_TRUE(test::fieldsWriteSeparator(fresh, separator, other));
    }
}

// A figure typed into a level or frequency field is taken as typed, with either separator in either
// language, or refused visibly with the field's range; never taken as another number.
TEST_F(GeneratorWindowTest, TypedNumbersAreTakenAsTypedOrRefused) {
    for (const Language language : {Language::Russian, Language::English}) {
        QTranslator translator;
        ASSERT_TRUE(installProgramTranslation(translator, language));
        FakeSoundLibrary ownLibrary;
        GeneratorWindow fresh(ownLibrary);
        fresh.show();
        const auto* status = fresh.findChild<QLabel*>(QStringLiteral("generatorStatus"));
        ASSERT_NE(status, nullptr);
        QDoubleSpinBox* level = nullptr;
        QDoubleSpinBox* frequency = nullptr;
        for (QDoubleSpinBox* field : fresh.findChildren<QDoubleSpinBox*>()) {
            // The fields are recognised by their ranges: a level ends at exactly 0 and reaches
            // below -100, a frequency goes above 90000. The first match of each is kept. Changing
            // a range in the window can leave this search empty.
            if (level == nullptr && field->minimum() < -100.0 && field->maximum() == 0.0)
                level = field;
            if (frequency == nullptr && field->maximum() > 90000.0)
                frequency = field;
        }
        ASSERT_NE(level, nullptr);
        ASSERT_NE(frequency, nullptr);
        for (const test::TypedNumber& typed : test::typedNumbers()) {
            // Names the language in a failure, since both turns run the same checks.
            SCOPED_TRACE(languageCode(language).toStdString());
            test::checkTyped(typed.level ? *level : *frequency, *status, typed);
        }
    }
}

} // namespace
} // namespace scope
