/*
 * Reads a link's value by testing which alternative the variant holds, so a value of another kind
 * falls through to 0 or null instead of throwing.
 */
#include "core/data_value.h"

#include "core/rounding.h"

namespace scope {

namespace {

std::int32_t leadingDecimal(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Unsigned, because overflow must wrap and signed overflow is undefined: "4294967297" gives 1.
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    // Negated while still unsigned, so "-2147483648" reaches the lowest 32-bit integer without
    // signed overflow.
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

} // namespace

std::int32_t DataValue::toInt() const {
    if (const auto* integer = std::get_if<std::int32_t>(&m_value))
        return *integer;
    if (const auto* real = std::get_if<double>(&m_value))
        return roundHalfEvenToInt32(*real);
    if (const auto* text = std::get_if<std::string>(&m_value))
        return leadingDecimal(*text);
    return 0;
}

ByteStream* DataValue::stream() const {
    // get_if yields a pointer to the stored pointer, hence the single dereference below.
    if (const auto* stream = std::get_if<ByteStream*>(&m_value))
        return *stream;
    return nullptr;
}

} // namespace scope
