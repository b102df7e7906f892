/*
 * Drives a capture session against a scripted sound library and compares the signals it emits and
 * the values it reports with what the library was told to do. The fixture records the signals in
 * its members from construction on; a test then acts on the session, waits until the library is
 * idle and the expected state has come, and reads the records. That wait matters because the
 * session's calls return before the library has carried them out. Table cases run a short script
 * on a session that is already open and settled, while the other tests order their own calls.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_session.h"
#include "fake_sound_library.h"
#include "support/wait_until.h"

// The capture session against the scripted library: what a capture is (its state, the input and
// rate in use, its loss and end), and that nothing it is asked waits for the library.

namespace scope {
namespace {

using test::waitUntil;

// The scripted library whose open() can be held, as a sound server stopped with SIGSTOP holds a
// connection, until the test lets it go.
class HeldOpenLibrary : public FakeSoundLibrary {
public:
    // Blocks the calling thread while the hold is on, then hands over to the plain fake. The lock
    // is dropped before that, so hold() and release() stay callable while the fake's own open
    // runs.
    bool open() override {
        std::unique_lock lock(m_mutex);
        // The predicate lets a release that came before this call pass straight through, and sends
        // a spurious wake-up back to waiting.
        m_changed.wait(lock, [this] { return !m_held; });
        lock.unlock();
        return FakeSoundLibrary::open();
    }
    // Has to come before the session's open: a call already past the wait is not stopped any more.
    void hold() {
        const std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release() {
        const std::lock_guard lock(m_mutex);
        m_held = false;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Off at first, so a test that never calls hold() gets the behaviour of the plain fake.
    bool m_held = false;
};

class CaptureSessionTest : public ::testing::Test {
protected:
    CaptureSessionTest() {
        // Inputs are chosen by index into this list, so input 1 is the second name; input -1 has
        // no name here.
        fake.inputNames = {"Микрофон", "Линейный вход"};
        QObject::connect(session.get(), &CaptureSession::stateChanged,
                         [this](CaptureState state) { states.push_back(state); });
        // Counts both directions of one signal apart, so that a stop told without any change of
        // state still shows.
        QObject::connect(session.get(), &CaptureSession::runningChanged,
                         [this](bool running) { running ? ++startsTold : ++stopsTold; });
        QObject::connect(session.get(), &CaptureSession::inputsListed, [this] { ++listsTold; });
        QObject::connect(session.get(), &CaptureSession::ended,
                         [this](const CaptureEnd& end) { ends.push_back(end); });
    }
    ~CaptureSessionTest() override {
        // A test that failed while open was held would otherwise leave that call blocked while the
        // session is torn down.
        fake.release();
        // The session goes here, while the vectors and counters its signals write to still exist.
        // Left to the members' reverse order of destruction, it would outlive them.
        session.reset();
    }

    // Waits until the library has done what was asked and its answers have come.
    void settle() {
        // A fatal assertion only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test as well.
        ASSERT_TRUE(waitUntil([this] { return session->isLibraryIdle(); }));
        QCoreApplication::processEvents();
    }
    void settleIn(CaptureState state) {
        // Both conditions are needed: the library can be idle before its answer has changed the
        // state, and the state can already match while work is still queued.
        ASSERT_TRUE(waitUntil([&] { return session->isLibraryIdle() && session->state() == state; }))
            << "state " << static_cast<int>(session->state());
    }

    // Declared before the session, which is built on it and must not outlive it.
    HeldOpenLibrary fake;
    std::unique_ptr<CaptureSession> session = std::make_unique<CaptureSession>(fake);
    std::vector<CaptureState> states;
    std::vector<CaptureEnd> ends;
    int startsTold = 0;
    int stopsTold = 0;
    int listsTold = 0;
};

TEST_F(CaptureSessionTest, OpenAndStartReturnAtOnceWhileTheLibraryWaitsAndRunInOrderAfterIt) {
    // The hold is set first, so everything up to the release is seen while the open is still
    // unanswered.
    fake.hold();
    session->open();
    session->start(48000, 1);
    // Both returned although the library has not answered the open.
    EXPECT_FALSE(session->inputsKnown());
    EXPECT_TRUE(session->inputs().empty());
    // The session counts as running from the moment it is asked to start, not from the library's
    // answer.
    EXPECT_TRUE(session->isRunning());
    EXPECT_EQ(session->state(), CaptureState::Starting);
    EXPECT_EQ(startsTold, 1);
    // Shows that the checks above were made while the library still had work waiting.
    EXPECT_FALSE(session->isLibraryIdle());

    fake.release();
    ASSERT_NO_FATAL_FAILURE(settleIn(CaptureState::Running));
    EXPECT_TRUE(session->inputsKnown());
    EXPECT_EQ(session->inputs(), fake.inputNames);
    EXPECT_EQ(listsTold, 1);
    // The input was started by its index before its name was known; the name came with the list.
    EXPECT_EQ(session->input(), 1);
    EXPECT_EQ(session->inputName(), "Линейный вход");
    EXPECT_EQ(session->rate(), 48000);
    // The whole call list is compared, so an extra, missing or reordered call fails. The input is
    // selected before the start, which carries only the rate.
    EXPECT_EQ(fake.calls, (std::vector<FakeSoundLibrary::Call>{
                              {"open", {}}, {"inputs", {}}, {"selectInput", {1}}, {"start", {48000}}}));
    EXPECT_EQ(states, (std::vector<CaptureState>{CaptureState::Starting, CaptureState::Running}));
}

// One row of the table: a script, and the signals and end it must lead to.
struct StateCase {
    const char* name;
    // What the test does to the session and the library.
    std::function<void(CaptureSession&, FakeSoundLibrary&)> script;
    // The states signalled from the script on, in order; the Stopped the session begins in is not
    // among them.
    std::vector<CaptureState> states;
    CaptureState last;
    int stopsTold;
    std::optional<CaptureEnd::Reason> end;
    // Compared only when an end is expected; in the other rows its value has no effect.
    std::int32_t endCode;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in messages instead
// of the raw bytes of the struct.
void PrintTo(const StateCase& c, std::ostream* out) {
    *out << c.name;
}

class CaptureSessionStateTest : public CaptureSessionTest, public ::testing::WithParamInterface<StateCase> {};

// Waits until the library is idle and the session's answers have come.
void idle(CaptureSession& session) {
    ASSERT_TRUE(waitUntil([&] { return session.isLibraryIdle(); }));
    QCoreApplication::processEvents();
}

TEST_P(CaptureSessionStateTest, FollowsTheLibrary) {
    const StateCase& c = GetParam();
    session->open();
    // The open is finished before the script runs, so the recorded signals come from the script's
    // calls.
    ASSERT_NO_FATAL_FAILURE(settle());
    c.script(*session, fake);
    ASSERT_NO_FATAL_FAILURE(settleIn(c.last));
    EXPECT_EQ(states, c.states);
    EXPECT_EQ(stopsTold, c.stopsTold);
    // Fatal on a mismatch, because the first end is indexed below.
    ASSERT_EQ(ends.size(), c.end ? 1u : 0u);
    EXPECT_EQ(session->lastEnd().has_value(), c.end.has_value());
    if (c.end) {
        // The end tells what the capture used, read when it started.
        EXPECT_EQ(ends[0].reason, *c.end);
        EXPECT_EQ(ends[0].code, c.endCode);
        EXPECT_EQ(ends[0].input, "Линейный вход");
        EXPECT_EQ(ends[0].rate, 96000);
        EXPECT_EQ(session->lastEnd()->reason, *c.end);
    }
}

// The rate and input here are the ones the test body expects in every end, so a row that expects
// an end has to start through this.
const auto startSecondInput = [](CaptureSession& session, FakeSoundLibrary&) { session.start(96000, 1); };

INSTANTIATE_TEST_SUITE_P(
    Table, CaptureSessionStateTest,
    ::testing::Values(StateCase{"Start",
                                startSecondInput,
                                {CaptureState::Starting, CaptureState::Running},
                                CaptureState::Running,
                                0,
                                std::nullopt,
                                0},
                      StateCase{"StartThenStop",
                                [](CaptureSession& session, FakeSoundLibrary& library) {
                                    startSecondInput(session, library);
                                    // Lets the start complete, so that Running is signalled before
                                    // the stop.
                                    idle(session);
                                    session.stop();
                                },
                                {CaptureState::Starting, CaptureState::Running, CaptureState::Stopping,
                                 CaptureState::Stopped},
                                CaptureState::Stopped,
                                1,
                                std::nullopt,
                                0},
                      StateCase{"StopWhileStarting",
                                [](CaptureSession& session, FakeSoundLibrary& library) {
                                    startSecondInput(session, library);
                                    // Follows at once, with no events handled in between, so the
                                    // start's answer cannot be signalled as Running.
                                    session.stop();
                                },
                                {CaptureState::Starting, CaptureState::Stopping, CaptureState::Stopped},
                                CaptureState::Stopped,
                                1,
                                std::nullopt,
                                0},
                      // A stop while nothing runs changes no state, but the controls still hear it.
                      StateCase{"StopWhileStopped",
                                [](CaptureSession& session, FakeSoundLibrary&) { session.stop(); },
                                {},
                                CaptureState::Stopped,
                                1,
                                std::nullopt,
                                0},
                      StateCase{"RefusedStart",
                                [](CaptureSession& session, FakeSoundLibrary& library) {
                                    // The refusal and its code are set before the start that will
                                    // meet them; the code must come back unchanged in the end.
                                    library.startResult = false;
                                    library.errorCode = -9985;
                                    startSecondInput(session, library);
                                },
                                {CaptureState::Starting, CaptureState::Stopped},
                                CaptureState::Stopped,
                                1,
                                CaptureEnd::Reason::StartFailed,
                                -9985},
                      StateCase{"StreamEnds",
                                [](CaptureSession& session, FakeSoundLibrary& library) {
                                    startSecondInput(session, library);
                                    // The stream has to be running before it can end by itself.
                                    idle(session);
                                    ASSERT_TRUE(library.endStream(-6));
                                    // The end arrives later than the call that causes it, so the
                                    // script waits until the session has taken notice.
                                    ASSERT_TRUE(waitUntil([&] { return !session.isRunning(); }));
                                },
                                {CaptureState::Starting, CaptureState::Running, CaptureState::Stopping,
                                 CaptureState::Stopped},
                                CaptureState::Stopped,
                                1,
                                CaptureEnd::Reason::StreamEnded,
                                -6}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST_F(CaptureSessionTest, KeepsTheLastLossUntilTheNextStart) {
    session->open();
    session->start(44100, -1);
    ASSERT_NO_FATAL_FAILURE(settleIn(CaptureState::Running));
    EXPECT_EQ(session->inputName(), "");
    EXPECT_FALSE(session->lastLoss().has_value());
    // Eight bytes are two whole pairs of two 16-bit samples; this first block comes without a
    // loss.
    const std::uint8_t bytes[8] = {1, 0, 2, 0, 3, 0, 4, 0};
    ASSERT_TRUE(fake.deliver(bytes, sizeof bytes));
    BlockInfo hole;
    // The library reports 300 pairs missing with the second block, and the session must pass on
    // that number with the sound system as the cause.
    hole.lostPairs = 300;
    ASSERT_TRUE(fake.deliver(bytes, sizeof bytes, hole));
    ASSERT_TRUE(waitUntil([this] { return session->lastLoss().has_value(); }));
    EXPECT_EQ(session->lastLoss()->pairs, 300);
    EXPECT_EQ(session->lastLoss()->cause, LossCause::SoundSystem);
    // The loss stays known after the capture stops, and a new start forgets it.
    session->stop();
    ASSERT_NO_FATAL_FAILURE(settleIn(CaptureState::Stopped));
    EXPECT_TRUE(session->lastLoss().has_value());
    session->start(44100, 0);
    // Checked without waiting: the start itself forgets the loss, before the library has answered.
    EXPECT_FALSE(session->lastLoss().has_value());
    EXPECT_EQ(session->inputName(), "Микрофон");
    ASSERT_NO_FATAL_FAILURE(settleIn(CaptureState::Running));
}

} // namespace
} // namespace scope
