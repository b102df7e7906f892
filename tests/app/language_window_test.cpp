/*
 * Checks which language the program picks and how its windows read and fit in each. The choice
 * tests clear the locale variables, set those of one case and pass the parsed option to
 * programLanguage. The window tests install the translators first, then build an Oscilloscope over
 * a fake sound library, and measure the visible texts, compare titles or grab pictures. Each of
 * them runs for Russian, which needs no program translation because the source texts are Russian,
 * and for English.
 */
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis_view/analysis_window.h"
#include "analysis_view/elided_label.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/oscilloscope.h"
#include "app/qt_translation.h"
#include "fake_sound_library.h"
#include "help/help_guide.h"
#include "language/program_translation.h"
#include "panel/control_panel.h"
#include "support/wait_until.h"

namespace {

using scope::Language;

// The locale variables of this process, set for a test's time and put back afterwards.
class LocaleEnvironment {
public:
    // Remembers only the variables that are set, so that one that was missing is missing again
    // afterwards instead of being set to an empty value.
    LocaleEnvironment() {
        for (const char* name : Names) {
            if (qEnvironmentVariableIsSet(name))
                m_saved.emplace_back(name, qgetenv(name));
        }
    }
    // Clears before restoring, because a test may have set a variable that was not there at the
    // start. LC_ALL from a case would otherwise stay behind for the tests that follow.
    ~LocaleEnvironment() {
        clear();
        for (const auto& [name, value] : m_saved)
            qputenv(name, value);
    }
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;
    // Saves nothing itself, so call it only while a LocaleEnvironment is alive to put the values
    // back.
    static void clear() {
        for (const char* name : Names)
            qunsetenv(name);
    }

private:
    // All three have to be cleared: LC_ALL and LC_MESSAGES take precedence over LANG, so one left
    // from the developer's shell could override the LANG of a case.
    static constexpr const char* Names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // The names point at the string literals in Names, which outlive every object; the values are
    // copies.
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

struct ChoiceCase {
    // Also the suffix of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* what;
    const char* lang; // LANG, or nothing
    const char* lcAll;
    QStringList options;
    Language language;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) {
    *out << c.what;
}

class LanguageChoice : public ::testing::TestWithParam<ChoiceCase> {};

// The language the program speaks, chosen as main() chooses it: the command line's --language,
// else the locale of the environment.
TEST_P(LanguageChoice, FollowsTheLocaleUnlessTheCommandLineChooses) {
    const ChoiceCase& c = GetParam();
    // Comes before clear(), since its constructor saves the old values. Its destructor restores
    // them even when the ASSERT below leaves the test early.
    const LocaleEnvironment environment;
    LocaleEnvironment::clear();
    if (c.lang != nullptr)
        qputenv("LANG", c.lang);
    if (c.lcAll != nullptr)
        qputenv("LC_ALL", c.lcAll);
    const scope::CommandLine commandLine =
        scope::parseCommandLine(QStringList{QStringLiteral("oscilloscope")} + c.options);
    ASSERT_EQ(commandLine.action, scope::CommandLine::Action::Run) << commandLine.text.toStdString();
    EXPECT_EQ(scope::programLanguage(commandLine.options.language), c.language);
}

// A foreign locale such as de_DE gives English, while C, POSIX and no locale at all give Russian.
// The option wins over the locale in both directions, and its value may be in capitals, as in
// "EN".
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoice,
    ::testing::Values(
        ChoiceCase{"ru_RU", "ru_RU.UTF-8", nullptr, {}, Language::Russian},
        ChoiceCase{"en_US", "en_US", nullptr, {}, Language::English},
        ChoiceCase{"de_DE", "de_DE", nullptr, {}, Language::English},
        ChoiceCase{"C", "C", nullptr, {}, Language::Russian},
        ChoiceCase{"POSIX", "POSIX", nullptr, {}, Language::Russian},
        ChoiceCase{"unset", nullptr, nullptr, {}, Language::Russian},
        ChoiceCase{"LC_ALL_over_LANG", "ru_RU.UTF-8", "en_GB.UTF-8", {}, Language::English},
        ChoiceCase{"option_ru_over_en_US",
                   "en_US.UTF-8",
                   nullptr,
                   {QStringLiteral("--language"), QStringLiteral("ru")},
                   Language::Russian},
        ChoiceCase{"option_en_over_ru_RU",
                   "ru_RU.UTF-8",
                   nullptr,
                   {QStringLiteral("--language=en")},
                   Language::English},
        ChoiceCase{
            "option_en_over_unset", nullptr, nullptr, {QStringLiteral("--language=EN")}, Language::English}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.what); });

