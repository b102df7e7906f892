/*
 * Checks the window that shows a measured frequency response, without taking a measurement:
 * outcomes are built by hand and passed to showOutcome, and the tests then read the status text,
 * the kept response, the plot and the exported file. Tests that depend on the language install a
 * translator before they build the window, so that its texts and number fields come up in that
 * language. The typed-number and separator checks go through the shared helpers in the test
 * namespace.
 */
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <tuple>

#include "capture/sound_system.h"
#include "language/program_translation.h"
#include "response_view/response_plot.h"
#include "response_view/response_window.h"
#include "support/number_fields.h"

namespace scope {
namespace {

// The delay is given both as a count and in seconds, and the two must agree: 12 pairs at 48000 a
// second are 0.25 ms. Two points are trusted and the last is not, which is where the status text's
// "2 из 3" comes from.
FrequencyResponse someResponse() {
    FrequencyResponse response;
    response.delayPairs = 12;
    response.delaySeconds = 12 / 48000.0;
    response.points = {{20, 0.5, -1.25, 0.999, true}, {40, -3, -45, 0.998, true}, {80, -60, 170, 0.3, false}};
    return response;
}

// Gives the window its factory; the library it makes is not opened here.
ResponseWindow::LibraryFactory noLibrary() {
    return [] { return makeSoundLibrary(SoundSystem::Pulse); };
}

TEST(ResponseWindowTest, AMeasurementShowsItsDelayAndPointsAndExportsTheTrustedOnes) {
    ResponseWindow window(nullptr, noLibrary());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("АЧХ и ФЧХ"));
    ResponseOutcome outcome;
    outcome.response = someResponse();
    // The request goes back with the outcome, as showOutcome takes both; the window's own one
    // serves, since no sweep was played.
    const ResponseRequest request = window.request();
    window.showOutcome(outcome, request);

    ASSERT_TRUE(window.response().has_value());
    EXPECT_EQ(window.plot()->response().points.size(), 3u);
    EXPECT_TRUE(window.status()->text().contains(QStringLiteral("12 пар (0,250 мс)")))
        << window.status()->text().toStdString();
    EXPECT_TRUE(window.status()->text().contains(QStringLiteral("2 из 3")))
        << window.status()->text().toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("response.csv"));
    ASSERT_TRUE(window.exportCsv(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), frequencyResponseCsv(someResponse()));
    // A folder that does not exist makes the file impossible to create, and the export has to
    // report that by its result.
    EXPECT_FALSE(window.exportCsv(dir.filePath(QStringLiteral("no-such-folder/response.csv"))));
}

TEST(ResponseWindowTest, AFailedMeasurementSaysWhyAndKeepsTheLastResponse) {
    ResponseWindow window(nullptr, noLibrary());
    EXPECT_FALSE(window.exportCsv(QStringLiteral("/nonexistent/response.csv")));
    ResponseOutcome good;
    good.response = someResponse();
    window.showOutcome(good, window.request());
    struct Case {
        ResponseFailure failure;
        const char* words;
    };
    // One window takes the three failures in turn, so each text has to replace the one before it,
    // while the response from the good outcome has to outlast them all.
    for (const Case& c :
         {Case{ResponseFailure::NoSuchInput, "Нет такого входа"},
          Case{ResponseFailure::NoStimulus, "Опорный канал"}, Case{ResponseFailure::Lost, "пропали"}}) {
        ResponseOutcome outcome;
        outcome.failure = c.failure;
        window.showOutcome(outcome, window.request());
        EXPECT_TRUE(window.status()->text().contains(QString::fromUtf8(c.words)))
            << window.status()->text().toStdString();
        ASSERT_TRUE(window.response().has_value());
        EXPECT_EQ(window.response()->delayPairs, 12);
    }
}

