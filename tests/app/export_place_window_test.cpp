#include <QAbstractButton>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/oscilloscope.h"
#include "fake_sound_library.h"
#include "panel/control_panel.h"
#include "support/wait_until.h"

namespace {

// Points HOME and the XDG configuration at a fresh folder, so that the user's documents folder
// is $HOME/Documents there, and puts the old values back afterwards.
class PrivateHome {
public:
    PrivateHome()
        : m_home(qgetenv("HOME"))
        , m_config(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/.config")).toLocal8Bit());
    }
    ~PrivateHome() {
        qputenv("HOME", m_home);
        if (m_config.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_config);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString userFolder() const { return m_dir.path() + QStringLiteral("/Documents/Oscilloscope"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_home;
    QByteArray m_config;
};

struct Message {
    QString title;
    QString text;
};

// The installed program's case: its folder takes no files (/proc refuses them even to root), so
// "Сохранить" writes to the user's folder and says where, once per run.
TEST(ExportPlaceInWindow, UnwritableProgramFolderSavesToTheUserFolderAndSaysWhereOnce) {
    PrivateHome home;
    ASSERT_TRUE(home.isValid());
    scope::FakeSoundLibrary library;
    std::vector<Message> messages;
    auto oscilloscope = std::make_unique<scope::Oscilloscope>(library, QStringLiteral("/proc/"));
    oscilloscope->showMessage = [&](const QString& title, const QString& text) {
        messages.push_back({title, text});
    };
    oscilloscope->startUp();
    auto click = [&](const char* name) {
        auto* button = oscilloscope->controlPanel()->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
        // A start or stop runs on the capture session's control thread; wait for its answer.
        const auto& session = *oscilloscope->captureSession();
        ASSERT_TRUE(scope::test::waitUntil([&] { return session.isLibraryIdle(); }));
        QCoreApplication::processEvents();
    };

    click("startButton");
    click("recordStartRadio");
    const std::vector<std::int16_t> pairs{11, -12, 13, -14, 15, -16};
    ASSERT_TRUE(library.deliver(pairs.data(), pairs.size() * sizeof(std::int16_t)));
    oscilloscope->captureSession()->deliverPending();
    click("recordStopRadio");
    click("saveButton");

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(home.userFolder())) << messages[0].text.toStdString();
    QFile left(home.userFolder() + QStringLiteral("/SoundL.txt"));
    QFile right(home.userFolder() + QStringLiteral("/SoundR.txt"));
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    ASSERT_TRUE(right.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), QByteArray("11\r\n13\r\n15\r\n"));
    EXPECT_EQ(right.readAll(), QByteArray("-12\r\n-14\r\n-16\r\n"));

    click("saveButton");
    EXPECT_EQ(messages.size(), 1u) << "the folder is told only at the first save of a run";
    oscilloscope.reset();
}

} // namespace
