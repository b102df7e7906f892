#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "export/export_file_writer.h"
#include "export/export_location.h"
#include "export_test_support.h"

namespace scope {
namespace {

using test::ExportFixture;
using test::readFileBytes;

using test::SmallMount;

class ExportPlace : public ExportFixture {
protected:
    QString userFolder() const { return documents() + QStringLiteral("/Oscilloscope"); }
};

TEST_F(ExportPlace, WritableProgramFolderKeepsTheFilesBesideTheProgram) {
    saveBoth({1}, {-2});

    EXPECT_EQ(readFileBytes(pathOf(RecordingExport::leftFileName)), "1\r\n");
    EXPECT_EQ(readFileBytes(pathOf(RecordingExport::rightFileName)), "-2\r\n");
    EXPECT_FALSE(QFileInfo::exists(userFolder()));
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(notices.empty());
    // The check for a writable folder leaves nothing behind.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("SoundL.txt"), QStringLiteral("SoundR.txt")}));
}

// A read-only mount refuses new files to root as well; without one, /proc stands in, a folder
// that takes no files from anyone.
TEST_F(ExportPlace, ReadOnlyProgramFolderSendsTheFilesToTheUserFolderAndSaysSoOnce) {
    SmallMount readOnly(true, "64k");
    const QString programFolder = readOnly.mounted() ? readOnly.path() : QStringLiteral("/proc");
    makeExport(programFolder);

    saveBoth({3}, {4});
    EXPECT_EQ(events, (std::vector<std::string>{"notice"}));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], userFolder());
    EXPECT_EQ(readFileBytes(userFolder() + QStringLiteral("/SoundL.txt")), "3\r\n");
    EXPECT_EQ(readFileBytes(userFolder() + QStringLiteral("/SoundR.txt")), "4\r\n");

    // The second save of the run goes to the same place without another box.
    saveBoth({5}, {6});
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(readFileBytes(userFolder() + QStringLiteral("/SoundL.txt")), "5\r\n");
    EXPECT_EQ(readFileBytes(userFolder() + QStringLiteral("/SoundR.txt")), "6\r\n");
}

// An installed program's folder is shared with every other program: even when it takes new
// files (as /usr/bin does for root), the files go to the user's folder. The layout is made here
// as an installation makes it: the program's folder and, beside it, the desktop entry.
TEST_F(ExportPlace, InstalledProgramWritesToTheUserFolderEvenWhenItsFolderTakesFiles) {
    const QString prefix = folder() + QStringLiteral("/prefix");
    const QString bin = prefix + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString marker = QDir::cleanPath(QDir(bin).filePath(ExportLocation::installedMarker()));
    ASSERT_TRUE(marker.startsWith(prefix + u'/')) << marker.toStdString();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(marker).path()));
    ASSERT_TRUE(test::writeFileBytes(marker, "[Desktop Entry]\n"));
    makeExport(bin);

    saveBoth({9}, {-10});
    EXPECT_EQ(readFileBytes(userFolder() + QStringLiteral("/SoundL.txt")), "9\r\n");
    EXPECT_EQ(readFileBytes(userFolder() + QStringLiteral("/SoundR.txt")), "-10\r\n");
    EXPECT_EQ(notices, (std::vector<QString>{userFolder()}));
    EXPECT_TRUE(QDir(bin).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // The same folder without the installation beside it is a copy of its own: files stay there.
    ASSERT_TRUE(QFile::remove(marker));
    makeExport(bin);
    saveBoth({11}, {12});
    EXPECT_EQ(readFileBytes(bin + QStringLiteral("/SoundL.txt")), "11\r\n");
}

// Neither folder takes the files: the program's is read-only, and so is the user's export folder,
// made before and now on a read-only mount. Both failures are told, and no box says the files are
// in the user's folder; the first export that really writes there says so.
TEST_F(ExportPlace, TheUserFolderIsNamedOnlyOnceAFileWasWrittenThere) {
    SmallMount readOnly(true, "64k");
    ASSERT_TRUE(QDir().mkpath(userFolder()));
    auto readOnlyUserFolder = std::make_unique<SmallMount>(true, "64k", userFolder());
    if (!readOnly.mounted() || !readOnlyUserFolder->mounted())
        GTEST_SKIP() << "no read-only file system can be mounted here";
    makeExport(readOnly.path());

    saveBoth({3}, {4});
    EXPECT_EQ(events, (std::vector<std::string>{"failed", "failed"}));
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_TRUE(failures[0].second.contains(QStringLiteral("только для чтения")))
        << failures[0].second.toStdString();
    EXPECT_TRUE(notices.empty());

    readOnlyUserFolder.reset();
    saveBoth({5}, {6});
    EXPECT_EQ(notices, std::vector<QString>{userFolder()});
    EXPECT_EQ(readFileBytes(userFolder() + QStringLiteral("/SoundR.txt")), "6\r\n");
}