// The number fields write figures as the program's other texts do: a decimal comma in Russian, a
// point in English.
TEST(ResponseWindowTest, NumberFieldsWriteTheProgramsDecimalSeparator) {
    // Each row holds the language, the separator its fields must write and the one they must not.
    for (const auto& [language, separator, other] :
         {std::tuple{Language::Russian, u',', u'.'}, std::tuple{Language::English, u'.', u','}}) {
        // Declared ahead of the window, so it is destroyed after it; a QTranslator takes itself
        // off the application when destroyed, and the next language starts without this one.
        QTranslator translator;
        ASSERT_TRUE(installProgramTranslation(translator, language));
        const ResponseWindow window(nullptr, noLibrary());
        EXPECT_TRUE(test::fieldsWriteSeparator(window, separator, other));
    }
}

// A figure typed into the level or the lowest frequency is taken as typed, with either separator in
// either language, or refused visibly with the field's range; never taken as another number.
TEST(ResponseWindowTest, TypedNumbersAreTakenAsTypedOrRefused) {
    for (const Language language : {Language::Russian, Language::English}) {
        QTranslator translator;
        ASSERT_TRUE(installProgramTranslation(translator, language));
        ResponseWindow window(nullptr, noLibrary());
        window.show();
        const auto* status = window.findChild<QLabel*>(QStringLiteral("responseStatus"));
        ASSERT_NE(status, nullptr);
        QDoubleSpinBox* level = nullptr;
        QDoubleSpinBox* from = nullptr;
        // The fields are told apart by their ranges: the level is the one that allows negative
        // values, the lowest frequency the first whose minimum is exactly 1. A change to either
        // range in the window has to be followed here.
        for (QDoubleSpinBox* field : window.findChildren<QDoubleSpinBox*>()) {
            if (field->minimum() < 0.0)
                level = field;
            else if (from == nullptr && field->minimum() == 1.0)
                from = field;
        }
        ASSERT_NE(level, nullptr);
        ASSERT_NE(from, nullptr);
        for (const test::TypedNumber& typed : test::typedNumbers()) {
            SCOPED_TRACE(languageCode(language).toStdString());
            test::checkTyped(typed.level ? *level : *from, *status, typed);
        }
    }
}

// The delay's count takes the word its size asks for, with its sign before it, and its
// milliseconds the program's decimal separator, in each language.
TEST(ResponseWindowTest, TheDelayIsCountedInTheLanguagesWords) {
    struct Case {
        Language language;
        std::int64_t delay;
        const char* text;
    };
    // At 48000 pairs a second, 1 pair is 0.0208 ms and reads 0,021, and 25 pairs are 0.5208 ms and
    // read 0,521. The Russian rows cover the three word forms: 1 пара, 3 пары, and 0 or 25 пар.
    const Case cases[] = {
        {Language::Russian, 1, "Задержка между каналами: 1 пара (0,021 мс)"},
        {Language::Russian, -3, "Задержка между каналами: -3 пары (-0,063 мс)"},
        {Language::Russian, 0, "Задержка между каналами: 0 пар (0,000 мс)"},
        {Language::Russian, 25, "Задержка между каналами: 25 пар (0,521 мс)"},
        {Language::English, 1, "Delay between the channels: 1 pair (0.021 ms)"},
        {Language::English, -12, "Delay between the channels: -12 pairs (-0.250 ms)"},
    };
    for (const Case& c : cases) {
        QTranslator translator;
        ASSERT_TRUE(installProgramTranslation(translator, c.language));
        ResponseWindow window(nullptr, noLibrary());
        ResponseOutcome outcome;
        outcome.response = someResponse();
        // Both fields are replaced together, since the text shows the count from one and the
        // milliseconds from the other.
        outcome.response->delayPairs = c.delay;
        outcome.response->delaySeconds = static_cast<double>(c.delay) / 48000.0;
        window.showOutcome(outcome, window.request());
        // Only the start is compared, because the status goes on after the delay.
        EXPECT_TRUE(window.status()->text().startsWith(QString::fromUtf8(c.text)))
            << window.status()->text().toStdString();
    }
}

} // namespace
} // namespace scope
