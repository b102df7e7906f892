#include "export/export_list.h"

#include <array>
#include <charconv>
#include <cstring>

namespace scope {

namespace {

// Every line a sample can have, "-32768\r\n" to "32767\r\n", indexed by the sample's 16 bits:
// formatting a line is one 8-byte copy and a step by its length. Made once, by std::to_chars.
struct SampleLines {
    std::array<std::array<char, ExportList::MaxLineBytes>, 65536> text{};
    std::array<std::uint8_t, 65536> length{};

    SampleLines() {
        for (std::size_t bits = 0; bits < text.size(); ++bits) {
            const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
            char* const begin = text[bits].data();
            char* end = std::to_chars(begin, begin + ExportList::MaxLineBytes, sample).ptr;
            *end++ = '\r';
            *end++ = '\n';
            length[bits] = static_cast<std::uint8_t>(end - begin);
        }
    }
};

const SampleLines& sampleLines() {
    static const SampleLines lines;
    return lines;
}

} // namespace

void ExportList::format(std::span<const std::int16_t> samples) {
    const std::size_t needed = samples.size() * MaxLineBytes;
    if (needed > m_capacity) {
        m_text = std::make_unique_for_overwrite<char[]>(needed);
        m_capacity = needed;
    }
    // Each copy takes a whole table entry; the room for a full line at every line keeps even the
    // last copy inside the buffer.
    const SampleLines& lines = sampleLines();
    char* const begin = m_text.get();
    char* end = begin;
    for (const std::int16_t sample : samples) {
        const auto bits = static_cast<std::uint16_t>(sample);
        std::memcpy(end, lines.text[bits].data(), MaxLineBytes);
        end += lines.length[bits];
    }
    m_size = static_cast<std::size_t>(end - begin);
    m_lineCount = samples.size();
}

void ExportList::release() {
    m_text.reset();
    m_size = 0;
    m_capacity = 0;
    m_lineCount = 0;
}

} // namespace scope
