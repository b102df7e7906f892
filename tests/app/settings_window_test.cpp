#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

#include "analysis_view/analysis_window.h"
#include "app/generator_extras.h"
#include "app/oscilloscope.h"
#include "app/screen_extras.h"
#include "app/trigger_extras.h"
#include "fake_sound_library.h"
#include "generator_view/generator_window.h"

namespace scope {
namespace {

// The whole window over settings in a folder of the test's own: the file of the program's names
// there is written before the window is built, and the boxes the window asks for are kept.
class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override { useFolder(m_folder.path()); }
    void TearDown() override {
        oscilloscope.reset();
        // The folder may be gone with a mount; the next test program starts from its own.
        useFolder(m_folder.path());
    }

    static void useFolder(const QString& folder) {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, folder);
    }
    static QString fileIn(const QString& folder) {
        return QDir(folder).filePath(QStringLiteral("oscilloscope/oscilloscope.conf"));
    }
    QString folder() const { return m_folder.path(); }
    QString file() const { return fileIn(m_folder.path()); }

    void open() {
        oscilloscope.reset();
        oscilloscope = std::make_unique<Oscilloscope>(library, m_program.path() + QLatin1Char('/'));
        oscilloscope->showMessage = [this](const QString& title, const QString& text) {
            boxes.push_back(title + QLatin1Char('\n') + text);
        };
        oscilloscope->startUp();
        QCoreApplication::processEvents();
    }

    FakeSoundLibrary library;
    std::unique_ptr<Oscilloscope> oscilloscope;
    std::vector<QString> boxes;

private:
    QTemporaryDir m_folder;
    QTemporaryDir m_program;
};

std::int32_t ownRate(const Oscilloscope& oscilloscope) {
    return oscilloscope.generatorExtras()->generatorWindow()->findChild<QSpinBox*>()->value();
}

// Every damaged value of the settings file is taken as its default, the rest of the file as it
// is (the grid stays on), and the window that opens fits the screen.
TEST_F(SettingsWindowTest, DamagedValuesTakeTheirDefaultsAndTheRestIsKept) {
    QWidget huge;
    huge.resize(32767, 32767);
    const QByteArray hugePlace = huge.saveGeometry();
    struct Case {
        QString key;
        QVariant value;
        std::function<bool(const Oscilloscope&)> tookDefault;
    };
    const auto uncalibrated = [](const Oscilloscope& o) {
        return !o.screenExtras()->voltsPerFullScale(ScreenExtras::Channel::Left).has_value();
    };
    const auto triggerAtLeft = [](const Oscilloscope& o) {
        return o.triggerExtras()->options().positionPercent == 0;
    };
    const auto defaultRate = [](const Oscilloscope& o) { return ownRate(o) == 48000; };
    const std::vector<Case> cases{
        {"screen/leftVoltsFullScale", "nan", uncalibrated},
        {"screen/leftVoltsFullScale", "inf", uncalibrated},
        {"screen/leftVoltsFullScale", "-inf", uncalibrated},
        {"screen/leftVoltsFullScale", "-2", uncalibrated},
        {"screen/leftVoltsFullScale", "0", uncalibrated},
        {"screen/leftVoltsFullScale", "4.9e-324", uncalibrated},
        {"screen/leftVoltsFullScale", "volts", uncalibrated},
        {"trigger/position", "-10", triggerAtLeft},
        {"trigger/position", "1e9", triggerAtLeft},
        {"trigger/position", "nan", triggerAtLeft},
        {"generator/ownRate", "99999999", defaultRate},
        {"generator/ownRate", "0", defaultRate},
        {"analysisWindow/geometry", hugePlace,
         [](const Oscilloscope& o) {
             const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
             return o.analysis()->width() <= area.width() && o.analysis()->height() <= area.height();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " = " + c.value.toString().toStdString());
        oscilloscope.reset();
        const QTemporaryDir own;
        ASSERT_TRUE(own.isValid());
        useFolder(own.path());
        {
            QSettings raw;
            raw.setValue(QStringLiteral("screen/grid"), true);
            raw.setValue(c.key, c.value);
        }
        open();
        EXPECT_TRUE(c.tookDefault(*oscilloscope));
        EXPECT_TRUE(oscilloscope->screenExtras()->gridAction()->isChecked());
        oscilloscope->analysisAction()->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(c.tookDefault(*oscilloscope));
        oscilloscope.reset();
    }
}

// A settings file far larger than the program writes is set aside unread, the user is told where
// it went, and the window starts from the defaults.
TEST_F(SettingsWindowTest, AnOversizedFileIsSetAsideUnread) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file()).path()));
    {
        QFile big(file());
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write("[screen]\ngrid=true\n[junk]\n");
        const QByteArray line = QByteArray(1000, 'x').prepend("key=").append('\n');
        for (int i = 0; i < 50 * 1024; ++i)
            ASSERT_EQ(big.write(line), line.size());
    }
    const qint64 size = QFileInfo(file()).size();
    ASSERT_GT(size, 50 * 1000 * 1000);
    open();
    EXPECT_FALSE(oscilloscope->screenExtras()->gridAction()->isChecked());
    EXPECT_EQ(QFileInfo(file() + QStringLiteral(".bad")).size(), size);
    EXPECT_LT(QFileInfo(file()).size(), 1024 * 1024);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_TRUE(boxes[0].contains(QDir::toNativeSeparators(file() + QStringLiteral(".bad"))))
        << boxes[0].toStdString();
}

// A settings file the program cannot write, read-only or a folder in its place: the first change
// that cannot be kept is told once, naming the file; the changes after it are not told again.
TEST_F(SettingsWindowTest, SettingsThatCannotBeKeptAreToldOnce) {
    for (const bool folderInPlace : {false, true}) {
        SCOPED_TRACE(folderInPlace ? "a folder in the file's place" : "a read-only file");
        oscilloscope.reset();
        boxes.clear();
        const QTemporaryDir own;
        ASSERT_TRUE(own.isValid());
        bool mounted = false;
        if (folderInPlace) {
            ASSERT_TRUE(QDir().mkpath(fileIn(own.path())));
        } else {
            if (geteuid() != 0)
                GTEST_SKIP() << "a read-only mount needs root";
            ASSERT_EQ(::mount("tmpfs", own.path().toLocal8Bit().constData(), "tmpfs", 0, "size=1m"), 0);
            mounted = true;
            ASSERT_TRUE(QDir().mkpath(QFileInfo(fileIn(own.path())).path()));
            QFile kept(fileIn(own.path()));
            ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
            kept.write("[screen]\ngrid=false\n");
            kept.close();
            ASSERT_EQ(::mount(nullptr, own.path().toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                              nullptr),
                      0);
        }
        useFolder(own.path());
        open();
        oscilloscope->screenExtras()->gridAction()->trigger();
        oscilloscope->screenExtras()->cursorsAction()->trigger();
        oscilloscope->screenExtras()->gridAction()->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_TRUE(boxes[0].contains(QDir::toNativeSeparators(fileIn(own.path()))))
            << boxes[0].toStdString();
        oscilloscope.reset();
        useFolder(folder());
        if (mounted)
            ::umount2(own.path().toLocal8Bit().constData(), MNT_DETACH);
    }
}

} // namespace
} // namespace scope
