#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace scope {

// A recording read from an audio file, as the program holds one: 16-bit pairs at the file's rate.
struct AudioRecording {
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> right;
    std::int32_t rate = 0;        // pairs per second
    std::int64_t filePairs = 0;   // in the whole file; more than left.size() when cut short
    std::int64_t headerPairs = 0; // what its header gives; more than filePairs when the file ends early
    bool mono = false;            // one channel in the file, given to both
    bool converted = false;       // its samples were not 16-bit and were rounded to 16 bits
};

// What reading an audio file gave: the recording, or the plain-words reason it could not be read.
struct AudioReadResult {
    std::optional<AudioRecording> recording;
    QString reason;
    bool cancelled = false; // the read was stopped by its progress callback
};

// Told the pairs read so far and the pairs to read, after every chunk; returns false to stop the
// read. Called on the thread that reads.
using AudioReadProgress = std::function<bool(std::int64_t donePairs, std::int64_t totalPairs)>;

// Reads WAV, FLAC or any format libsndfile reads, mono or stereo, at most `mostPairs` pairs from
// its start. 16-bit samples are taken as they are; any other sample format is scaled to full
// scale 32768, rounded to the nearest (halves to even) and held to -32768..32767.
//
// Only a regular file is opened: a pipe, a device, a folder or "-" (standard input to many
// programs) is refused before anything could wait on it. A file whose data ends before its
// header's length gives the pairs it holds, and headerPairs says how many the header promised;
// a WAV's placeholder lengths, which streaming writers leave, promise nothing. A file with no
// pair, or with more than two channels, is refused. Safe to call from any thread.
AudioReadResult readAudioFile(const QString& path, std::int64_t mostPairs,
                              const AudioReadProgress& progress = {});

// Writes the pairs as a 16-bit stereo PCM WAV file at `rate`, bit for bit, through a temporary
// file that replaces the target only once complete. Returns the plain-words reason of a failure.
std::optional<QString> writeWavFile(const QString& path, std::span<const std::int16_t> left,
                                    std::span<const std::int16_t> right, std::int32_t rate);

} // namespace scope
