#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace scope {

// A recording read from an audio file, as the program holds one: 16-bit pairs at the file's rate.
struct AudioRecording {
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> right;
    std::int32_t rate = 0;      // pairs per second
    std::int64_t filePairs = 0; // in the whole file; more than left.size() when cut short
    bool mono = false;          // one channel in the file, given to both
    bool converted = false;     // its samples were not 16-bit and were rounded to 16 bits
};

// What reading an audio file gave: the recording, or the plain-words reason it could not be read.
struct AudioReadResult {
    std::optional<AudioRecording> recording;
    QString reason;
};

// Reads WAV, FLAC or any format libsndfile reads, mono or stereo, at most `mostPairs` pairs from
// its start. 16-bit samples are taken as they are; any other sample format is scaled to full
// scale 32768, rounded to the nearest (halves to even) and held to -32768..32767. A file that
// ends before its header says it does is refused, as is one with more than two channels.
AudioReadResult readAudioFile(const QString& path, std::int64_t mostPairs);

// Writes the pairs as a 16-bit stereo PCM WAV file at `rate`, bit for bit, through a temporary
// file that replaces the target only once complete. Returns the plain-words reason of a failure.
std::optional<QString> writeWavFile(const QString& path, std::span<const std::int16_t> left,
                                    std::span<const std::int16_t> right, std::int32_t rate);

} // namespace scope
