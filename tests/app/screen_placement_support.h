#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "analysis_view/analysis_window.h"
#include "app/main_window.h"
#include "app/oscilloscope.h"
#include "fake_sound_library.h"
#include "help/help_guide.h"

namespace scope::test {

// The main window started on the test platform's screen, which a file of screens sets for the
// test program (QT_QPA_PLATFORM=offscreen:configfile=...), with what the tests of where windows
// open ask of it.
class ScreenPlacementTest : public ::testing::Test {
protected:
    // The size of the screen the test program was given.
    explicit ScreenPlacementTest(QSize screen)
        : m_screen(screen) {}

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        area = screen->availableGeometry();
        // The tests run on the screen they were written for, not the platform's usual one.
        ASSERT_EQ(area.size(), m_screen);
        oscilloscope = std::make_unique<Oscilloscope>(library, folder.path() + QLatin1Char('/'));
        oscilloscope->showMessage = [](const QString&, const QString&) {};
        oscilloscope->startUp();
        QCoreApplication::processEvents();
    }
    void TearDown() override { oscilloscope.reset(); }

    QRect mainFrame() const { return oscilloscope->window()->frameGeometry(); }
    QRect openAnalysis() {
        oscilloscope->analysisAction()->setChecked(true);
        QCoreApplication::processEvents();
        return oscilloscope->analysis()->frameGeometry();
    }
    QRect openHelp() {
        oscilloscope->help()->toggle();
        QCoreApplication::processEvents();
        return oscilloscope->help()->helpWindow()->frameGeometry();
    }

    FakeSoundLibrary library;
    QTemporaryDir folder;
    std::unique_ptr<Oscilloscope> oscilloscope;
    QRect area;

private:
    QSize m_screen;
};

} // namespace scope::test
