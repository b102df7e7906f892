// Quitting the real program while it works: the program runs under a real window manager on an X
// server of its own (Xvfb with openbox), against the test fixture's sound server, and the user
// closes its main window with Alt+F4 while the generator plays, a capture runs or a long file is
// being read. Each time the program must end by itself with exit code 0 within two seconds of
// the key, and write the settings it writes on its way out (the analysis window's place).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "support/wait_until.h"

namespace {

using namespace std::chrono_literals;

// How long the program may take to end after the close, as the user expects of a window.
constexpr int QuitDeadlineMs = 2000;
constexpr auto StateDeadline = 15s;

const QString MainTitle = QStringLiteral("^Осцилограф$");
const QString ReadProgressTitle = QStringLiteral("^Открытие файла$");

QString findTool(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

// The X server and the window manager, shared by the tests of the suite.
class Desktop {
public:
    Desktop() {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "pactl", "sox"}) {
            if (findTool(QString::fromLatin1(tool)).isEmpty()) {
                m_problem = QString::fromLatin1(tool) + QStringLiteral(" is missing");
                return;
            }
        }
        // A manager that cannot open the display now and then on a busy machine is given a new
        // display, a few times.
        for (int attempt = 0; attempt < 3; ++attempt) {
            stop();
            m_problem = start();
            if (m_problem.isEmpty())
                return;
        }
    }
    ~Desktop() { stop(); }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const QString& problem() const { return m_problem; }

    // The environment of every process on the test display; the sound server is the fixture's.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("XAUTHORITY"));
        return env;
    }

    // What a tool prints on the test display; empty when it fails or hangs.
    QString run(const QString& tool, const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(findTool(tool), arguments);
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
    }

    // The id of the program's window whose title matches, once it is there.
    std::optional<QString> window(qint64 pid, const QString& title) const {
        const QString found = run(QStringLiteral("xdotool"),
                                  {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"),
                                   QString::number(pid), QStringLiteral("--name"), title});
        const QString id = found.section(u'\n', 0, 0).trimmed();
        if (id.isEmpty())
            return std::nullopt;
        return id;
    }

