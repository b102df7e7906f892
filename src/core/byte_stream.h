#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace scope {

// A growable block of bytes with a read position: the captured block as it travels from the
// capture component to the engine. The buffer keeps its capacity when emptied, so a capture
// allocates only while the buffer grows to the largest block.
class ByteStream {
public:
    void clear() {
        m_bytes.clear();
        m_position = 0;
    }
    void append(const void* data, std::size_t size) {
        if (size == 0)
            return;
        const std::size_t end = m_bytes.size();
        m_bytes.resize(end + size);
        std::memcpy(m_bytes.data() + end, data, size);
    }
    // Sets the size; new bytes are zero until a writer fills them in place through data().
    void resize(std::size_t size) { m_bytes.resize(size); }
    void setPosition(std::size_t position) { m_position = position; }

    std::size_t size() const { return m_bytes.size(); }
    std::size_t position() const { return m_position; }
    std::size_t remaining() const { return m_position < m_bytes.size() ? m_bytes.size() - m_position : 0; }
    const std::uint8_t* data() const { return m_bytes.data(); }
    std::uint8_t* data() { return m_bytes.data(); }
    // The unread bytes; the reader advances the position with skip() once it has used them.
    const std::uint8_t* current() const { return m_bytes.data() + m_position; }
    void skip(std::size_t count) { m_position += count; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

} // namespace scope