TEST_F(ExportPlace, UserFolderThatCannotBeMadeIsReportedWithTheFile) {
    const QString blocker = QDir(documents()).filePath(QStringLiteral("not-a-folder"));
    ASSERT_TRUE(test::writeFileBytes(blocker, "x"));
    makeExport(QStringLiteral("/proc"), blocker);

    saveBoth({7}, {8});
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].first, blocker + QStringLiteral("/Oscilloscope/SoundL.txt"));
    EXPECT_EQ(failures[1].first, blocker + QStringLiteral("/Oscilloscope/SoundR.txt"));
    EXPECT_TRUE(failures[0].second.contains(blocker + QStringLiteral("/Oscilloscope")))
        << failures[0].second.toStdString();
    EXPECT_EQ(events, (std::vector<std::string>{"failed", "failed"}));
    EXPECT_EQ(readFileBytes(blocker), "x");
}

TEST_F(ExportPlace, FullDiskIsToldInPlainWords) {
    SmallMount disk(false, "64k");
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    makeExport(disk.path());
    // 100 000 lines of "-32768\r\n" are 800 000 bytes, far beyond the 64 KiB disk.
    writeLeft(std::vector<std::int16_t>(100'000, -32768));

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].first, disk.path() + QStringLiteral("/SoundL.txt"));
    EXPECT_EQ(failures[0].second, QStringLiteral("На диске не осталось места."));
    EXPECT_FALSE(QFileInfo::exists(failures[0].first));
}

TEST(ExportFileWriter, ReadOnlyFileSystemIsToldInPlainWords) {
    SmallMount readOnly(true, "64k");
    if (!readOnly.mounted())
        GTEST_SKIP() << "no read-only file system can be mounted here";
    const ExportWriteResult result =
        writeExportFile(readOnly.path() + QStringLiteral("/SoundL.txt"), "1\r\n");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(
        result.reason,
        QStringLiteral("Папка %1 находится на диске, открытом только для чтения.").arg(readOnly.path()));
}

struct ReasonCase {
    const char* name;
    int errorNumber;
    QString systemText;
    QString reason;
};

void PrintTo(const ReasonCase& c, std::ostream* out) {
    *out << c.name;
}

class ExportErrorReason : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ExportErrorReason, PlainWordsForWhatTheUserCanMend) {
    const ReasonCase& c = GetParam();
    EXPECT_EQ(exportErrorReason(c.errorNumber, QStringLiteral("/data/scope"), c.systemText), c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExportErrorReason,
    ::testing::Values(
        ReasonCase{"NoSpace", ENOSPC, QStringLiteral("No space left on device"),
                   QStringLiteral("На диске не осталось места.")},
        ReasonCase{"Quota", EDQUOT, QStringLiteral("Disk quota exceeded"),
                   QStringLiteral("На диске не осталось места.")},
        ReasonCase{"ReadOnly", EROFS, QStringLiteral("Read-only file system"),
                   QStringLiteral("Папка /data/scope находится на диске, открытом только для чтения.")},
        ReasonCase{"Denied", EACCES, QStringLiteral("Permission denied"),
                   QStringLiteral("Нет права на запись в папку /data/scope.")},
        ReasonCase{"NotPermitted", EPERM, {}, QStringLiteral("Нет права на запись в папку /data/scope.")},
        ReasonCase{"OtherKeepsTheSystemText", EISDIR, QStringLiteral("Is a directory"),
                   QStringLiteral("Is a directory")},
        ReasonCase{"OtherWithoutTextUsesTheNumber", ENOTDIR, {}, QStringLiteral("Not a directory")}));

} // namespace
} // namespace scope
