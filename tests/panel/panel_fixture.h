#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_sound_library.h"
#include "panel/control_panel.h"

namespace scope {

// One value that came out of the panel: the output's name and the value as a real (0 for
// outputs without a value, the byte count for a block).
struct PanelEvent {
    std::string output;
    double value = 0;
    friend bool operator==(const PanelEvent&, const PanelEvent&) = default;
};

inline std::ostream& operator<<(std::ostream& stream, const PanelEvent& event) {
    return stream << event.output << '=' << event.value;
}

struct PanelMessage {
    QString title;
    QString text;
};

// A control panel over the fake sound library, with every output and message recorded.
class PanelTest : public ::testing::Test {
protected:
    PanelTest() {
        fake.inputNames = {"Микрофон", "Линейный вход", "Микрофон"};
        session = std::make_unique<CaptureSession>(fake);
        panel = std::make_unique<ControlPanel>(*session, &owner);
        panel->showMessage = [this](const QString& title, const QString& text) {
            messages.push_back({title, text});
        };
        QObject::connect(session.get(), &CaptureSession::blockArrived, [this](SampleBlock block) {
            // In bytes, as the library gave them.
            events.push_back({"block", static_cast<double>(block.size() * StereoPairBytes)});
        });
        ControlPanel* p = panel.get();
        QObject::connect(p, &ControlPanel::sweepLengthAccepted, [this](std::int32_t v) {
            events.push_back({"length", double(v)});
        });
        QObject::connect(p, &ControlPanel::rateTick, [this] { events.push_back({"tick", 0}); });
        // The sync slope as +1 ("-"), -1 ("+") or 0, the channel mode as its bits (left 1, right 2,
        // recording 4), so that each event reads as one number.
        QObject::connect(p, &ControlPanel::syncSlopeChanged, [this](SyncSlope slope) {
            events.push_back({"sync", slope == SyncSlope::Falling  ? 1.0
                                      : slope == SyncSlope::Rising ? -1.0
                                                                   : 0.0});
        });
        QObject::connect(p, &ControlPanel::channelModeChanged, [this](ChannelMode mode) {
            events.push_back({"channel", (mode.left ? 1.0 : 0.0) + (mode.right ? 2.0 : 0.0) +
                                             (mode.recording ? 4.0 : 0.0)});
        });
        QObject::connect(p, &ControlPanel::reviewRequested, [this](std::int32_t v) {
            events.push_back({"review", double(v)});
        });
        QObject::connect(p, &ControlPanel::spanSelected, [this](std::int32_t v) {
            events.push_back({"span", double(v)});
        });
        QObject::connect(p, &ControlPanel::saveClicked, [this] { events.push_back({"save", 0}); });
        QObject::connect(p, &ControlPanel::helpClicked, [this] { events.push_back({"help", 0}); });
        QObject::connect(p, &ControlPanel::exitClicked, [this] { events.push_back({"exit", 0}); });
    }

    template <typename Widget> Widget* child(const char* name) const {
        auto* widget = panel->findChild<Widget*>(QString::fromLatin1(name));
        if (!widget)
            ADD_FAILURE() << "no control " << name;
        return widget;
    }

    void click(const char* name) {
        auto* button = child<QAbstractButton>(name);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }

    bool enabled(const char* name) const { return child<QWidget>(name)->isEnabled(); }
    bool checked(const char* name) const { return child<QAbstractButton>(name)->isChecked(); }

    // Start-up, with the input list come, and the calls and outputs it made forgotten.
    void startUpAndForget() {
        panel->startUp();
        ASSERT_NO_FATAL_FAILURE(settle());
        fake.calls.clear();
        events.clear();
    }

    // Waits until the capture session's start or stop has reached the library (on its control
    // thread) and the answer has arrived; only then may a test look at the library's calls.
    void settle() {
        QElapsedTimer clock;
        clock.start();
        while (!session->isLibraryIdle() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(session->isLibraryIdle());
        QCoreApplication::processEvents();
    }

    // Clicks "Пуск" and waits until the library captures.
    void startCapture() {
        click("startButton");
        ASSERT_NO_FATAL_FAILURE(settle());
    }

    // Capture started, recording switched on, capture stopped: the review buttons are usable.
    void recordAndStop() {
        click("startButton");
        click("recordStartRadio");
        click("stopButton");
        ASSERT_NO_FATAL_FAILURE(settle());
        fake.calls.clear();
        events.clear();
    }

    FakeSoundLibrary fake;
    QWidget owner;
    std::unique_ptr<CaptureSession> session;
    std::unique_ptr<ControlPanel> panel;
    std::vector<PanelEvent> events;
    std::vector<PanelMessage> messages;
};

} // namespace scope
