#include "export/audio_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "core/rounding.h"
#include "export/export_file_writer.h"

namespace scope {

namespace {

constexpr sf_count_t ChunkPairs = 65536;

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// libsndfile's file access, onto a QSaveFile so that a failed write never touches the target.
sf_count_t deviceLength(void* device) {
    return static_cast<QSaveFile*>(device)->size();
}
sf_count_t deviceSeek(sf_count_t offset, int whence, void* device) {
    auto* file = static_cast<QSaveFile*>(device);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = file->pos();
    else if (whence == SEEK_END)
        base = file->size();
    return file->seek(base + offset) ? file->pos() : -1;
}
sf_count_t deviceRead(void* data, sf_count_t count, void* device) {
    return static_cast<QSaveFile*>(device)->read(static_cast<char*>(data), count);
}
sf_count_t deviceWrite(const void* data, sf_count_t count, void* device) {
    return static_cast<QSaveFile*>(device)->write(static_cast<const char*>(data), count);
}
sf_count_t deviceTell(void* device) {
    return static_cast<QSaveFile*>(device)->pos();
}

std::int16_t toSample(double fullScaleUnits) {
    const std::int64_t value = roundHalfEven(static_cast<Extended>(fullScaleUnits) * 32768);
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, -32768, 32767));
}

// The frames of a file whose data ends early: libsndfile notes the length its header gave.
bool endsEarly(SNDFILE* file) {
    char log[4096] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
    return QString::fromLatin1(log).contains(QLatin1String("should be"));
}

} // namespace

namespace {

// Why a file that libsndfile would not open cannot be read, in plain words.
QString openFailureReason(const QString& path) {
    const QFileInfo about(path);
    if (!about.exists())
        return QStringLiteral("файла нет");
    if (!about.isReadable())
        return QStringLiteral("нет права читать файл");
    if (about.size() == 0)
        return QStringLiteral("файл пуст");
    return QStringLiteral("это не звуковой файл или его формат не поддерживается (%1)")
        .arg(QString::fromUtf8(sf_strerror(nullptr)));
}

// Why an opened file cannot be taken as a recording; empty when it can.
QString unusableReason(SNDFILE* file, const SF_INFO& info) {
    if (info.channels < 1 || info.channels > 2)
        return QStringLiteral("в файле %1 каналов; открываются файлы с одним или двумя каналами")
            .arg(info.channels);
    if (info.samplerate <= 0)
        return QStringLiteral("в файле не указана частота дискретизации");
    if (endsEarly(file))
        return QStringLiteral("файл обрезан: в нём меньше данных, чем указано в его заголовке");
    return {};
}

// Reads the recording's pairs, a chunk at a time; the left channel is the first, the right the
// last (the same one in a mono file). Returns the reason of a failed read, empty on success.
QString readPairs(SNDFILE* file, const SF_INFO& info, bool sixteenBit, AudioRecording& recording) {
    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<std::int16_t> shorts(sixteenBit ? static_cast<std::size_t>(ChunkPairs) * channels : 0);
    std::vector<double> doubles(sixteenBit ? 0 : static_cast<std::size_t>(ChunkPairs) * channels);
    const std::size_t pairs = recording.left.size();
    for (std::size_t done = 0; done < pairs;) {
        const auto want = static_cast<sf_count_t>(std::min<std::size_t>(pairs - done, ChunkPairs));
        const sf_count_t got = sixteenBit ? sf_readf_short(file, shorts.data(), want)
                                          : sf_readf_double(file, doubles.data(), want);
        if (got <= 0)
            return QStringLiteral("файл прочитан не до конца: %1").arg(QString::fromUtf8(sf_strerror(file)));
        for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
            const std::size_t first = i * channels;
            const std::size_t last = first + channels - 1;
            recording.left[done + i] = sixteenBit ? shorts[first] : toSample(doubles[first]);
            recording.right[done + i] = sixteenBit ? shorts[last] : toSample(doubles[last]);
        }
        done += static_cast<std::size_t>(got);
    }
    return {};
}

} // namespace

AudioReadResult readAudioFile(const QString& path, std::int64_t mostPairs) {
    AudioReadResult result;
    SF_INFO info{};
    const SndfileHandle file(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!file) {
        result.reason = openFailureReason(path);
        return result;
    }
    result.reason = unusableReason(file.get(), info);
    if (!result.reason.isEmpty())
        return result;

    AudioRecording recording;
    recording.rate = info.samplerate;
    recording.filePairs = info.frames;
    recording.mono = info.channels == 1;
    const bool sixteenBit = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    recording.converted = !sixteenBit;
    const auto pairs = static_cast<std::size_t>(std::clamp<sf_count_t>(info.frames, 0, mostPairs));
    recording.left.resize(pairs);
    recording.right.resize(pairs);
    result.reason = readPairs(file.get(), info, sixteenBit, recording);
    if (result.reason.isEmpty())
        result.recording = std::move(recording);
    return result;
}

std::optional<QString> writeWavFile(const QString& path, std::span<const std::int16_t> left,
                                    std::span<const std::int16_t> right, std::int32_t rate) {
    QSaveFile target(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (!target.open(QIODevice::WriteOnly))
        return exportErrorReason(errno, folder, target.errorString());
    SF_VIRTUAL_IO device{deviceLength, deviceSeek, deviceRead, deviceWrite, deviceTell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SndfileHandle file(sf_open_virtual(&device, SFM_WRITE, &info, &target));
    if (!file)
        return QString::fromUtf8(sf_strerror(nullptr));

    const std::size_t pairs = std::min(left.size(), right.size());
    std::vector<std::int16_t> interleaved(static_cast<std::size_t>(ChunkPairs) * 2);
    for (std::size_t done = 0; done < pairs;) {
        const std::size_t count = std::min<std::size_t>(pairs - done, ChunkPairs);
        for (std::size_t i = 0; i < count; ++i) {
            interleaved[2 * i] = left[done + i];
            interleaved[2 * i + 1] = right[done + i];
        }
        if (sf_writef_short(file.get(), interleaved.data(), static_cast<sf_count_t>(count)) !=
            static_cast<sf_count_t>(count)) {
            const int error = target.error() == QFileDevice::NoError ? 0 : errno;
            const QString reason = exportErrorReason(error, folder, target.errorString());
            file.reset();
            target.cancelWriting();
            return reason;
        }
        done += count;
    }
    // Closing writes the header's final lengths.
    file.reset();
    if (!target.commit())
        return exportErrorReason(errno, folder, target.errorString());
    return std::nullopt;
}

} // namespace scope
