#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "core/byte_stream.h"

namespace scope {

// The value a link carries: nothing, an integer, a real, a text, or a byte stream. A stream is
// carried by reference; the component that fills it (the capture component) owns it.
class DataValue {
public:
    using Storage = std::variant<std::monostate, std::int32_t, double, std::string, ByteStream*>;

    DataValue() = default;
    DataValue(std::int32_t value)
        : m_value(value) {}
    DataValue(double value)
        : m_value(value) {}
    DataValue(std::string value)
        : m_value(std::move(value)) {}
    DataValue(const char* value)
        : m_value(std::string(value)) {}
    DataValue(ByteStream& stream)
        : m_value(&stream) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isInteger() const { return std::holds_alternative<std::int32_t>(m_value); }
    bool isStream() const { return std::holds_alternative<ByteStream*>(m_value); }

    // Read as an integer: an integer as is; a real rounded, halves to even; a text by an optional
    // single leading sign and the decimal digits up to the first other character (no digits give
    // 0, blanks are not skipped, digits wrap around in 32 bits); anything else gives 0.
    std::int32_t toInt() const;
    // The stream, or null when the value is not a stream.
    ByteStream* stream() const;

    friend bool operator==(const DataValue&, const DataValue&) = default;

private:
    Storage m_value;
};

} // namespace scope
