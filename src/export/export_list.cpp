#include "export/export_list.h"

#include <charconv>

namespace scope {

void ExportList::format(std::span<const std::int16_t> samples) {
    const std::size_t needed = samples.size() * MaxLineBytes;
    if (needed > m_capacity) {
        m_text = std::make_unique_for_overwrite<char[]>(needed);
        m_capacity = needed;
    }
    char* const begin = m_text.get();
    char* end = begin;
    for (const std::int16_t sample : samples) {
        end = std::to_chars(end, end + MaxLineBytes, sample).ptr;
        *end++ = '\r';
        *end++ = '\n';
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
