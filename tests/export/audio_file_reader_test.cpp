#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "export/audio_file.h"
#include "export/audio_file_reader.h"
#include "support/pipe_release.h"
#include "support/wait_until.h"

namespace scope {
namespace {

class AudioFileReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QObject::connect(&reader, &AudioFileReader::finished,
                         [this](const QString& path, const AudioReadResult& result) {
                             finishedPaths.push_back(path);
                             results.push_back(result);
                         });
        QObject::connect(&reader, &AudioFileReader::progressed,
                         [this](std::int64_t done, std::int64_t) { progress.push_back(done); });
    }
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir folder;
    AudioFileReader reader;
    std::vector<QString> finishedPaths;
    std::vector<AudioReadResult> results;
    std::vector<std::int64_t> progress;
};

// The read runs while the event loop goes on: its result and its progress come through the loop,
// never from inside start(), and a second read waits for the first to end.
TEST_F(AudioFileReaderTest, ReadsOnItsOwnThreadAndReportsThroughTheEventLoop) {
    std::vector<std::int16_t> left(300'000);
    std::vector<std::int16_t> right(300'000);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<std::int16_t>(i);
        right[i] = static_cast<std::int16_t>(~i);
    }
    ASSERT_EQ(writeWavFile(path("long.wav"), left, right, 48000), std::nullopt);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(0);

    ASSERT_TRUE(reader.start(path("long.wav"), 1'000'000));
    EXPECT_TRUE(reader.isReading());
    EXPECT_FALSE(reader.start(path("long.wav"), 1'000'000));
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(progress.empty());
    ASSERT_TRUE(test::waitUntil([this] { return !results.empty(); }));
    EXPECT_GT(ticks, 0);
    EXPECT_FALSE(reader.isReading());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(finishedPaths[0], path("long.wav"));
    ASSERT_TRUE(results[0].recording.has_value()) << results[0].reason.toStdString();
    EXPECT_EQ(results[0].recording->left, left);
    EXPECT_EQ(results[0].recording->right, right);
    EXPECT_EQ(progress, (std::vector<std::int64_t>{65536, 131072, 196608, 262144, 300000}));

    // The next read may start now.
    ASSERT_TRUE(reader.start(path("missing.wav"), 1000));
    ASSERT_TRUE(test::waitUntil([this] { return results.size() == 2; }));
    EXPECT_TRUE(results[1].reason.contains(QStringLiteral("файла нет")));
}

TEST_F(AudioFileReaderTest, ANamedPipeIsRefusedWithoutWaitingOnIt) {
    test::PipeRelease pipe(path("pipe.wav"));
    ASSERT_TRUE(pipe.made());
    ASSERT_TRUE(reader.start(path("pipe.wav"), 1000));
    ASSERT_TRUE(test::waitUntil([this] { return !results.empty(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(pipe.letGo()) << "the reader waited on the pipe";
    EXPECT_FALSE(results[0].recording.has_value());
    EXPECT_TRUE(results[0].reason.contains(QStringLiteral("именованный канал")))
        << results[0].reason.toStdString();
}

TEST_F(AudioFileReaderTest, ACancelledReadGivesNoRecording) {
    const std::vector<std::int16_t> pairs(300'000, 9);
    ASSERT_EQ(writeWavFile(path("long.wav"), pairs, pairs, 48000), std::nullopt);
    ASSERT_TRUE(reader.start(path("long.wav"), 1'000'000));
    reader.cancel();
    ASSERT_TRUE(test::waitUntil([this] { return !results.empty(); }));
    EXPECT_TRUE(results[0].cancelled);
    EXPECT_FALSE(results[0].recording.has_value());
}

// A reader released in the middle of a read waits for its thread, and nothing it posted arrives.
TEST(AudioFileReader, ReleasedDuringARead) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("long.wav"));
    const std::vector<std::int16_t> pairs(1'000'000, 1);
    ASSERT_EQ(writeWavFile(file, pairs, pairs, 48000), std::nullopt);
    int reports = 0;
    {
        AudioFileReader reader;
        QObject::connect(&reader, &AudioFileReader::finished, [&reports] { ++reports; });
        QObject::connect(&reader, &AudioFileReader::progressed, [&reports] { ++reports; });
        ASSERT_TRUE(reader.start(file, 2'000'000));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 0);
}

} // namespace
} // namespace scope
