#include "export/audio_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "core/rounding.h"
#include "export/export_file_writer.h"

namespace scope {

namespace {

constexpr sf_count_t ChunkPairs = 65536;

// A WAV data length from here up is a placeholder that a streaming writer leaves when it cannot
// go back to fill in the real one (0xFFFFFFFF, or sox's 0x7FFFF000 on a pipe): the data runs to
// the end of the file, and the header promises nothing.
constexpr unsigned PlaceholderDataLength = 0x7FFFF000U;

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// An open file descriptor, closed when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Where libsndfile writes a WAV: the one writer of whole files, so that a failed write never
// touches the target.
struct WavTarget {
    explicit WavTarget(const QString& path)
        : writer(path) {}
    WholeFileWriter writer;
};

sf_count_t deviceLength(void* device) {
    return static_cast<WavTarget*>(device)->writer.device().size();
}
sf_count_t deviceSeek(sf_count_t offset, int whence, void* device) {
    QIODevice& file = static_cast<WavTarget*>(device)->writer.device();
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = file.pos();
    else if (whence == SEEK_END)
        base = file.size();
    return file.seek(base + offset) ? file.pos() : -1;
}
sf_count_t deviceRead(void* data, sf_count_t count, void* device) {
    return static_cast<WavTarget*>(device)->writer.device().read(static_cast<char*>(data), count);
}
sf_count_t deviceWrite(const void* data, sf_count_t count, void* device) {
    auto* target = static_cast<WavTarget*>(device);
    const bool written = target->writer.write(
        std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(count)));
    return written ? count : 0;
}
sf_count_t deviceTell(void* device) {
    return static_cast<WavTarget*>(device)->writer.device().pos();
}

std::int16_t toSample(double fullScaleUnits) {
    const std::int64_t value = roundHalfEven(static_cast<Extended>(fullScaleUnits) * 32768);
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, -32768, 32767));
}

// libsndfile's own words, always beside the program's: alone they would be the only English in
// a Russian box.
QString libraryWords(SNDFILE* file) {
    return QStringLiteral("(libsndfile: %1)").arg(QString::fromUtf8(sf_strerror(file)));
}

