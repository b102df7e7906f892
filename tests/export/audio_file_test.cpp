#include <QCoreApplication>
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
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "export/audio_file.h"
#include "export_test_support.h"
#include "support/pipe_release.h"

namespace scope {
namespace {

// Raw little-endian sample bytes, as sox takes them with -t raw.
template <typename Sample> QByteArray rawBytes(const std::vector<Sample>& samples) {
    return QByteArray(reinterpret_cast<const char*>(samples.data()),
                      static_cast<qsizetype>(samples.size() * sizeof(Sample)));
}

// The fields of a PCM WAV file that a fixture sets apart from its data; each left unset is what a
// careful writer puts there.
struct WavLayout {
    std::uint16_t channels = 2;
    std::uint16_t bits = 16;
    std::optional<std::uint16_t> blockAlign;
    std::optional<std::uint32_t> riffLength;
    std::optional<std::uint32_t> dataLength;
    QByteArray chunksBeforeData; // whole chunks, placed after the format chunk
};

// A careful writer's layout with `change` made to it.
template <typename Change> WavLayout layoutWith(Change change) {
    WavLayout layout;
    change(layout);
    return layout;
}

void appendLittleEndian(QByteArray& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A PCM WAV file of `data`; an odd-length data chunk is followed by its pad byte.
QByteArray wavBytes(const WavLayout& layout, const QByteArray& data) {
    const std::uint16_t frameBytes = layout.channels * (layout.bits / 8);
    QByteArray body("WAVEfmt ");
    appendLittleEndian(body, 16, 4);
    appendLittleEndian(body, 1, 2); // PCM
    appendLittleEndian(body, layout.channels, 2);
    appendLittleEndian(body, 44100, 4);
    appendLittleEndian(body, 44100U * frameBytes, 4);
    appendLittleEndian(body, layout.blockAlign.value_or(frameBytes), 2);
    appendLittleEndian(body, layout.bits, 2);
    body += layout.chunksBeforeData;
    body += "data";
    appendLittleEndian(body, layout.dataLength.value_or(static_cast<std::uint32_t>(data.size())), 4);
    body += data;
    if (data.size() % 2 != 0)
        body.append('\0');
    QByteArray file("RIFF");
    appendLittleEndian(file, layout.riffLength.value_or(static_cast<std::uint32_t>(body.size())), 4);
    return file + body;
}

QByteArray randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray bytes(static_cast<qsizetype>(count), '\0');
    for (auto& b : bytes)
        b = static_cast<char>(byte(random));
    return bytes;
}

// The 16-bit values the samples of PCM data stand for: 8-bit samples are unsigned steps of 256,
// 24-bit ones are divided by 256 and rounded to the nearest, halves to even, and held to 32767.
std::vector<std::int16_t> sixteenBitValues(const QByteArray& data, int bits) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const std::size_t width = static_cast<std::size_t>(bits / 8);
    std::vector<std::int16_t> values(static_cast<std::size_t>(data.size()) / width);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const unsigned char* s = bytes + i * width;
        if (bits == 8) {
            values[i] = static_cast<std::int16_t>((s[0] - 128) * 256);
        } else if (bits == 16) {
            values[i] = static_cast<std::int16_t>(s[0] | (s[1] << 8));
        } else {
            std::int32_t v = s[0] | (s[1] << 8) | (s[2] << 16);
            if (v >= 0x800000)
                v -= 0x1000000;
            std::int32_t quotient = v >= 0 ? v / 256 : -((-v + 255) / 256);
            const std::int32_t rest = v - quotient * 256;
            if (rest > 128 || (rest == 128 && quotient % 2 != 0))
                ++quotient;
            values[i] = static_cast<std::int16_t>(std::min(quotient, 32767));
        }
    }
    return values;
}

