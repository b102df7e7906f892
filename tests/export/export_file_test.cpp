#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "export/audio_file.h"
#include "export/export_file_writer.h"
#include "export/export_list.h"
#include "export/span_export.h"
#include "export_test_support.h"

namespace scope {
namespace {

using test::ExportFixture;
using test::readFileBytes;
using test::writeFileBytes;

struct FileCase {
    const char* name;
    std::vector<std::int16_t> values;
    std::string bytes;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportFileFormat : public ExportFixture, public ::testing::WithParamInterface<FileCase> {};
class ExportFiles : public ExportFixture {};

TEST_P(ExportFileFormat, WritesEachSampleAsACrLfLineAndReadsBackByteForByte) {
    saveBoth(GetParam().values, GetParam().values);
    EXPECT_EQ(readFileBytes(pathOf(RecordingExport::leftFileName)), GetParam().bytes);
    EXPECT_EQ(readFileBytes(pathOf(RecordingExport::rightFileName)), GetParam().bytes);
    // The text's memory is given back once the export is over.
    EXPECT_TRUE(recordingExport->exportList().isEmpty());
    EXPECT_EQ(recordingExport->exportList().capacityBytes(), 0u);
    EXPECT_TRUE(events.empty());
}

TEST_F(ExportFiles, OneWholeExportWritesEachChannelToItsOwnFile) {
    std::mt19937 generator(20240611);
    std::uniform_int_distribution<std::int32_t> sample(-32768, 32767);
    std::vector<std::int16_t> left(5000);
    std::vector<std::int16_t> right(4000);
    std::string leftText;
    std::string rightText;
    for (auto& v : left) {
        v = static_cast<std::int16_t>(sample(generator));
        leftText += std::to_string(v) + "\r\n";
    }
    for (auto& v : right) {
        v = static_cast<std::int16_t>(sample(generator));
        rightText += std::to_string(v) + "\r\n";
    }
    saveBoth(left, right);
    EXPECT_EQ(readFileBytes(pathOf(RecordingExport::leftFileName)), leftText);
    EXPECT_EQ(readFileBytes(pathOf(RecordingExport::rightFileName)), rightText);
    EXPECT_TRUE(failures.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportFileFormat,
    ::testing::Values(
        FileCase{"Extremes", {-32768, 0, 32767}, "-32768\r\n0\r\n32767\r\n"}, FileCase{"Empty", {}, ""},
        FileCase{"OnePair", {0}, "0\r\n"},
        FileCase{"Mixed", {-1, 10, -10, 999, -32767, 1}, "-1\r\n10\r\n-10\r\n999\r\n-32767\r\n1\r\n"}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(ExportFileWriter, AChannelLongerThanAChunkIsWrittenWholeAndInOrder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937 generator(7);
    std::uniform_int_distribution<std::int32_t> sample(-32768, 32767);
    std::vector<std::int16_t> samples(2 * ChunkSamples + 7);
    std::string expected;
    for (auto& v : samples) {
        v = static_cast<std::int16_t>(sample(generator));
        expected += std::to_string(v) + "\r\n";
    }
    const QString path = dir.filePath(QStringLiteral("SoundL.txt"));
    ExportList list;
    const ExportWriteResult result = writeExportFile(path, samples, list);
    EXPECT_TRUE(result.ok) << result.reason.toStdString();
    EXPECT_EQ(readFileBytes(path), expected);
    // The buffer holds one chunk at most, never the whole channel.
    EXPECT_EQ(list.capacityBytes(), ChunkSamples * ExportList::MaxLineBytes);
}

TEST_F(ExportFiles, ReplacesTheWholeOfALongerOldFile) {
    std::string old;
    for (int i = 0; i < 1000; ++i)
        old += "-32768\r\n";
    ASSERT_TRUE(writeFileBytes(pathOf(RecordingExport::leftFileName), old));
    writeLeft({5, -6});
    EXPECT_EQ(readFileBytes(pathOf(RecordingExport::leftFileName)), "5\r\n-6\r\n");
    EXPECT_TRUE(failures.empty());
}

TEST_F(ExportFiles, ProgramFolderWithOrWithoutItsClosingSeparator) {
    for (const QString& given : {folder(), folder() + u'/'}) {
        makeExport(given);
        saveBoth({1}, {2});
        EXPECT_EQ(readFileBytes(pathOf(RecordingExport::leftFileName)), "1\r\n");
        EXPECT_EQ(readFileBytes(pathOf(RecordingExport::rightFileName)), "2\r\n");
    }
    EXPECT_TRUE(failures.empty());
}

// A target the program cannot write even as root: the left file's path is taken by a directory
// that holds a file of its own, which must survive the failed export.
TEST_F(ExportFiles, UnwritableLeftFileIsReportedAndTheRightStillWritten) {
    const QString leftPath = pathOf(RecordingExport::leftFileName);
    ASSERT_TRUE(QDir().mkpath(leftPath));
    const QString inner = QDir(leftPath).filePath(QStringLiteral("keep.txt"));
    ASSERT_TRUE(writeFileBytes(inner, "keep\r\n"));
    ASSERT_TRUE(writeFileBytes(pathOf(RecordingExport::rightFileName), "old right\r\n"));

    writeLeft({1, 2});
    writeRight({3, -4});

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].first, pathOf(RecordingExport::leftFileName));
    EXPECT_FALSE(failures[0].second.isEmpty());
    EXPECT_EQ(events, std::vector<std::string>{"failed"});
    EXPECT_TRUE(QFileInfo(leftPath).isDir());
    EXPECT_EQ(readFileBytes(inner), "keep\r\n");
    EXPECT_EQ(readFileBytes(pathOf(RecordingExport::rightFileName)), "3\r\n-4\r\n");
    EXPECT_TRUE(recordingExport->exportList().isEmpty());
    // No temporary file is left behind beside the targets.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("SoundL.txt"), QStringLiteral("SoundR.txt")}));
}

// Neither the program folder nor the user's export folder can hold files: both lie under a
// regular file, which refuses them even to root.
TEST_F(ExportFiles, NoFolderForTheFilesReportsBothPaths) {
    const QString blocker = pathOf(QStringLiteral("blocker"));
    ASSERT_TRUE(writeFileBytes(blocker, "x"));
    makeExport(blocker, blocker + QStringLiteral("/Documents"));

    writeLeft({7});
    writeRight({8});

    const QString userFolder = blocker + QStringLiteral("/Documents/Oscilloscope");
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].first, userFolder + QStringLiteral("/SoundL.txt"));
    EXPECT_EQ(failures[1].first, userFolder + QStringLiteral("/SoundR.txt"));
    for (const auto& failure : failures)
        EXPECT_TRUE(failure.second.contains(QStringLiteral("Не удалось создать папку")))
            << failure.second.toStdString();
    EXPECT_EQ(readFileBytes(blocker), "x");
    EXPECT_TRUE(recordingExport->exportList().isEmpty());
    EXPECT_TRUE(notices.empty());
}

// Lowers the file size limit of this test process, which binds root too, and restores it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
    bool m_ok = false;
};

TEST_F(ExportFiles, WriteFailingPartWayKeepsTheOldFileWhole) {
    const std::string old = "old\r\n";
    ASSERT_TRUE(writeFileBytes(pathOf(RecordingExport::leftFileName), old));
    std::vector<std::int16_t> values(100'000, -32768);
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        writeLeft(values);
    }
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].first, pathOf(RecordingExport::leftFileName));
    EXPECT_FALSE(failures[0].second.isEmpty());
    EXPECT_EQ(readFileBytes(pathOf(RecordingExport::leftFileName)), old);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("SoundL.txt")});
}

