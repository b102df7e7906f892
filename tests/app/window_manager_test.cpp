// The real program under a real window manager: an X server of its own (Xvfb) with openbox
// managing it, as on a desktop. A window that maps under a bare X server may still fail to
// appear under a manager, for example when its flags change after it is shown; so the program is
// started many times, and each time its main window must be mapped and managed.

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "support/wait_until.h"

namespace {

using namespace std::chrono_literals;

constexpr int Starts = 20;
constexpr auto MapDeadline = 10s;

const QString MainTitle = QStringLiteral("Осцилограф");
const QRect Screen(0, 0, 1024, 768);

QString findTool(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

// The numbers of a property that xprop prints as "NAME(TYPE) = a, b, c".
std::vector<unsigned long> numbers(const QString& printed) {
    std::vector<unsigned long> values;
    const qsizetype equals = printed.indexOf(u'=');
    if (equals < 0)
        return values;
    for (const QString& part : printed.mid(equals + 1).split(u',')) {
        bool ok = false;
        const unsigned long value = part.trimmed().toULong(&ok, 0);
        if (ok)
            values.push_back(value);
    }
    return values;
}

class WindowManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* tool : {"Xvfb", "openbox", "xwininfo", "xprop"}) {
            if (findTool(QString::fromLatin1(tool)).isEmpty()) {
                missingTool = QString::fromLatin1(tool);
                return;
            }
        }
        home = std::make_unique<QTemporaryDir>();
        xServer = std::make_unique<QProcess>();
        // -displayfd makes the server pick a free display and write its number once it takes
        // connections.
        xServer->start(findTool(QStringLiteral("Xvfb")),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(Screen.width()).arg(Screen.height()),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        scope::test::waitUntil([&] {
            number += xServer->readAllStandardOutput();
            return number.contains('\n') || xServer->state() == QProcess::NotRunning;
        });
        if (!number.contains('\n'))
            return;
        display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        windowManager = std::make_unique<QProcess>();
        windowManager->setProcessEnvironment(environment());
        windowManager->setStandardOutputFile(QProcess::nullDevice());
        windowManager->setStandardErrorFile(QProcess::nullDevice());
        windowManager->start(findTool(QStringLiteral("openbox")), {});
        // The manager is ready once it has announced itself on the root window.
        managerReady = scope::test::waitUntil([] {
            return x(QStringLiteral("xprop"),
                     {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id"));
        });
    }

    static void TearDownTestSuite() {
        for (auto* process : {windowManager.get(), xServer.get()}) {
            if (process == nullptr)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
        windowManager.reset();
        xServer.reset();
        home.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(missingTool.isEmpty())
            << missingTool.toStdString() << " is missing: scripts/install-deps.sh installs it";
        ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(managerReady) << "openbox did not take the display";
    }

    // The environment of every process on the test display: the program starts there under the
    // window manager, with no sound server and a home of its own.
    static QProcessEnvironment environment() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), home->path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home->path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home->path());
        env.insert(QStringLiteral("PULSE_SERVER"),
                   QStringLiteral("unix:") + home->path() + QStringLiteral("/none"));
        env.remove(QStringLiteral("XAUTHORITY"));
        return env;
    }