// Why a path that stat or open refused with the error number cannot be read, in plain words.
QString pathErrorReason(int error) {
    switch (error) {
    case ENOENT:
        return QCoreApplication::translate("scope::AudioFile", "файла нет");
    case ENOTDIR:
        return QCoreApplication::translate("scope::AudioFile",
                                           "файла нет: одна из папок на пути к нему не папка");
    case ELOOP:
        return QCoreApplication::translate(
            "scope::AudioFile", "ссылки на пути к файлу замкнуты в круг и ни к какому файлу не ведут");
    case ENAMETOOLONG:
        return QCoreApplication::translate("scope::AudioFile",
                                           "путь к файлу или имя в нём длиннее, чем допускает система");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("scope::AudioFile",
                                           "нет права читать файл или открыть папку на пути к нему");
    default:
        return QCoreApplication::translate("scope::AudioFile", "файл не открывается (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

// Why a file of this type is not opened; empty for a regular file. Reading a pipe or a device
// could wait for ever or never end.
QString notRegularReason(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QCoreApplication::translate("scope::AudioFile", "это папка, а не файл");
    if (S_ISFIFO(mode))
        return QCoreApplication::translate(
            "scope::AudioFile", "это именованный канал, а не файл; открываются только обычные файлы");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QCoreApplication::translate("scope::AudioFile",
                                           "это устройство, а не файл; открываются только обычные файлы");
    return QCoreApplication::translate("scope::AudioFile",
                                       "это не обычный файл; открываются только обычные файлы");
}

struct OpenedFile {
    FileDescriptor fd;
    QString reason; // empty when fd is open
};

// Opens a regular file for reading. Its type is checked before the open, and the open does not
// wait, so that a pipe put in its place meanwhile cannot hold the reader; the type is checked
// again on what was opened. Non-blocking changes nothing about reading a regular file.
OpenedFile openRegularFile(const QString& path) {
    if (path == QLatin1String("-"))
        return {{},
                QCoreApplication::translate("scope::AudioFile",
                                            "\"-\" не читается как стандартный ввод: укажите имя файла")};
    const QByteArray name = QFile::encodeName(path);
    struct stat about {};
    if (::stat(name.constData(), &about) != 0)
        return {{}, pathErrorReason(errno)};
    if (QString reason = notRegularReason(about.st_mode); !reason.isEmpty())
        return {{}, reason};
    FileDescriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.isOpen())
        return {{}, pathErrorReason(errno)};
    if (::fstat(fd.get(), &about) != 0)
        return {{}, pathErrorReason(errno)};
    if (QString reason = notRegularReason(about.st_mode); !reason.isEmpty())
        return {{}, reason};
    if (about.st_size == 0)
        return {{}, QCoreApplication::translate("scope::AudioFile", "файл пуст")};
    return {std::move(fd), {}};
}

// Why an opened file cannot be taken as a recording; empty when it can.
QString unusableReason(const SF_INFO& info) {
    if (info.channels < 1 || info.channels > 2)
        return QCoreApplication::translate("scope::AudioFile",
                                           "в файле %1; открываются файлы с одним или двумя каналами")
            .arg(QCoreApplication::translate("scope::AudioFile", "%n каналов", nullptr, info.channels));
    if (info.samplerate <= 0)
        return QCoreApplication::translate("scope::AudioFile", "в файле не указана частота дискретизации");
    return {};
}

// Bytes of one frame of uncompressed samples; 0 for a compressed format.
std::int64_t frameBytes(const SF_INFO& info) {
    const std::int64_t channels = info.channels;
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return channels;
    case SF_FORMAT_PCM_16:
        return 2 * channels;
    case SF_FORMAT_PCM_24:
        return 3 * channels;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4 * channels;
    case SF_FORMAT_DOUBLE:
        return 8 * channels;
    default:
        return 0;
    }
}

// The pairs the file's header promises. For a WAV libsndfile counts the frames its data really
// holds, and the header's length of the data chunk is asked for apart; other formats give their
// header's count, which the read itself then checks.
std::int64_t promisedPairs(SNDFILE* file, const SF_INFO& info) {
    const int container = info.format & SF_FORMAT_TYPEMASK;
    const std::int64_t bytes = frameBytes(info);
    if ((container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX) || bytes == 0)
        return info.frames;
    SF_CHUNK_INFO data{};
    std::memcpy(data.id, "data", 4);
    data.id_size = 4;
    SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(file, &data);
    if (chunk == nullptr || sf_get_chunk_size(chunk, &data) != SF_ERR_NO_ERROR ||
        data.datalen >= PlaceholderDataLength)
        return info.frames;
    return std::max<std::int64_t>(info.frames, data.datalen / bytes);
}

// Reads up to recording.left.size() pairs, a chunk at a time; the left channel is the first, the
// right the last (the same one in a mono file). Returns the pairs read, fewer when the data ends
// early; `cancelled` when the progress callback stopped the read.
std::size_t readPairs(SNDFILE* file, const SF_INFO& info, AudioRecording& recording,
                      const AudioReadProgress& progress, bool& cancelled) {
    const bool sixteenBit = !recording.converted;
    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<std::int16_t> shorts(sixteenBit ? static_cast<std::size_t>(ChunkPairs) * channels : 0);
    std::vector<double> doubles(sixteenBit ? 0 : static_cast<std::size_t>(ChunkPairs) * channels);
    const std::size_t pairs = recording.left.size();
    std::size_t done = 0;
    while (done < pairs) {
        const auto want = static_cast<sf_count_t>(std::min<std::size_t>(pairs - done, ChunkPairs));
        const sf_count_t got = sixteenBit ? sf_readf_short(file, shorts.data(), want)
                                          : sf_readf_double(file, doubles.data(), want);
        if (got <= 0)
            break;
        for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
            const std::size_t first = i * channels;
            const std::size_t last = first + channels - 1;
            recording.left[done + i] = sixteenBit ? shorts[first] : toSample(doubles[first]);
            recording.right[done + i] = sixteenBit ? shorts[last] : toSample(doubles[last]);
        }
        done += static_cast<std::size_t>(got);
        if (progress && !progress(static_cast<std::int64_t>(done), static_cast<std::int64_t>(pairs))) {
            cancelled = true;
            break;
        }
    }
    return done;
}