// Every writer of whole files, each with a payload of `samples` samples (a pair each for those that
// write both channels); the outcome as ok and reason.
struct WholeFileCase {
    const char* writer;
    std::function<ExportWriteResult(const QString& path, std::size_t samples)> write;
};

const std::vector<WholeFileCase>& wholeFileWriters() {
    static const std::vector<WholeFileCase> writers{
        {"text", [](const QString& path,
                    std::size_t samples) { return writeExportFile(path, std::string(samples * 7, '7')); }},
        {"channel",
         [](const QString& path, std::size_t samples) {
             ExportList list;
             return writeExportFile(path, std::vector<std::int16_t>(samples, -32768), list);
         }},
        {"span",
         [](const QString& path, std::size_t samples) {
             const std::vector<std::int16_t> pairs(samples, 1234);
             return writeSpanCsv(path, pairs, pairs, 0, 48000);
         }},
        {"wav",
         [](const QString& path, std::size_t samples) {
             const std::vector<std::int16_t> pairs(samples, 1234);
             const auto reason = writeWavFile(path, pairs, pairs, 48000);
             return ExportWriteResult{!reason.has_value(), reason.value_or(QString())};
         }},
    };
    return writers;
}

// A save onto a full disk, whatever its size against the writer's buffers (one line, a few
// kilobytes, far more than any buffer), fails with the reason and leaves the old file byte for
// byte as it was, with no temporary file beside it.
TEST(WholeFileWriter, ASaveOntoAFullDiskIsToldAndKeepsTheOldFile) {
    const std::string old = "old\r\nfile\r\n";
    for (const WholeFileCase& writer : wholeFileWriters()) {
        for (const std::size_t samples : {std::size_t{1}, std::size_t{600}, std::size_t{100'000}}) {
            SCOPED_TRACE(testing::Message() << writer.writer << ", " << samples << " samples");
            test::SmallMount disk(false, "256k");
            if (!disk.mounted())
                GTEST_SKIP() << "no small file system can be mounted here";
            const QString target = disk.path() + QStringLiteral("/target");
            ASSERT_TRUE(writeFileBytes(target, old));
            ASSERT_TRUE(test::fillDisk(disk.path()));

            const ExportWriteResult result = writer.write(target, samples);
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.reason, QStringLiteral("На диске не осталось места."));
            EXPECT_EQ(readFileBytes(target), old);
            EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{QStringLiteral("filler"), QStringLiteral("target")}));
        }
    }
}