    // What an X tool prints on the test display.
    static QString x(const QString& tool, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(findTool(tool), arguments);
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The X id of the program's window with this title, once one exists.
    static std::optional<QString> windowId(const QString& title) {
        const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"") + title + QStringLiteral("\":"),
                                      QRegularExpression::MultilineOption);
        const auto match =
            line.match(x(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
        if (!match.hasMatch())
            return std::nullopt;
        return match.captured(1);
    }

    static bool isViewable(const QString& id) {
        return x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id})
            .contains(QStringLiteral("IsViewable"));
    }

    static QString property(const QString& id, const QString& name) {
        return x(QStringLiteral("xprop"), {QStringLiteral("-id"), id, name});
    }

    // Starts the real program on the test display.
    static void startProgram(QProcess& program, const QStringList& arguments = {}) {
        program.setProcessEnvironment(environment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(SCOPE_PROGRAM_PATH), arguments);
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    // The X id of the window with this title once it is mapped and the window manager has
    // managed it: put its frame around it and said what the user may do with it.
    static std::optional<QString> waitForManagedWindow(const QString& title) {
        std::optional<QString> id;
        const bool managed = scope::test::waitUntil(
            [&] {
                id = windowId(title);
                return id && isViewable(*id) &&
                       property(*id, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"))
                           .contains(QStringLiteral("CLOSE"));
            },
            MapDeadline);
        return managed ? id : std::nullopt;
    }
    static std::optional<QString> waitForManagedMainWindow() { return waitForManagedWindow(MainTitle); }

    // The window's outer rectangle, frame included, in root coordinates.
    static QRect outerGeometry(const QString& id) {
        const QStringList client = geometry(id).split(u' ');
        const std::vector<unsigned long> frame = numbers(property(id, QStringLiteral("_NET_FRAME_EXTENTS")));
        if (client.size() != 4 || frame.size() != 4)
            return {};
        const auto extent = [&](std::size_t i) { return static_cast<int>(frame[i]); };
        return QRect(client[0].toInt() - extent(0), client[1].toInt() - extent(2),
                     client[2].toInt() + extent(0) + extent(1), client[3].toInt() + extent(2) + extent(3));
    }

    // The client area's place and size as "left top width height", in root coordinates.
    static QString geometry(const QString& id) {
        const QString info = x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        QStringList values;
        for (const char* key : {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"}) {
            const qsizetype at = info.indexOf(QString::fromLatin1(key));
            if (at < 0)
                return {};
            values << info.mid(at + qsizetype(std::strlen(key))).section(u'\n', 0, 0).trimmed();
        }
        return values.join(u' ');
    }

    static inline std::unique_ptr<QTemporaryDir> home;
    static inline std::unique_ptr<QProcess> xServer;
    static inline std::unique_ptr<QProcess> windowManager;
    static inline QString display;
    static inline QString missingTool;
    static inline bool managerReady = false;
};

// The fixture's X tools, for the helpers below.
struct WindowManagerTestAccess : WindowManagerTest {
    using WindowManagerTest::property;
    using WindowManagerTest::x;
};

// Ends the program and waits until it is gone, so that the next start finds no window of it.
void stop(QProcess& program) {
    program.terminate();
    if (!program.waitForFinished(5000))
        program.kill();
    program.waitForFinished(5000);
}

// The Motif hints the window manager reads for the frame: flags, functions, decorations, ...
constexpr unsigned long MotifFunctionsGiven = 0x1;
constexpr unsigned long MotifDecorationsGiven = 0x2;
constexpr unsigned long MotifFunctionResize = 0x2;
constexpr unsigned long MotifFunctionMinimize = 0x8;
constexpr unsigned long MotifFunctionMaximize = 0x10;
constexpr unsigned long MotifDecorationMaximize = 0x40;

TEST_F(WindowManagerTest, TheMainWindowIsMappedAndManagedAtEveryStart) {
    for (int start = 1; start <= Starts; ++start) {
        SCOPED_TRACE(testing::Message() << "start " << start);
        QProcess program;
        startProgram(program);
        const std::optional<QString> id = waitForManagedMainWindow();
        // Still mapped after the manager took it: nothing hid it again.
        const bool stillMapped = id && isViewable(*id);
        const QString state = id ? property(*id, QStringLiteral("WM_STATE")) : QString();
        const QString motif = id ? property(*id, QStringLiteral("_MOTIF_WM_HINTS")) : QString();
        const QString actions = id ? property(*id, QStringLiteral("_NET_WM_ALLOWED_ACTIONS")) : QString();
        stop(program);

        ASSERT_TRUE(id) << "no main window was mapped and managed within the deadline";
        EXPECT_TRUE(stillMapped);
        EXPECT_TRUE(state.contains(QStringLiteral("Normal"))) << state.toStdString();
        // The window asks for no maximize box and no maximize function, and keeps its frame's
        // resizing and its minimize box.
        const std::vector<unsigned long> hints = numbers(motif);
        ASSERT_GE(hints.size(), 3u) << motif.toStdString();
        EXPECT_TRUE(hints[0] & MotifFunctionsGiven);
        EXPECT_TRUE(hints[0] & MotifDecorationsGiven);
        EXPECT_FALSE(hints[1] & MotifFunctionMaximize) << motif.toStdString();
        EXPECT_FALSE(hints[2] & MotifDecorationMaximize) << motif.toStdString();
        EXPECT_TRUE(hints[1] & MotifFunctionResize) << motif.toStdString();
        EXPECT_TRUE(hints[1] & MotifFunctionMinimize) << motif.toStdString();
        for (const char* allowed : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_MINIMIZE",
                                    "_NET_WM_ACTION_CLOSE"})
            EXPECT_TRUE(actions.contains(QString::fromLatin1(allowed)))
                << allowed << " in " << actions.toStdString();
    }
}

// openbox offers maximize for every resizable window whatever its hints say, and maximizes on a
// double click on the caption; the window turns that back and keeps its size.
TEST_F(WindowManagerTest, ADoubleClickOnTheCaptionLeavesTheWindowAsItWas) {
    ASSERT_FALSE(findTool(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing: scripts/install-deps.sh installs it";
    QProcess program;
    startProgram(program);
    const std::optional<QString> id = waitForManagedMainWindow();
    ASSERT_TRUE(id);
    const QString before = geometry(*id);
    const std::vector<unsigned long> frame = numbers(property(*id, QStringLiteral("_NET_FRAME_EXTENTS")));
    ASSERT_EQ(frame.size(), 4u);

    // Every change of the window's state, as it happens.
    QProcess spy;
    spy.setProcessEnvironment(environment());
    spy.start(findTool(QStringLiteral("xprop")),
              {QStringLiteral("-spy"), QStringLiteral("-id"), *id, QStringLiteral("_NET_WM_STATE")});
    QString changes;
    ASSERT_TRUE(scope::test::waitUntil([&] {
        changes += QString::fromUtf8(spy.readAllStandardOutput());
        return changes.contains(QStringLiteral("_NET_WM_STATE"));
    }));

    // The middle of the caption, above the client area's top-left corner.
    const QStringList corner = before.split(u' ');
    const int captionX = corner[0].toInt() + corner[2].toInt() / 2;
    const int captionY = corner[1].toInt() - static_cast<int>(frame[2]) / 2;
    x(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QString::number(captionX), QString::number(captionY),
       QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
       QStringLiteral("80"), QStringLiteral("1")});

    // The manager maximizes, then the window is back in its normal state at its old size.
    const bool turnedBack = scope::test::waitUntil([&] {
        changes += QString::fromUtf8(spy.readAllStandardOutput());
        const QStringList lines = changes.split(u'\n', Qt::SkipEmptyParts);
        const auto maximized = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
            return line.contains(QStringLiteral("MAXIMIZED"));
        });
        const bool restored = maximized != lines.end() && !lines.back().contains(QStringLiteral("MAXIMIZED"));
        return restored && geometry(*id) == before;
    });
    const bool normal = !property(*id, QStringLiteral("_NET_WM_STATE")).contains(QStringLiteral("MAXIMIZED"));
    stop(spy);
    stop(program);
    EXPECT_TRUE(turnedBack) << changes.toStdString();
    EXPECT_TRUE(normal);
}