// The recording in an opened file, its pairs read; the reason when it holds none.
AudioReadResult readRecording(SNDFILE* file, const SF_INFO& info, std::int64_t mostPairs,
                              const AudioReadProgress& progress) {
    AudioReadResult result;
    AudioRecording recording;
    recording.rate = info.samplerate;
    recording.headerPairs = promisedPairs(file, info);
    recording.mono = info.channels == 1;
    recording.converted = (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16;
    const auto wanted = static_cast<std::size_t>(std::clamp<sf_count_t>(info.frames, 0, mostPairs));
    recording.left.resize(wanted);
    recording.right.resize(wanted);
    const std::size_t got = readPairs(file, info, recording, progress, result.cancelled);
    if (result.cancelled)
        return result;
    // Data that ends early holds what was read; a file that went on past mostPairs holds what
    // libsndfile counts.
    recording.filePairs = got < wanted ? static_cast<std::int64_t>(got) : info.frames;
    recording.left.resize(got);
    recording.right.resize(got);
    if (got == 0) {
        result.reason =
            recording.headerPairs > 0
                ? QCoreApplication::translate("scope::AudioFile",
                                              "файл обрезан: в нём нет ни одной пары значений из %1, "
                                              "указанных в его заголовке %2")
                      .arg(recording.headerPairs)
                      .arg(libraryWords(file))
                : QCoreApplication::translate("scope::AudioFile", "в файле нет ни одной пары значений");
        return result;
    }
    result.recording = std::move(recording);
    return result;
}

} // namespace

AudioReadResult readAudioFile(const QString& path, std::int64_t mostPairs,
                              const AudioReadProgress& progress) {
    AudioReadResult result;
    // The descriptor outlives libsndfile's handle, which does not close it.
    const OpenedFile opened = openRegularFile(path);
    if (!opened.fd.isOpen()) {
        result.reason = opened.reason;
        return result;
    }
    SF_INFO info{};
    const SndfileHandle file(sf_open_fd(opened.fd.get(), SFM_READ, &info, SF_FALSE));
    if (!file) {
        result.reason = QCoreApplication::translate(
                            "scope::AudioFile", "это не звуковой файл или его формат не поддерживается %1")
                            .arg(libraryWords(nullptr));
        return result;
    }
    result.reason = unusableReason(info);
    if (!result.reason.isEmpty())
        return result;
    return readRecording(file.get(), info, mostPairs, progress);
}

namespace {

// Writes the pairs interleaved, a chunk at a time; the reason of a failure, empty on success.
QString writePairs(SNDFILE* file, WavTarget& target, std::span<const std::int16_t> left,
                   std::span<const std::int16_t> right) {
    const std::size_t pairs = std::min(left.size(), right.size());
    std::vector<std::int16_t> interleaved(static_cast<std::size_t>(ChunkPairs) * 2);
    for (std::size_t done = 0; done < pairs;) {
        const std::size_t count = std::min<std::size_t>(pairs - done, ChunkPairs);
        for (std::size_t i = 0; i < count; ++i) {
            interleaved[2 * i] = left[done + i];
            interleaved[2 * i + 1] = right[done + i];
        }
        if (sf_writef_short(file, interleaved.data(), static_cast<sf_count_t>(count)) !=
                static_cast<sf_count_t>(count) ||
            target.writer.failed()) {
            if (target.writer.failed())
                return target.writer.result().reason;
            return QCoreApplication::translate("scope::AudioFile", "данные не записаны %1")
                .arg(libraryWords(file));
        }
        done += count;
    }
    return {};
}

} // namespace

std::optional<QString> writeWavFile(const QString& path, std::span<const std::int16_t> left,
                                    std::span<const std::int16_t> right, std::int32_t rate) {
    WavTarget target(path);
    if (!target.writer.open())
        return target.writer.result().reason;
    SF_VIRTUAL_IO device{deviceLength, deviceSeek, deviceRead, deviceWrite, deviceTell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SndfileHandle file(sf_open_virtual(&device, SFM_WRITE, &info, &target));
    if (!file) {
        if (target.writer.failed())
            return target.writer.result().reason;
        return QCoreApplication::translate("scope::AudioFile", "файл WAV не начат %1")
            .arg(libraryWords(nullptr));
    }
    QString reason = writePairs(file.get(), target, left, right);
    // Closing writes the header's final lengths.
    const int closed = sf_close(file.release());
    if (reason.isEmpty() && target.writer.failed())
        reason = target.writer.result().reason;
    else if (reason.isEmpty() && closed != SF_ERR_NO_ERROR)
        reason = QCoreApplication::translate("scope::AudioFile", "файл WAV не закончен (libsndfile: %1)")
                     .arg(QString::fromUtf8(sf_error_number(closed)));
    if (!reason.isEmpty())
        return reason;
    if (const ExportWriteResult committed = target.writer.commit(); !committed.ok)
        return committed.reason;
    return std::nullopt;
}

} // namespace scope
