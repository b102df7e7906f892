#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace scope {

// The export list: the text lines that one channel's export gathers before the file is written.
// Lines are kept as the finished file text in one contiguous buffer, each the decimal text of a
// value followed by CR LF, so that writing the file is a single write with no second copy.
//
// Not thread-safe: call from the GUI thread only, like the rest of the export.
class ExportList {
public:
    // The longest line, "-2147483648\r\n"; sample values need at most 8 bytes ("-32768\r\n").
    static constexpr std::size_t MaxLineBytes = 13;

    // Appends the decimal text of value and CR LF as a new last line.
    void append(std::int32_t value);
    // Empties the list but keeps its reserve, so that the next channel of the same export does not
    // have to fault in fresh memory for its text again.
    void clear();
    // Empties the list and gives its memory back, so that nothing stays held between exports.
    void release();

    std::size_t lineCount() const { return m_lineCount; }
    bool isEmpty() const { return m_lineCount == 0; }
    // The whole file text: every line with its CR LF, the last one included.
    std::string_view text() const { return {m_text.get(), m_size}; }
    // Bytes reserved by the buffer, for the memory figures of the benchmark.
    std::size_t capacityBytes() const { return m_capacity; }

private:
    void grow(std::size_t atLeast);

    // Left uninitialised beyond m_size, so that reserved pages the text never reaches are never
    // touched and stay out of the resident set.
    std::unique_ptr<char[]> m_text;
    std::size_t m_size = 0;     // bytes of text
    std::size_t m_capacity = 0; // bytes reserved
    std::size_t m_lineCount = 0;
};

} // namespace scope
