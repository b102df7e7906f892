/*
 * Formats two sample channels as CSV text in memory, a chunk of pairs at a time, and hands each
 * chunk to a WholeFileWriter. One string serves all the chunks, and the header goes out with the
 * first of them.
 */
#include "export/span_export.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace scope {

ExportWriteResult writeSpanCsv(const QString& path, std::span<const std::int16_t> left,
                               std::span<const std::int16_t> right, std::int64_t firstPair,
                               std::int32_t rate) {
    WholeFileWriter file(path);
    if (!file.open())
        return file.result();
    std::string text = std::string(SpanCsvHeader) + "\r\n";
    // Pairs stop at the shorter channel, so neither span is read past its end.
    const std::size_t pairs = std::min(left.size(), right.size());
    // A line is at most 20 digits of time, a point, nine decimals and two samples.
    constexpr std::size_t LongestLine = 48;
    // The bound is <= so that one pass runs even with no pairs and the header is still written. A
    // full last chunk is followed by a pass with count 0, which adds no lines.
    for (std::size_t first = 0; first <= pairs; first += ChunkSamples) {
        const std::size_t count = std::min(ChunkSamples, pairs - first);
        const std::size_t start = text.size();
        // Room for the longest lines is made first and the unused tail is cut off after the loop.
        text.resize(start + count * LongestLine);
        char* out = text.data() + start;
        char* const end = text.data() + text.size();
        for (std::size_t i = first; i < first + count; ++i) {
            const double seconds = static_cast<double>(firstPair + static_cast<std::int64_t>(i)) / rate;
            out = std::to_chars(out, end, seconds, std::chars_format::fixed, 9).ptr;
            *out++ = ',';
            out = std::to_chars(out, end, left[i]).ptr;
            *out++ = ',';
            out = std::to_chars(out, end, right[i]).ptr;
            *out++ = '\r';
            *out++ = '\n';
        }
        text.resize(static_cast<std::size_t>(out - text.data()));
        if (!file.write(text))
            return file.commit();
        text.clear();
        if (count < ChunkSamples)
            break;
    }
    return file.commit();
}

} // namespace scope
