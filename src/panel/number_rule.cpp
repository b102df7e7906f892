#include "panel/number_rule.h"

namespace scope {

namespace {

// The digit's value in the given base, or -1 when the character is not such a digit. Only
// ASCII digits and letters count; other scripts' digits are not numbers here.
int digitValue(QChar character, int base) {
    const char16_t code = character.unicode();
    if (code >= u'0' && code <= u'9')
        return code - u'0';
    if (base == 16) {
        if (code >= u'a' && code <= u'f')
            return code - u'a' + 10;
        if (code >= u'A' && code <= u'F')
            return code - u'A' + 10;
    }
    return -1;
}

// Accumulates the digits from `first` to the end in unsigned 32-bit arithmetic, so that an
// overlong number wraps around instead of failing. Nothing when there is no digit or a
// character is not a digit of the base.
std::optional<std::uint32_t> digitsValue(const QString& text, qsizetype first, int base) {
    if (first >= text.size())
        return std::nullopt;
    std::uint32_t value = 0;
    for (qsizetype i = first; i < text.size(); ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    return value;
}

bool isLetterX(QChar character) {
    return character == u'x' || character == u'X';
}

} // namespace

std::optional<std::int32_t> integerValue(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;

    std::optional<std::uint32_t> magnitude;
    bool negative = false;
    if (text[0] == u'$') {
        magnitude = digitsValue(text, 1, 16);
    } else if (text.size() >= 2 && text[0] == u'0' && isLetterX(text[1])) {
        magnitude = digitsValue(text, 2, 16);
    } else if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        magnitude = digitsValue(text, 1, 10);
    } else {
        magnitude = digitsValue(text, 0, 10);
    }
    if (!magnitude)
        return std::nullopt;

    // Negation and the conversion to a signed value wrap around too, in two's complement.
    const std::uint32_t bits = negative ? 0u - *magnitude : *magnitude;
    return static_cast<std::int32_t>(bits);
}

} // namespace scope