// Closes with Return any box of the program that is open (one that says no sound input answered
// holds the window until it is closed), and says whether there was one.
bool closeABox(const QProcess& program, const QStringList& windowTitles) {
    const QString visible = WindowManagerTestAccess::x(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
         QString::number(program.processId()), QStringLiteral("--name"), QStringLiteral(".")});
    for (const QString& window : visible.split(u'\n', Qt::SkipEmptyParts)) {
        const QString name = WindowManagerTestAccess::property(
            QStringLiteral("0x%1").arg(window.toULong(), 0, 16), QStringLiteral("WM_NAME"));
        if (std::any_of(windowTitles.begin(), windowTitles.end(), [&](const QString& title) {
                return name.contains(QLatin1Char('"') + title + QLatin1Char('"'));
            }))
            continue;
        WindowManagerTestAccess::x(QStringLiteral("xdotool"),
                                   {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window,
                                    QStringLiteral("key"), QStringLiteral("Return")});
        return true;
    }
    return false;
}

// The help window and the analysis window open wholly on the screen, title bars included: the
// help window with its frame's top-left corner where it is asked for (410 pixels left of the
// screen's right edge, 10 below its top), the analysis window beside the main window as far as
// the screen allows.
TEST_F(WindowManagerTest, TheHelpAndAnalysisWindowsOpenWhollyOnTheScreen) {
    ASSERT_FALSE(findTool(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing: scripts/install-deps.sh installs it";
    const QString analysisTitle = QStringLiteral("Анализ");
    const QString helpTitle = QStringLiteral("Справка");
    const QStringList titles{MainTitle, analysisTitle, helpTitle};
    QProcess program;
    startProgram(program, {QStringLiteral("--analysis")});
    const auto stopProgram = qScopeGuard([&] { stop(program); });
    const std::optional<QString> main = waitForManagedMainWindow();
    ASSERT_TRUE(main);
    ASSERT_TRUE(scope::test::waitUntil(
        [&] {
            closeABox(program, titles);
            const std::optional<QString> analysis = windowId(analysisTitle);
            return analysis && isViewable(*analysis);
        },
        MapDeadline));
    const std::optional<QString> analysis = waitForManagedWindow(analysisTitle);
    ASSERT_TRUE(analysis);
    const QRect analysisFrame = outerGeometry(*analysis);
    // "?" lies 515..540 across and 5..25 down the control panel at the window's top-left.
    const QStringList corner = geometry(*main).split(u' ');
    ASSERT_EQ(corner.size(), 4);
    const QString helpX = QString::number(corner[0].toInt() + 527);
    const QString helpY = QString::number(corner[1].toInt() + 15);
    // The analysis window lies over "?" on this screen; it goes before "?" is clicked. A box the
    // program shows at start (there is no sound server here) holds back the keys and the click
    // meant for the windows under it, so both are given again once a box has been closed.
    bool clicked = false;
    bool analysisKeyed = false;
    const bool helpShown = scope::test::waitUntil(
        [&] {
            if (closeABox(program, titles)) {
                clicked = false;
                analysisKeyed = false;
                return false;
            }
            const std::optional<QString> help = windowId(helpTitle);
            if (help && isViewable(*help))
                return true;
            const std::optional<QString> open = windowId(analysisTitle);
            if (open && isViewable(*open)) {
                if (!analysisKeyed)
                    x(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                  *open, QStringLiteral("key"), QStringLiteral("ctrl+m")});
                analysisKeyed = true;
                return false;
            }
            if (!clicked) {
                x(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), helpX, helpY, QStringLiteral("click"), QStringLiteral("1")});
                clicked = true;
            }
            return false;
        },
        MapDeadline);
    ASSERT_TRUE(helpShown);
    const std::optional<QString> help = waitForManagedWindow(helpTitle);
    ASSERT_TRUE(help);
    const QRect helpFrame = outerGeometry(*help);

    EXPECT_TRUE(Screen.contains(analysisFrame)) << analysisFrame.x() << "," << analysisFrame.y() << " "
                                                << analysisFrame.width() << "x" << analysisFrame.height();
    EXPECT_TRUE(Screen.contains(helpFrame))
        << helpFrame.x() << "," << helpFrame.y() << " " << helpFrame.width() << "x" << helpFrame.height();
    EXPECT_EQ(helpFrame.topLeft(), QPoint(Screen.width() - 410, 10));
}

} // namespace