TEST(LanguageOption, RefusesALanguageItDoesNotSpeak) {
    // The empty QString makes "--language=", which is refused too and does not fall back to the
    // locale.
    for (const QString& value : {QStringLiteral("de"), QStringLiteral("russian"), QString()}) {
        const scope::CommandLine commandLine =
            scope::parseCommandLine({QStringLiteral("oscilloscope"), QStringLiteral("--language=") + value});
        EXPECT_EQ(commandLine.action, scope::CommandLine::Action::Refuse) << value.toStdString();
        EXPECT_TRUE(commandLine.text.contains(QStringLiteral("--language")))
            << commandLine.text.toStdString();
    }
}

// The window in one language: the program's translation and Qt's, as main() installs them.
class WindowInLanguage : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        // Russian is what the source texts already say, so only English loads a program
        // translation.
        if (GetParam() == Language::English) {
            ASSERT_TRUE(scope::installProgramTranslation(program, Language::English));
        }
        // Needed for both languages, as Qt's own texts, such as the Cancel button, are English
        // without it. Both translators go in before the Oscilloscope is built, so that widgets get
        // translated texts as they are created.
        ASSERT_TRUE(scope::installQtTranslation(qt, GetParam()));
        ASSERT_TRUE(folder.isValid());
        oscilloscope = std::make_unique<scope::Oscilloscope>(library, folder.path() + QLatin1Char('/'));
        oscilloscope->showMessage = [](const QString&, const QString&) {};
        oscilloscope->startUp();
    }
    void TearDown() override { oscilloscope.reset(); }

    // A QTranslator takes itself out of the application when destroyed, so the English run leaves
    // nothing installed for other tests. The oscilloscope is declared last and so would be
    // destroyed first, before the library it was built on.
    QTranslator program;
    QTranslator qt;
    QTemporaryDir folder;
    scope::FakeSoundLibrary library;
    std::unique_ptr<scope::Oscilloscope> oscilloscope;
};

// Why `widget`'s text does not fit its rectangle, or nothing when it fits.
std::optional<std::string> cutText(const QWidget& widget) {
    const QFontMetrics metrics(widget.font());
    const auto describe = [&widget](const QString& text, int need, int have) {
        return widget.objectName().toStdString() + " (" + widget.metaObject()->className() + ") \"" +
               text.toStdString() + "\" needs " + std::to_string(need) + " px, has " + std::to_string(have);
    };
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        // Rich text is left out because plain font metrics would count its tags as visible
        // characters.
        if (label->text().isEmpty() || qobject_cast<const scope::ElidedLabel*>(label) != nullptr ||
            label->textFormat() == Qt::RichText)
            return std::nullopt;
        const QRect area = label->contentsRect();
        // Measures with the label's own alignment and wrapping. A wrapped text breaks at the width
        // of the area and grows downwards, so it usually shows up as too high, and as too wide
        // only when a single word does not fit.
        const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect needed = metrics.boundingRect(area, flags, label->text());
        if (needed.width() > area.width())
            return describe(label->text(), needed.width(), area.width());
        if (needed.height() > area.height())
            return describe(label->text(), needed.height(), area.height()) + " high";
        return std::nullopt;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        if (button->text().isEmpty())
            return std::nullopt;
        const QStyle* style = button->style();
        int room = button->width();
        if (qobject_cast<const QCheckBox*>(button) != nullptr ||
            qobject_cast<const QRadioButton*>(button) != nullptr) {
            const bool check = qobject_cast<const QCheckBox*>(button) != nullptr;
            // Takes the indicator and the gap beside it off the width. For example, a box 100 px
            // wide with a 16 px indicator and a 6 px gap leaves 78 px for its text.
            room -= style->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth,
                                       nullptr, button) +
                    style->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing
                                             : QStyle::PM_RadioButtonLabelSpacing,
                                       nullptr, button);
        } else {
            // For other buttons the style knows how much its frame and padding take. The option
            // must be filled from the button first, because the contents rectangle is worked out
            // from the option's rectangle.
            QStyleOptionButton option;
            option.initFrom(button);
            room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        }
        // An ampersand marks the shortcut letter and is not drawn, so "&Start" is measured as
        // "Start".
        const int need = metrics.horizontalAdvance(QString(button->text()).remove(u'&'));
        if (need > room)
            return describe(button->text(), need, room);
        // The height is held against the whole button, not against the contents rectangle used for
        // the width.
        if (metrics.height() > button->height())
            return describe(button->text(), metrics.height(), button->height()) + " high";
        return std::nullopt;
    }
    // Only the width of a title is checked, against the full width of the box.
    if (const auto* box = qobject_cast<const QGroupBox*>(&widget)) {
        const int need = metrics.horizontalAdvance(box->title());
        if (need > box->width())
            return describe(box->title(), need, box->width());
    }
    // Widgets of other kinds count as fitting, so their texts are not checked here.
    return std::nullopt;
}

