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
#include "app/main_window_frame.h"
#include "fake_sound_library.h"
#include "help/help_window.h"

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
        mainWindow = std::make_unique<MainWindow>(library, folder.path() + QLatin1Char('/'));
        mainWindow->showMessage = [](const QString&, const QString&) {};
        mainWindow->startUp();
        QCoreApplication::processEvents();
    }
    void TearDown() override { mainWindow.reset(); }

    QRect mainFrame() const { return mainWindow->frame()->frameGeometry(); }
    QRect openAnalysis() {
        mainWindow->analysisAction()->setChecked(true);
        QCoreApplication::processEvents();
        return mainWindow->analysis()->frameGeometry();
    }
    QRect openHelp() {
        mainWindow->help()->toggle();
        QCoreApplication::processEvents();
        return mainWindow->help()->helpWindow()->frameGeometry();
    }

    FakeSoundLibrary library;
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> mainWindow;
    QRect area;

private:
    QSize m_screen;
};

} // namespace scope::test
