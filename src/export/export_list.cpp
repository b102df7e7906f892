#include "export/export_list.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/signal_engine.h"

namespace scope {

namespace {

// The first line reserves room for a full channel at the longest sample line ("-32768\r\n"), so a
// full export never moves its text while it grows. Only the pages that the text reaches become
// resident, so a short export costs no more memory than its text; values wider than 16 bits,
// which the engine never streams, fall back to doubling.
constexpr std::size_t SampleLineBytes = 8;
// The slack lets the last sample line pass the room check, which asks for the widest line.
constexpr std::size_t InitialReserveBytes =
    static_cast<std::size_t>(SignalEngine::HeldCapacity) * SampleLineBytes +
    (ExportList::MaxLineBytes - SampleLineBytes);

} // namespace

void ExportList::append(std::int32_t value) {
    if (m_capacity - m_size < MaxLineBytes)
        grow(m_size + MaxLineBytes);
    char* const begin = m_text.get() + m_size;
    char* end = std::to_chars(begin, begin + MaxLineBytes, value).ptr;
    *end++ = '\r';
    *end++ = '\n';
    m_size = static_cast<std::size_t>(end - m_text.get());
    ++m_lineCount;
}

void ExportList::clear() {
    m_size = 0;
    m_lineCount = 0;
}

void ExportList::release() {
    m_text.reset();
    m_size = 0;
    m_capacity = 0;
    m_lineCount = 0;
}

void ExportList::grow(std::size_t atLeast) {
    const std::size_t capacity = std::max({InitialReserveBytes, 2 * m_capacity, atLeast});
    auto text = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_size > 0)
        std::memcpy(text.get(), m_text.get(), m_size);
    m_text = std::move(text);
    m_capacity = capacity;
}

} // namespace scope