// Every label, button and box title shown in `window`, against its own rectangle.
void expectTextsFit(const QWidget& window) {
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // Skips what is hidden within the window, such as the pages behind the current tab. The
        // caller has to bring each page forward to have it measured.
        if (!widget->isVisibleTo(&window))
            continue;
        // Does not stop the test, so a single run lists every text that is cut.
        if (const auto cut = cutText(*widget))
            ADD_FAILURE() << window.windowTitle().toStdString() << ": " << *cut;
    }
}

TEST_P(WindowInLanguage, NoTextIsCutAtTheDefaultSize) {
    QWidget* window = oscilloscope->window();
    window->show();
    // Measuring waits until the window is shown, as layouts give the widgets their final sizes
    // only then.
    ASSERT_TRUE(scope::test::waitUntil([window] { return window->isVisible(); }));
    expectTextsFit(*window);

    oscilloscope->analysisAction()->trigger();
    QWidget* analysis = oscilloscope->analysis();
    ASSERT_TRUE(scope::test::waitUntil([analysis] { return analysis->isVisible(); }));
    auto* tabs = analysis->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    // Only the current page is visible, so each tab is selected in turn. The widgets outside the
    // pages are simply measured again.
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        expectTextsFit(*analysis);
    }
}

TEST_P(WindowInLanguage, SpeaksItsLanguageInTheWindowAndInQtsOwnTexts) {
    const bool english = GetParam() == Language::English;
    EXPECT_EQ(oscilloscope->window()->windowTitle(),
              english ? QStringLiteral("Oscilloscope") : QStringLiteral("Осцилограф"));
    auto* start = oscilloscope->controlPanel()->findChild<QPushButton*>(QStringLiteral("startButton"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text(), english ? QStringLiteral("Start") : QStringLiteral("Пуск"));
    EXPECT_EQ(oscilloscope->analysis()->windowTitle(),
              english ? QStringLiteral("Analysis") : QStringLiteral("Анализ"));
    EXPECT_EQ(oscilloscope->help()->helpWindow()->windowTitle(),
              english ? QStringLiteral("Help") : QStringLiteral("Справка"));
    // The box is never shown; creating it is enough for its buttons to get their texts. The Cancel
    // text comes from Qt's translation and not the program's, so it proves that the second
    // translator works.
    QMessageBox box(QMessageBox::Warning, scope::Oscilloscope::bufferFullTitle(),
                    scope::Oscilloscope::bufferFullText(), QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(),
              english ? QStringLiteral("Cancel") : QStringLiteral("Отмена"));
    // A number is written as 1.5 in English and as 1,5 in Russian.
    EXPECT_EQ(scope::decimalSeparator(), english ? QChar(u'.') : QChar(u','));
}

// With SCOPE_LANGUAGE_SCREENSHOTS naming a folder, the main window, the help, the analysis window
// and a box are saved there as lang-<what>-<ru|en>.png, to be looked at.
TEST_P(WindowInLanguage, Screenshots) {
    // Hides the fixture's temporary folder of the same name. When the variable is unset, the
    // windows are still shown and grabbed, so the test checks that much in every run, but nothing
    // is saved.
    const QString folder = qEnvironmentVariable("SCOPE_LANGUAGE_SCREENSHOTS");
    const QString code = scope::languageCode(GetParam());
    QWidget* window = oscilloscope->window();
    window->show();
    QWidget* help = oscilloscope->help()->helpWindow();
    help->show();
    oscilloscope->analysisAction()->trigger();
    QMessageBox box(QMessageBox::Warning, scope::Oscilloscope::bufferFullTitle(),
                    scope::Oscilloscope::bufferFullText(), QMessageBox::Ok | QMessageBox::Cancel, window);
    // show() returns at once, whereas exec() would wait for someone to press a button.
    box.show();
    QWidget* analysis = oscilloscope->analysis();
    ASSERT_TRUE(scope::test::waitUntil([&] {
        return window->isVisible() && help->isVisible() && analysis->isVisible() && box.isVisible();
    }));
    const std::pair<const char*, QWidget*> shots[] = {
        {"main", window}, {"help", help}, {"analysis", analysis}, {"box", &box}};
    for (const auto& [what, widget] : shots) {
        const QImage image = widget->grab().toImage();
        ASSERT_FALSE(image.isNull()) << what;
        if (!folder.isEmpty()) {
            // save() does not create the folder, so naming one that does not exist fails the test.
            EXPECT_TRUE(image.save(
                QDir(folder).filePath(QStringLiteral("lang-%1-%2.png").arg(QLatin1String(what), code))))
                << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowInLanguage, ::testing::Values(Language::Russian, Language::English),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             // Names each run by its language code, so a failure ends in "/ru" or
                             // "/en" instead of a bare index.
                             return scope::languageCode(info.param).toStdString();
                         });

} // namespace