// Every `channels`-th value from `first`.
std::vector<std::int16_t> channelValues(const std::vector<std::int16_t>& values, std::size_t channels,
                                        std::size_t first) {
    std::vector<std::int16_t> channel;
    for (std::size_t i = first; i < values.size(); i += channels)
        channel.push_back(values[i]);
    return channel;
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
        BadFile{"Missing", [](const QString&) {}, "файла нет"},
        // A header that promises 20 000 pairs and no data at all.
        BadFile{"TruncatedBeforeItsFirstPair",
                [](const QString& p) {
                    const std::vector<std::int16_t> pairs(20000, 1000);
                    ASSERT_EQ(writeWavFile(p, pairs, pairs, 44100), std::nullopt);
                    QFile file(p);
                    ASSERT_TRUE(file.resize(46));
                },
                "нет ни одной пары значений из 20000"},
        BadFile{
            "NoPairs",
            [](const QString& p) { ASSERT_TRUE(test::writeFileBytes(p, wavBytes({}, {}).toStdString())); },
            "в файле нет ни одной пары значений"},
        BadFile{"SymlinkLoop",
                [](const QString& p) {
                    ASSERT_TRUE(QFile::link(p + QStringLiteral(".other"), p));
                    ASSERT_TRUE(QFile::link(p, p + QStringLiteral(".other")));
                },
                "замкнуты в круг"},
        BadFile{"ThroughAFile",
                [](const QString& p) {
                    ASSERT_TRUE(test::writeFileBytes(p + QStringLiteral(".d"), "x"));
                    ASSERT_TRUE(QFile::link(p + QStringLiteral(".d/inside.wav"), p));
                },
                "не папка"},
        BadFile{"Folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }, "это папка"},
        BadFile{"FourChannels",
                [](const QString& p) {
                    ASSERT_TRUE(test::writeFileBytes(
                        p, wavBytes(layoutWith([](WavLayout& l) { l.channels = 4; }), QByteArray(800, '\1'))
                               .toStdString()));
                },
                "в файле 4 канала;"},
        BadFile{"ElevenChannels",
                [](const QString& p) {
                    ASSERT_TRUE(test::writeFileBytes(
                        p, wavBytes(layoutWith([](WavLayout& l) { l.channels = 11; }), QByteArray(2200, '\1'))
                               .toStdString()));
                },
                "в файле 11 каналов;"}),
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

struct CompleteWav {
    const char* name;
    WavLayout layout;
    QByteArray data;
};

void PrintTo(const CompleteWav& c, std::ostream* out) {
    *out << c.name;
}

class AudioFileComplete : public AudioFileTest, public ::testing::WithParamInterface<CompleteWav> {};

// Whole files whose headers careful readers tolerate: each opens with every pair, value by value,
// and nothing is said to be missing.
TEST_P(AudioFileComplete, OpensWithEveryPair) {
    const CompleteWav& c = GetParam();
    ASSERT_TRUE(test::writeFileBytes(path("whole.wav"), wavBytes(c.layout, c.data).toStdString()));
    const AudioReadResult read = readAudioFile(path("whole.wav"), 1'000'000);
    ASSERT_TRUE(read.recording.has_value()) << read.reason.toStdString();
    const std::vector<std::int16_t> values = sixteenBitValues(c.data, c.layout.bits);
    const std::size_t last = c.layout.channels - 1U;
    EXPECT_EQ(read.recording->left, channelValues(values, c.layout.channels, 0));
    EXPECT_EQ(read.recording->right, channelValues(values, c.layout.channels, last));
    EXPECT_EQ(read.recording->filePairs, static_cast<std::int64_t>(values.size() / c.layout.channels));
    EXPECT_EQ(read.recording->headerPairs, read.recording->filePairs);
}

QByteArray bextChunk() {
    QByteArray chunk("bext");
    appendLittleEndian(chunk, 602, 4);
    return chunk + QByteArray(602, 'b');
}

INSTANTIATE_TEST_SUITE_P(
    Headers, AudioFileComplete,
    ::testing::Values(CompleteWav{"OddLength8BitMonoWithItsPadByte", layoutWith([](WavLayout& l) {
                                      l.channels = 1;
                                      l.bits = 8;
                                  }),
                                  randomBytes(44101, 1)},
                      CompleteWav{"OddLength24BitMonoWithItsPadByte", layoutWith([](WavLayout& l) {
                                      l.channels = 1;
                                      l.bits = 24;
                                  }),
                                  randomBytes(3003, 2)},
                      CompleteWav{"BroadcastExtensionChunk",
                                  layoutWith([](WavLayout& l) { l.chunksBeforeData = bextChunk(); }),
                                  randomBytes(4000, 3)},
                      CompleteWav{"BlockAlignOfZero", layoutWith([](WavLayout& l) { l.blockAlign = 0; }),
                                  randomBytes(4000, 4)},
                      CompleteWav{"RiffLengthTooLarge",
                                  layoutWith([](WavLayout& l) { l.riffLength = 100000; }),
                                  randomBytes(4000, 5)},
                      CompleteWav{"StreamingPlaceholderLengths", layoutWith([](WavLayout& l) {
                                      l.riffLength = 0xFFFFFFFFU;
                                      l.dataLength = 0xFFFFFFFFU;
                                  }),
                                  randomBytes(4000, 6)}),
    [](const ::testing::TestParamInfo<CompleteWav>& info) { return std::string(info.param.name); });

// sox writing a WAV into a pipe cannot go back to its header and leaves placeholder lengths.
TEST_F(AudioFileTest, AWavThatSoxStreamedThroughAPipeOpensWithEveryPair) {
    const QByteArray raw = randomBytes(4 * 3000, 7);
    // Both ends are pipes: sox knows neither the length of what comes nor can go back to its header.
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-D"), QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"),
               QStringLiteral("44100"), QStringLiteral("-e"), QStringLiteral("signed"), QStringLiteral("-b"),
               QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-"),
               QStringLiteral("-t"), QStringLiteral("wav"), QStringLiteral("-")});
    ASSERT_TRUE(sox.waitForStarted(20000));
    sox.write(raw);
    sox.closeWriteChannel();
    ASSERT_TRUE(sox.waitForFinished(20000));
    ASSERT_EQ(sox.exitCode(), 0);
    const QByteArray streamed = sox.readAllStandardOutput();
    ASSERT_TRUE(test::writeFileBytes(path("streamed.wav"), streamed.toStdString()));
    ASSERT_NE(streamed.mid(40, 4), QByteArray::fromHex("e02e0000")); // not the true length

    const AudioReadResult read = readAudioFile(path("streamed.wav"), 1'000'000);
    ASSERT_TRUE(read.recording.has_value()) << read.reason.toStdString();
    const std::vector<std::int16_t> values = sixteenBitValues(raw, 16);
    EXPECT_EQ(read.recording->left, channelValues(values, 2, 0));
    EXPECT_EQ(read.recording->right, channelValues(values, 2, 1));
    EXPECT_EQ(read.recording->headerPairs, 3000);
}

