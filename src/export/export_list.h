#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace scope {

// The export list: the text of a run of lines, formatted straight from held samples into one
// contiguous buffer, each line the decimal text of a sample followed by CR LF. A file is written
// from it a chunk of samples at a time (writeExportFile), so the buffer stays small and hot in
// the cache however long the recording.
//
// Not thread-safe: call from the GUI thread only, like the rest of the export.
class ExportList {
public:
    // The longest line, "-32768\r\n".
    static constexpr std::size_t MaxLineBytes = 8;

    // Replaces the text by one line per sample, in order. The buffer keeps its reserve between
    // calls, so that every chunk after the first reuses the memory the first brought in.
    void format(std::span<const std::int16_t> samples);
    // Empties the list and gives its memory back, so that nothing stays held between exports.
    void release();

    std::size_t lineCount() const { return m_lineCount; }
    bool isEmpty() const { return m_lineCount == 0; }
    // The whole file text: every line with its CR LF, the last one included.
    std::string_view text() const { return {m_text.get(), m_size}; }
    // Bytes reserved by the buffer, for the memory figures of the benchmark.
    std::size_t capacityBytes() const { return m_capacity; }

private:
    // Left uninitialised beyond m_size, so that reserved pages the text never reaches are never
    // touched and stay out of the resident set.
    std::unique_ptr<char[]> m_text;
    std::size_t m_size = 0;     // bytes of text
    std::size_t m_capacity = 0; // bytes reserved
    std::size_t m_lineCount = 0;
};

} // namespace scope
