#include <QComboBox>
#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>

#include "capture/pulse_sound_library.h"
#include "capture/sound_system.h"
#include "sound_e2e_support.h"

// The whole window over a sound server of the test's own that is stopped (SIGSTOP) before the
// window is built: the window is built and answers at once, "Пуск" returns at once, and the input
// list fills, with the input chosen meanwhile, once the server goes on (SIGCONT).

namespace scope::e2e {
namespace {

// How long building the window, or a click, may keep its event loop from turning on a loaded
// machine. Each of the library's waits for the server is far longer (LibraryWait), so anything
// that waited on the stopped server would miss it.
constexpr std::chrono::milliseconds AnswerDeadline{3000};
constexpr std::chrono::milliseconds LibraryWait{15000};

// An event posted when the probe is made; says whether the event loop handled it before the
// deadline passed, counted from then.
class LoopProbe {
public:
    LoopProbe()
        : m_deadline(AnswerDeadline) {
        QTimer::singleShot(0, &m_context, [this] {
            m_handled = true;
            m_inTime = !m_deadline.hasExpired();
        });
    }
    ::testing::AssertionResult turnedInTime() {
        runUntil([this] { return m_handled; }, static_cast<int>(LibraryWait.count() * 2));
        if (!m_handled)
            return ::testing::AssertionFailure() << "the event loop never turned";
        if (!m_inTime)
            return ::testing::AssertionFailure()
                   << "the event loop turned only after " << AnswerDeadline.count() << " ms";
        return ::testing::AssertionSuccess();
    }

private:
    QDeadlineTimer m_deadline;
    QObject m_context;
    bool m_handled = false;
    bool m_inTime = false;
};

struct LibraryCase {
    const char* name;
    std::function<std::unique_ptr<SoundLibrary>()> make;
    // The library asks the server itself, so that it waits while the server is stopped, and
    // captures from the server's sources, so that a chosen source can be checked.
    bool pulse;
};

void PrintTo(const LibraryCase& c, std::ostream* out) {
    *out << c.name;
}

class StoppedServerWindowTest : public SoundWindowTest, public ::testing::WithParamInterface<LibraryCase> {
protected:
    void SetUp() override {
        // Where the program decides between the libraries, nothing in the environment decides.
        m_soundSystem = qgetenv(SoundSystemVariable);
        qunsetenv(SoundSystemVariable);
        ASSERT_TRUE(daemon.start());
    }
    void TearDown() override {
        daemon.signal(SIGCONT);
        // The window goes only once the library has nothing more to do, so that no call into it
        // is left running when it goes.
        if (oscilloscope) {
            EXPECT_TRUE(runUntil([this] { return session().isLibraryIdle(); },
                                 static_cast<int>(LibraryWait.count() * 2)));
        }
        SoundWindowTest::TearDown();
        if (!m_soundSystem.isNull())
            qputenv(SoundSystemVariable, m_soundSystem);
    }

    // The index, as text, of the input that captures the 48 kHz sink, read while the server runs.
    QString inputOf48kHzSink() {
        PulseSoundLibrary reader;
        if (!reader.open())
            return {};
        const std::vector<std::string> names = reader.inputs();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i].find("Scope-48000") != std::string::npos &&
                names[i].find("rewinds") == std::string::npos)
                return QString::number(i);
        }
        return {};
    }

    scope::test::PrivateSoundServer daemon;

private:
    QByteArray m_soundSystem;
};

TEST_P(StoppedServerWindowTest, TheWindowAnswersAndTheListFillsWhenTheServerGoesOn) {
    const LibraryCase& c = GetParam();
    const QString chosen = c.pulse ? inputOf48kHzSink() : QString();
    ASSERT_TRUE(!c.pulse || !chosen.isEmpty()) << "the server lists no input for its 48 kHz sink";
    ASSERT_TRUE(daemon.signal(SIGSTOP));

    LoopProbe built;
    ASSERT_NO_FATAL_FAILURE(openWindow(c.make(), false));
    EXPECT_TRUE(built.turnedInTime());
    auto* inputs = control<QComboBox>("inputCombo");
    ASSERT_NE(inputs, nullptr);
    if (c.pulse) {
        EXPECT_EQ(inputs->count(), 0);
        EXPECT_FALSE(session().isLibraryIdle()) << "the library answered a stopped server";
    }

    // "Пуск" returns, and the window goes on answering, while the server does not answer.
    if (c.pulse)
        oscilloscope->controlPanel()->chooseInput(chosen);
    LoopProbe clicked;
    click("startButton");
    EXPECT_TRUE(clicked.turnedInTime());
    EXPECT_FALSE(control("startButton")->isEnabled());
    if (c.pulse) {
        EXPECT_EQ(inputs->count(), 0);
    }

    ASSERT_TRUE(daemon.signal(SIGCONT));
    ControlPanel& panel = *oscilloscope->controlPanel();
    ASSERT_TRUE(runUntil([&] { return panel.inputsListed() && session().isLibraryIdle(); },
                         static_cast<int>(LibraryWait.count() * 2)))
        << messageList();
    if (!c.pulse)
        return;
    EXPECT_GT(inputs->count(), 0);
    // The input chosen before the list came is chosen in it; the next start captures from it.
    EXPECT_EQ(inputs->currentIndex(), chosen.toInt());
    click("stopButton");
    ASSERT_NO_FATAL_FAILURE(chooseInput(48000, QString()));
    click("startButton");
    ASSERT_TRUE(settle(static_cast<int>(LibraryWait.count())));
    EXPECT_NE(session().inputName().find("Scope-48000"), std::string::npos) << session().inputName();
    EXPECT_EQ(session().rate(), 48000);
    const std::int32_t before = engine().processedCount();
    EXPECT_TRUE(runUntil([&] { return engine().processedCount() > before + 48000 / 4; }, 5000))
        << messageList();
    EXPECT_TRUE(session().isRunning()) << messageList();
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, StoppedServerWindowTest,
    ::testing::Values(
        LibraryCase{"PulseAudio", [] { return std::make_unique<PulseSoundLibrary>(LibraryWait); }, true},
        // The library the program picks itself asks the server only when it is opened.
        LibraryCase{"ChosenWhenOpened", [] { return makeSoundLibrary(SoundSystem::Auto); }, false}),
    [](const ::testing::TestParamInfo<LibraryCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace scope::e2e