TEST_F(AudioFileTest, AWavThatEndsBeforeItsHeaderSaysGivesThePairsThereAndHowManyWerePromised) {
    const QByteArray data = randomBytes(4000, 8);
    ASSERT_TRUE(test::writeFileBytes(
        path("cut.wav"),
        wavBytes(layoutWith([](WavLayout& l) { l.dataLength = 8000; }), data).toStdString()));
    const AudioReadResult read = readAudioFile(path("cut.wav"), 1'000'000);
    ASSERT_TRUE(read.recording.has_value()) << read.reason.toStdString();
    const std::vector<std::int16_t> values = sixteenBitValues(data, 16);
    EXPECT_EQ(read.recording->left, channelValues(values, 2, 0));
    EXPECT_EQ(read.recording->right, channelValues(values, 2, 1));
    EXPECT_EQ(read.recording->filePairs, 1000);
    EXPECT_EQ(read.recording->headerPairs, 2000);
}

TEST_F(AudioFileTest, AFlacThatEndsEarlyGivesThePairsThereAndHowManyWerePromised) {
    // Noise barely compresses, so a third of the file holds about a third of the pairs.
    const QByteArray raw = randomBytes(4 * 132300, 9);
    ASSERT_NO_FATAL_FAILURE(
        soxFromRaw(raw, {"-r", "44100", "-e", "signed", "-b", "16", "-c", "2"}, "whole.flac"));
    QFile whole(path("whole.flac"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    ASSERT_TRUE(test::writeFileBytes(path("cut.flac"), whole.read(whole.size() / 3).toStdString()));

    const AudioReadResult read = readAudioFile(path("cut.flac"), 1'000'000);
    ASSERT_TRUE(read.recording.has_value()) << read.reason.toStdString();
    EXPECT_EQ(read.recording->headerPairs, 132300);
    const auto pairs = static_cast<std::size_t>(read.recording->filePairs);
    EXPECT_GT(pairs, 20000u);
    EXPECT_LT(pairs, 132300u);
    ASSERT_EQ(read.recording->left.size(), pairs);
    std::vector<std::int16_t> values = sixteenBitValues(raw, 16);
    values.resize(2 * pairs);
    EXPECT_EQ(read.recording->left, channelValues(values, 2, 0));
    EXPECT_EQ(read.recording->right, channelValues(values, 2, 1));
}

struct NotAFile {
    const char* name;
    const char* path; // empty: a named pipe made by the test
    const char* reasonMentions;
};

void PrintTo(const NotAFile& c, std::ostream* out) {
    *out << c.name;
}

class AudioFileNotRegular : public AudioFileTest, public ::testing::WithParamInterface<NotAFile> {};

// Only regular files are read: a pipe would hold the reader until another program writes to it,
// standard input until it ends, a device for ever. Each is refused before it is opened.
TEST_P(AudioFileNotRegular, IsRefusedAtOnceWithItsReason) {
    const NotAFile& c = GetParam();
    test::PipeRelease pipe(path("pipe.wav"));
    ASSERT_TRUE(pipe.made());
    const QString file = *c.path == '\0' ? path("pipe.wav") : QString::fromLatin1(c.path);
    const AudioReadResult read = readAudioFile(file, 1000);
    EXPECT_FALSE(pipe.letGo()) << "the reader waited on the pipe";
    EXPECT_FALSE(read.recording.has_value());
    EXPECT_TRUE(read.reason.contains(QString::fromUtf8(c.reasonMentions))) << read.reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, AudioFileNotRegular,
                         ::testing::Values(NotAFile{"NamedPipe", "", "именованный канал"},
                                           NotAFile{"StandardInput", "-", "стандартный ввод"},
                                           NotAFile{"DevZero", "/dev/zero", "устройство"},
                                           NotAFile{"DevNull", "/dev/null", "устройство"}),
                         [](const ::testing::TestParamInfo<NotAFile>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AudioFileTest, APathLongerThanTheSystemTakesIsToldSo) {
    QString path = folder.path();
    while (path.size() < 5000)
        path += QStringLiteral("/folder");
    const AudioReadResult read = readAudioFile(path + QStringLiteral("/f.wav"), 1000);
    EXPECT_FALSE(read.recording.has_value());
    EXPECT_TRUE(read.reason.contains(QStringLiteral("длиннее"))) << read.reason.toStdString();
}

TEST_F(AudioFileTest, TheProgressIsToldAfterEveryChunkAndCanStopTheRead) {
    const std::vector<std::int16_t> pairs(200'000, 3);
    ASSERT_EQ(writeWavFile(path("long.wav"), pairs, pairs, 44100), std::nullopt);
    std::vector<std::int64_t> told;
    AudioReadResult read =
        readAudioFile(path("long.wav"), 1'000'000, [&](std::int64_t done, std::int64_t total) {
            EXPECT_EQ(total, 200'000);
            told.push_back(done);
            return true;
        });
    ASSERT_TRUE(read.recording.has_value());
    EXPECT_EQ(told, (std::vector<std::int64_t>{65536, 131072, 196608, 200000}));

    int calls = 0;
    read =
        readAudioFile(path("long.wav"), 1'000'000, [&](std::int64_t, std::int64_t) { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(read.cancelled);
    EXPECT_FALSE(read.recording.has_value());
}

TEST_F(AudioFileTest, AWavSavedOntoAFullDiskIsToldInPlainWords) {
    test::SmallMount disk(false, "64k");
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    const std::vector<std::int16_t> pairs(100'000, -5); // 400 000 bytes, far beyond the disk
    const QString target = disk.path() + QStringLiteral("/full.wav");
    EXPECT_EQ(writeWavFile(target, pairs, pairs, 44100), QStringLiteral("На диске не осталось места."));
    EXPECT_TRUE(QDir(disk.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

struct CountCase {
    int count;
    const char* text;
};

// The count of channels a refused file names, in the form its count takes, from the program's
// Russian translation that the test main installs as the program does.
TEST(ChannelCount, TakesTheRussianFormOfItsCount) {
    for (const CountCase& c :
         {CountCase{0, "0 каналов"}, CountCase{1, "1 канал"}, CountCase{2, "2 канала"},
          CountCase{4, "4 канала"}, CountCase{5, "5 каналов"}, CountCase{11, "11 каналов"},
          CountCase{12, "12 каналов"}, CountCase{14, "14 каналов"}, CountCase{21, "21 канал"},
          CountCase{22, "22 канала"}, CountCase{25, "25 каналов"}, CountCase{101, "101 канал"},
          CountCase{111, "111 каналов"}, CountCase{112, "112 каналов"}, CountCase{4410001, "4410001 канал"}})
        EXPECT_EQ(QCoreApplication::translate("scope::AudioFile", "%n каналов", nullptr, c.count),
                  QString::fromUtf8(c.text))
            << c.count;
}

} // namespace
} // namespace scope
