#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace scope {

// The value of an integer entry box's text, or nothing when the text has none.
//
// Capitals A to Z count as small letters. A text has a value when it is decimal digits, a "+"
// or "-" followed by decimal digits, "$" followed by hexadecimal digits, or "0x" followed by
// hexadecimal digits. Digits accumulate with 32-bit wrap-around and no overflow check, so an
// over-long number gives its value modulo 2^32 rather than an error; a leading "-" negates. An
// empty text and a lone prefix have no value.
std::optional<std::int32_t> integerValue(const QString& text);

} // namespace scope
