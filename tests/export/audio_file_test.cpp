#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "export/audio_file.h"
#include "export_test_support.h"

namespace scope {
namespace {

// Raw little-endian sample bytes, as sox takes them with -t raw.
template <typename Sample> QByteArray rawBytes(const std::vector<Sample>& samples) {
    return QByteArray(reinterpret_cast<const char*>(samples.data()),
                      static_cast<qsizetype>(samples.size() * sizeof(Sample)));
}

class AudioFileTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    // Has sox make `name` from raw samples described by `rawFormat` (sox's input options).
    void soxFromRaw(const QByteArray& raw, const QStringList& rawFormat, const char* name) {
        QFile file(path("in.raw"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(raw);
        file.close();
        QStringList arguments{QStringLiteral("-D"), QStringLiteral("-t"), QStringLiteral("raw")};
        arguments << rawFormat << path("in.raw") << path(name);
        QProcess sox;
        sox.start(QStringLiteral("sox"), arguments);
        ASSERT_TRUE(sox.waitForFinished(20000));
        ASSERT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().toStdString();
    }
    QTemporaryDir folder;
};

TEST_F(AudioFileTest, AWrittenWavReadsBackBitExactAtItsRate) {
    std::vector<std::int16_t> left(200'000);
    std::vector<std::int16_t> right(200'000);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<std::int16_t>(i * 7919);
        right[i] = static_cast<std::int16_t>(-static_cast<int>(i * 104729));
    }
    left[0] = -32768;
    right[1] = 32767;
    ASSERT_EQ(writeWavFile(path("r.wav"), left, right, 96000), std::nullopt);
    const AudioReadResult read = readAudioFile(path("r.wav"), 10'000'000);
    ASSERT_TRUE(read.recording.has_value()) << read.reason.toStdString();
    EXPECT_EQ(read.recording->rate, 96000);
    EXPECT_FALSE(read.recording->converted);
    EXPECT_EQ(read.recording->left, left);
    EXPECT_EQ(read.recording->right, right);
    // Another reader agrees: sox sees 16-bit stereo at the rate.
    QProcess sox;
    sox.start(QStringLiteral("soxi"), {path("r.wav")});
    ASSERT_TRUE(sox.waitForFinished(10000));
    const QString about = QString::fromUtf8(sox.readAllStandardOutput());
    EXPECT_TRUE(about.contains(QStringLiteral("Channels       : 2"))) << about.toStdString();
    EXPECT_TRUE(about.contains(QStringLiteral("Sample Rate    : 96000"))) << about.toStdString();
    EXPECT_TRUE(about.contains(QStringLiteral("Precision      : 16-bit"))) << about.toStdString();
    EXPECT_TRUE(about.contains(QStringLiteral("200000 samples"))) << about.toStdString();
}

TEST_F(AudioFileTest, AFailedWriteLeavesTheEarlierFileWhole) {
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken.wav")));
    const std::vector<std::int16_t> pairs(1000, 5);
    const auto reason = writeWavFile(path("taken.wav"), pairs, pairs, 44100);
    ASSERT_TRUE(reason.has_value());
    EXPECT_FALSE(reason->isEmpty());
    EXPECT_TRUE(QFileInfo(path("taken.wav")).isDir());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 0); // no temporary file left
}

struct ConversionCase {
    const char* name;
    QByteArray raw;
    QStringList rawFormat; // sox's description of the raw samples
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> right;
    std::int32_t rate;
    bool converted;
};

class AudioFileConversion : public AudioFileTest, public ::testing::WithParamInterface<ConversionCase> {};

// Files made by sox in the formats a user meets: each opens at its rate with the stated rounding
// to 16 bits (nearest, halves to even, held to full scale), mono on both channels.
TEST_P(AudioFileConversion, OpensWithTheStatedConversion) {
    const ConversionCase& c = GetParam();
    const char* name = c.rawFormat.contains(QStringLiteral("flac")) ? "made.flac" : "made.wav";
    QStringList format = c.rawFormat;
    format.removeAll(QStringLiteral("flac"));
    ASSERT_NO_FATAL_FAILURE(soxFromRaw(c.raw, format, name));
    const AudioReadResult read = readAudioFile(path(name), 1'000'000);
    ASSERT_TRUE(read.recording.has_value()) << read.reason.toStdString();
    EXPECT_EQ(read.recording->rate, c.rate);
    EXPECT_EQ(read.recording->converted, c.converted);
    EXPECT_EQ(read.recording->left, c.left);
    EXPECT_EQ(read.recording->right, c.right);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AudioFileConversion,
    ::testing::Values(ConversionCase{"Stereo16Bit48kHz",
                                     rawBytes(std::vector<std::int16_t>{-32768, 32767, 1, -1, 1234, -4321}),
                                     {"-r", "48000", "-e", "signed", "-b", "16", "-c", "2"},
                                     {-32768, 1, 1234},
                                     {32767, -1, -4321},
                                     48000,
                                     false},
                      // Unsigned 8-bit: 128 is silence; each step is 256 units.
                      ConversionCase{"Unsigned8Bit",
                                     rawBytes(std::vector<std::uint8_t>{0, 255, 128, 129}),
                                     {"-r", "8000", "-e", "unsigned", "-b", "8", "-c", "2"},
                                     {-32768, 0},
                                     {32512, 256},
                                     8000,
                                     true},
                      // 24-bit: 256 units of 24 bits make one of 16; 0x000080 is half of one, rounded to even
                      // (0), 0x000180 one and a half (2).
                      ConversionCase{"Signed24Bit",
                                     QByteArray::fromHex("800000"
                                                         "ffff7f"
                                                         "800000"
                                                         "800100"
                                                         "000080"
                                                         "00feff"),
                                     {"-r", "44100", "-e", "signed", "-b", "24", "-c", "2"},
                                     {0, 0, -32768},
                                     {32767, 2, -2},
                                     44100,
                                     true},
                      // Float: full scale 1.0; beyond it is held at the ends.
                      ConversionCase{"Float",
                                     rawBytes(std::vector<float>{0.5f, -0.25f, 1.5f, -2.0f, 0.00001f, -1.0f}),
                                     {"-r", "44100", "-e", "floating-point", "-b", "32", "-c", "2"},
                                     {16384, 32767, 0},
                                     {-8192, -32768, -32768},
                                     44100,
                                     true},
                      ConversionCase{"MonoToBothChannels",
                                     rawBytes(std::vector<std::int16_t>{100, -200, 300}),
                                     {"-r", "22050", "-e", "signed", "-b", "16", "-c", "1"},
                                     {100, -200, 300},
                                     {100, -200, 300},
                                     22050,
                                     false},
                      ConversionCase{"Flac16Bit",
                                     rawBytes(std::vector<std::int16_t>{7, -7, 30000, -30000}),
                                     {"-r", "44100", "-e", "signed", "-b", "16", "-c", "2", "flac"},
                                     {7, 30000},
                                     {-7, -30000},
                                     44100,
                                     false}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

TEST_F(AudioFileTest, ALongFileGivesItsFirstPairsAndSaysHowLongItIs) {
    std::vector<std::int16_t> left(5000);
    std::vector<std::int16_t> right(5000);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<std::int16_t>(i);
        right[i] = static_cast<std::int16_t>(-static_cast<int>(i));
    }
    ASSERT_EQ(writeWavFile(path("long.wav"), left, right, 44100), std::nullopt);
    const AudioReadResult read = readAudioFile(path("long.wav"), 3000);
    ASSERT_TRUE(read.recording.has_value());
    EXPECT_EQ(read.recording->filePairs, 5000);
    ASSERT_EQ(read.recording->left.size(), 3000u);
    EXPECT_EQ(read.recording->left.back(), 2999);
    EXPECT_EQ(read.recording->right.back(), -2999);
}

// Reads the file as the unprivileged user would, in a child process: root reads every file.
QString reasonAsNobody(const QString& path) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        const QByteArray reason = readAudioFile(path, 100).reason.toUtf8();
        const ssize_t written =
            write(pipeEnds[1], reason.constData(), static_cast<std::size_t>(reason.size()));
        _exit(written == reason.size() ? 0 : 3);
    }
    close(pipeEnds[1]);
    QByteArray reason;
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        reason.append(buffer, got);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return QString::fromUtf8(reason);
}

struct BadFile {
    const char* name;
    std::function<void(const QString& path)> make;
    const char* reasonMentions;
};

class AudioFileRefused : public AudioFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(AudioFileRefused, IsToldWithItsReason) {
    const BadFile& c = GetParam();
    const QString file = path("bad.wav");
    ASSERT_NO_FATAL_FAILURE(c.make(file));
    const AudioReadResult read = readAudioFile(file, 1000);
    EXPECT_FALSE(read.recording.has_value());
    EXPECT_TRUE(read.reason.contains(QString::fromUtf8(c.reasonMentions))) << read.reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, AudioFileRefused,
    ::testing::Values(
        BadFile{"Empty", [](const QString& p) { ASSERT_TRUE(test::writeFileBytes(p, "")); }, "пуст"},
        BadFile{"NotAudio",
                [](const QString& p) { ASSERT_TRUE(test::writeFileBytes(p, "1\r\n2\r\n3\r\n-4\r\n")); },
                "не звуковой"},
        BadFile{"Missing", [](const QString&) {}, "нет"},
        BadFile{"Truncated",
                [](const QString& p) {
                    const std::vector<std::int16_t> pairs(20000, 1000);
                    ASSERT_EQ(writeWavFile(p, pairs, pairs, 44100), std::nullopt);
                    QFile file(p);
                    ASSERT_TRUE(file.resize(30000));
                },
                "обрезан"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST_F(AudioFileTest, AFileTheUserMayNotReadIsTold) {
    const std::vector<std::int16_t> pairs(100, 1);
    ASSERT_EQ(writeWavFile(path("closed.wav"), pairs, pairs, 44100), std::nullopt);
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(path("closed.wav"), QFile::WriteOwner));
    const QString reason =
        geteuid() == 0 ? reasonAsNobody(path("closed.wav")) : readAudioFile(path("closed.wav"), 100).reason;
    EXPECT_TRUE(reason.contains(QStringLiteral("нет права"))) << reason.toStdString();
}

} // namespace
} // namespace scope
