#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "capture/sound_system.h"
#include "language/program_translation.h"
#include "response_view/response_plot.h"
#include "response_view/response_window.h"

namespace scope {
namespace {

FrequencyResponse someResponse() {
    FrequencyResponse response;
    response.delayPairs = 12;
    response.delaySeconds = 12 / 48000.0;
    response.points = {{20, 0.5, -1.25, 0.999, true}, {40, -3, -45, 0.998, true}, {80, -60, 170, 0.3, false}};
    return response;
}

ResponseWindow::LibraryFactory noLibrary() {
    return [] { return makeSoundLibrary(SoundSystem::Pulse); };
}

// Every number field with decimals of `window` writes its figure with `separator` and never with
// `other`; false when the window has no such field.
bool fieldsWriteSeparator(const QWidget& window, QChar separator, QChar other) {
    bool any = false;
    for (const QDoubleSpinBox* field : window.findChildren<QDoubleSpinBox*>()) {
        if (field->decimals() == 0)
            continue;
        any = true;
        EXPECT_TRUE(field->text().contains(separator)) << field->text().toStdString();
        EXPECT_FALSE(field->text().contains(other)) << field->text().toStdString();
    }
    return any;
}

TEST(ResponseWindowTest, AMeasurementShowsItsDelayAndPointsAndExportsTheTrustedOnes) {
    ResponseWindow window(nullptr, noLibrary());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("АЧХ и ФЧХ"));
    ResponseOutcome outcome;
    outcome.response = someResponse();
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
    for (const auto& [language, separator, other] :
         {std::tuple{Language::Russian, u',', u'.'}, std::tuple{Language::English, u'.', u','}}) {
        QTranslator translator;
        ASSERT_TRUE(installProgramTranslation(translator, language));
        const ResponseWindow window(nullptr, noLibrary());
        EXPECT_TRUE(fieldsWriteSeparator(window, separator, other));
    }
}

} // namespace
} // namespace scope