// A target that is not a regular file is refused before anything is written: a pipe stays a pipe
// (and no writer waits on it), a device and a folder are left alone.
TEST(WholeFileWriter, ATargetThatIsNotARegularFileIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Target {
        QString path;
        const char* words;
    };
    for (const Target& target :
         {Target{pipe, "именованный канал"}, Target{QStringLiteral("/dev/full"), "устройство"},
          Target{dir.path(), "папка"}}) {
        for (const WholeFileCase& writer : wholeFileWriters()) {
            SCOPED_TRACE(testing::Message() << writer.writer << " onto " << target.path.toStdString());
            const ExportWriteResult result = writer.write(target.path, 3);
            EXPECT_FALSE(result.ok);
            EXPECT_TRUE(result.reason.contains(QString::fromUtf8(target.words)))
                << result.reason.toStdString();
        }
        EXPECT_EQ(destinationProblem(target.path).isEmpty(), false);
    }
    QFileInfo info(pipe);
    EXPECT_FALSE(info.isFile());
    EXPECT_TRUE(info.exists());
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("pipe")});
}

// What a long measurement checks before it starts: a new file in a folder that takes it, or an
// existing regular file, and nothing else.
TEST(WholeFileWriter, TheDestinationIsCheckedWithoutWritingIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("old.csv"));
    ASSERT_TRUE(writeFileBytes(existing, "old"));
    EXPECT_EQ(destinationProblem(existing), QString());
    EXPECT_EQ(destinationProblem(dir.filePath(QStringLiteral("new.csv"))), QString());
    EXPECT_TRUE(destinationProblem(dir.filePath(QStringLiteral("no-folder/new.csv")))
                    .contains(QStringLiteral("нет")));
    test::SmallMount readOnly(true, "64k");
    if (readOnly.mounted()) {
        EXPECT_TRUE(destinationProblem(readOnly.path() + QStringLiteral("/new.csv"))
                        .contains(QStringLiteral("только для чтения")));
    }
    EXPECT_EQ(readFileBytes(existing), "old");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("new.csv"))));
}

TEST(ExportFileWriter, ReportsSuccessWithNoReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    const ExportWriteResult result = writeExportFile(path, "1\r\n");
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.reason.isEmpty());
    EXPECT_EQ(readFileBytes(path), "1\r\n");
}

} // namespace
} // namespace scope