private:
    // Starts the X server and the window manager on it; says what went wrong, if anything.
    QString start() {
        // -displayfd makes the server pick a free display and write its number once it takes
        // connections.
        m_xServer.start(findTool(QStringLiteral("Xvfb")),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
        QByteArray number;
        scope::test::waitUntil([&] {
            number += m_xServer.readAllStandardOutput();
            return number.contains('\n') || m_xServer.state() == QProcess::NotRunning;
        });
        if (!number.contains('\n'))
            return QStringLiteral("Xvfb did not start");
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        m_windowManager.setProcessEnvironment(environment());
        m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
        m_windowManager.start(findTool(QStringLiteral("openbox")), {});
        // The manager is ready once it has announced itself on the root window.
        const bool ready = scope::test::waitUntil([this] {
            return m_windowManager.state() == QProcess::NotRunning ||
                   run(QStringLiteral("xprop"),
                       {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                       .contains(QStringLiteral("window id"));
        });
        if (!ready || m_windowManager.state() == QProcess::NotRunning)
            return QStringLiteral("openbox did not take the display: ") +
                   QString::fromLocal8Bit(m_windowManager.readAll());
        return {};
    }

    void stop() {
        for (QProcess* process : {&m_windowManager, &m_xServer}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }

    QString m_problem;
    QString m_display;
    QProcess m_xServer;
    QProcess m_windowManager;
};

// Whether the sound server has a stream of the process: a playback ("sink-inputs") or a capture
// ("source-outputs").
bool hasStream(const Desktop& desktop, const QString& kind, qint64 pid) {
    return desktop.run(QStringLiteral("pactl"), {QStringLiteral("list"), kind})
        .contains(QStringLiteral("application.process.id = \"%1\"").arg(pid));
}

// Whether the process holds a file whose name ends in `name` open.
bool holdsOpen(qint64 pid, const QString& name) {
    const QFileInfoList descriptors =
        QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryInfoList(QDir::System);
    return std::any_of(descriptors.begin(), descriptors.end(), [&name](const QFileInfo& descriptor) {
        return descriptor.symLinkTarget().endsWith(name);
    });
}

struct QuitCase {
    const char* name;
    QStringList arguments;
    // True once the program is in the state to be quit in.
    std::function<bool(const Desktop&, qint64 pid)> inState;
};

// Names the case in a failure's message.
void PrintTo(const QuitCase& c, std::ostream* out) {
    *out << c.name;
}

class QuitTest : public ::testing::TestWithParam<QuitCase> {
protected:
    static void SetUpTestSuite() { desktop = std::make_unique<Desktop>(); }
    static void TearDownTestSuite() { desktop.reset(); }

    static std::unique_ptr<Desktop> desktop;
};

std::unique_ptr<Desktop> QuitTest::desktop;

// A file long enough that reading it takes a while on any machine: 100 s of noise in Ogg
// Vorbis, which takes longer to decode than the other formats the program reads.
QString longFile(const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("long.ogg"));
    const int made = QProcess::execute(
        QStringLiteral("sox"),
        {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-b"),
         QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("2"), path, QStringLiteral("synth"),
         QStringLiteral("100"), QStringLiteral("whitenoise"), QStringLiteral("vol"), QStringLiteral("0.5")});
    return made == 0 ? path : QString();
}

TEST_P(QuitTest, AltF4EndsTheProgramWithCodeZeroAndItsSettingsWritten) {
    const QuitCase& c = GetParam();
    ASSERT_TRUE(desktop->problem().isEmpty()) << desktop->problem().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QStringList arguments = c.arguments;
    if (arguments.contains(QStringLiteral("LONG_FILE"))) {
        const QString file = longFile(home);
        ASSERT_FALSE(file.isEmpty()) << "sox could not write the long file";
        arguments.replace(arguments.indexOf(QStringLiteral("LONG_FILE")), file);
    }
    // The analysis window writes its place when the program ends with it open.
    arguments << QStringLiteral("--analysis");

    QProcessEnvironment env = desktop->environment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(SCOPE_PROGRAM_PATH), arguments);
    ASSERT_TRUE(program.waitForStarted(5000));
    const qint64 pid = program.processId();
    const auto endProgram = qScopeGuard([&program] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    });

    std::optional<QString> mainWindow;
    ASSERT_TRUE(scope::test::waitUntil(
        [&] { return (mainWindow = desktop->window(pid, MainTitle)).has_value(); }, StateDeadline))
        << "the main window never appeared";
    ASSERT_TRUE(scope::test::waitUntil([&] { return c.inState(*desktop, pid); }, StateDeadline))
        << "the program never reached the state to quit in";
    // The window manager closes the active window on Alt+F4, as on a desktop; the main window is
    // made the active one first (the analysis window may open after it and take the focus).
    ASSERT_TRUE(scope::test::waitUntil(
        [&] {
            desktop->run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), *mainWindow});
            return desktop->run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed() ==
                   *mainWindow;
        },
        StateDeadline))
        << "the main window never became the active window";
    desktop->run(QStringLiteral("xdotool"),
                 {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")});
    ASSERT_TRUE(program.waitForFinished(QuitDeadlineMs)) << "the program was still running 2 s after Alt+F4";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    QFile settings(home.filePath(QStringLiteral("config/oscilloscope/oscilloscope.conf")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << "no settings were written";
    const QByteArray text = settings.readAll();
    const qsizetype group = text.indexOf("[analysisWindow]");
    ASSERT_GE(group, 0) << text.toStdString();
    EXPECT_GT(text.indexOf("\ngeometry=", group), group) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    States, QuitTest,
    ::testing::Values(QuitCase{"GeneratorPlaying",
                               {QStringLiteral("--generate"),
                                QStringLiteral("left=sine:1000:-6,right=square:450:-12"),
                                QStringLiteral("--output"), QStringLiteral("Scope-48000")},
                               [](const Desktop& desktop, qint64 pid) {
                                   return hasStream(desktop, QStringLiteral("sink-inputs"), pid);
                               }},
                      QuitCase{"CaptureRunning",
                               {QStringLiteral("--input"), QStringLiteral("Monitor of Scope-48000"),
                                QStringLiteral("--rate"), QStringLiteral("48000"), QStringLiteral("--start")},
                               [](const Desktop& desktop, qint64 pid) {
                                   return hasStream(desktop, QStringLiteral("source-outputs"), pid);
                               }},
                      QuitCase{"GeneratorPlayingWhileCapturing",
                               {QStringLiteral("--input"), QStringLiteral("Monitor of Scope-48000"),
                                QStringLiteral("--rate"), QStringLiteral("48000"), QStringLiteral("--start"),
                                QStringLiteral("--generate"), QStringLiteral("left=sine:1000:-6"),
                                QStringLiteral("--output"), QStringLiteral("Scope-48000")},
                               [](const Desktop& desktop, qint64 pid) {
                                   return hasStream(desktop, QStringLiteral("sink-inputs"), pid) &&
                                          hasStream(desktop, QStringLiteral("source-outputs"), pid);
                               }},
                      // The file is being read while the reader holds it open, and while its progress
                      // shows (after a while): whichever is seen first.
                      QuitCase{"FileBeingRead",
                               {QStringLiteral("--open"), QStringLiteral("LONG_FILE")},
                               [](const Desktop& desktop, qint64 pid) {
                                   return holdsOpen(pid, QStringLiteral("long.ogg")) ||
                                          desktop.window(pid, ReadProgressTitle).has_value();
                               }}),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

} // namespace
