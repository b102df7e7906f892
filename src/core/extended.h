#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace scope {

// A real with a 64-bit significand, rounded to nearest with ties to even after every operation,
// computed with integers: the same results on every processor and compiler. Products and
// quotients that the program rounds straight to an integer are formed in this precision, because
// double precision decides some ties the other way and moves a point by one column: at width 518
// and sweep 444, position 9 is 10.5 + 6.7e-16 here and lands on column 11, while double gives
// exactly 10.5 and column 10. The exponent is not limited, so nothing overflows or underflows.
class Extended {
public:
    constexpr Extended() = default;
    template <std::integral Integer> constexpr explicit Extended(Integer value) {
        if constexpr (std::is_signed_v<Integer>) {
            const auto wide = static_cast<std::int64_t>(value);
            // The magnitude of the lowest value is taken in unsigned arithmetic, where it exists.
            const std::uint64_t magnitude = wide < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(wide)
                                                     : static_cast<std::uint64_t>(wide);
            *this = rounded(wide < 0, magnitude, 0, false);
        } else {
            *this = rounded(false, static_cast<std::uint64_t>(value), 0, false);
        }
    }
    explicit Extended(double value) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        const bool negative = (bits >> 63) != 0;
        const auto field = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
        const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
        if (field == 0x7FF) {
            m_kind = fraction != 0 ? Kind::NotANumber : Kind::Infinite;
            m_negative = negative;
            return;
        }
        // A subnormal has no hidden bit and the exponent of the smallest normal.
        const std::uint64_t significand = field == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
        *this = rounded(negative, significand, (field == 0 ? 1 : field) - 1075, false);
    }

    bool isNan() const { return m_kind == Kind::NotANumber; }

    friend Extended operator*(const Extended& a, const Extended& b) {
        const bool negative = a.m_negative != b.m_negative;
        if (a.isNan() || b.isNan() || (a.isInfinite() && b.isZero()) || (a.isZero() && b.isInfinite()))
            return special(Kind::NotANumber, false);
        if (a.isInfinite() || b.isInfinite())
            return special(Kind::Infinite, negative);
        if (a.isZero() || b.isZero())
            return special(Kind::Zero, negative);
        return rounded(negative, Wide{a.m_significand} * b.m_significand, a.m_exponent + b.m_exponent, false);
    }

    friend Extended operator/(const Extended& a, const Extended& b) {
        const bool negative = a.m_negative != b.m_negative;
        if (a.isNan() || b.isNan() || (a.isInfinite() && b.isInfinite()) || (a.isZero() && b.isZero()))
            return special(Kind::NotANumber, false);
        if (a.isInfinite() || b.isZero())
            return special(Kind::Infinite, negative);
        if (a.isZero() || b.isInfinite())
            return special(Kind::Zero, negative);
        // Both significands lie in [2^63, 2^64), so the quotient of a's shifted by 64 bits has 64
        // or 65 bits; one more step of long division gives the 64-bit case its rounding bit.
        const Wide numerator = Wide{a.m_significand} << 64;
        Wide quotient = numerator / b.m_significand;
        Wide remainder = numerator % b.m_significand;
        std::int32_t exponent = a.m_exponent - b.m_exponent - 64;
        if (quotient >> 64 == 0) {
            remainder <<= 1;
            quotient <<= 1;
            if (remainder >= b.m_significand) {
                quotient |= 1;
                remainder -= b.m_significand;
            }
            --exponent;
        }
        return rounded(negative, quotient, exponent, remainder != 0);
    }

    friend Extended operator+(const Extended& a, const Extended& b) { return sum(a, b, false); }
    friend Extended operator-(const Extended& a, const Extended& b) { return sum(a, b, true); }

    // An integer operand is exact in this precision, so it may stand on either side as it is.
    template <std::integral Integer> friend Extended operator*(const Extended& a, Integer b) {
        return a * Extended(b);
    }
    template <std::integral Integer> friend Extended operator*(Integer a, const Extended& b) {
        return Extended(a) * b;
    }
    template <std::integral Integer> friend Extended operator/(const Extended& a, Integer b) {
        return a / Extended(b);
    }

    // Ordered comparisons; a NaN compares false with everything.
    friend bool operator==(const Extended& a, const Extended& b) { return compare(a, b) == 0; }
    friend bool operator<(const Extended& a, const Extended& b) { return compare(a, b) == -1; }
    friend bool operator>(const Extended& a, const Extended& b) { return compare(a, b) == 1; }
    friend bool operator<=(const Extended& a, const Extended& b) { return a < b || a == b; }
    friend bool operator>=(const Extended& a, const Extended& b) { return a > b || a == b; }

    // Rounds to the nearest integer, halves to even, and saturates to the 64-bit range. NaN
    // gives 0.
    std::int64_t roundHalfEven() const {
        constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
        constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
        if (m_kind == Kind::NotANumber || m_kind == Kind::Zero)
            return 0;
        if (m_kind == Kind::Infinite || m_exponent > 0)
            return m_negative ? lowest : highest;
        std::uint64_t magnitude = m_significand;
        if (m_exponent < 0) {
            if (m_exponent < -64)
                return 0;
            const std::int32_t shift = -m_exponent;
            const Wide whole = Wide{m_significand} << (64 - shift);
            magnitude = static_cast<std::uint64_t>(whole >> 64);
            const auto rest = static_cast<std::uint64_t>(whole);
            constexpr std::uint64_t half = std::uint64_t{1} << 63;
            if (rest > half || (rest == half && (magnitude & 1) != 0))
                ++magnitude;
        }
        // 2^63 and more saturate, but for the negative 2^63 itself.
        if (magnitude >= std::uint64_t{1} << 63)
            return m_negative ? lowest : highest;
        const auto value = static_cast<std::int64_t>(magnitude);
        return m_negative ? -value : value;
    }

private:
    // GCC and Clang give every 64-bit target a 128-bit integer.
    __extension__ typedef unsigned __int128 Wide;
    enum class Kind : std::uint8_t { Zero, Finite, Infinite, NotANumber };

    bool isZero() const { return m_kind == Kind::Zero; }
    bool isInfinite() const { return m_kind == Kind::Infinite; }

    static constexpr Extended special(Kind kind, bool negative) {
        Extended value;
        value.m_kind = kind;
        value.m_negative = negative;
        return value;
    }

    // (magnitude + a little more when `sticky`) × 2^exponent, rounded to 64 significant bits,
    // ties to even. A sticky magnitude carries more than 64 bits.
    static constexpr Extended rounded(bool negative, Wide magnitude, std::int32_t exponent, bool sticky) {
        if (magnitude == 0)
            return special(Kind::Zero, negative);
        const auto high = static_cast<std::uint64_t>(magnitude >> 64);
        const std::int32_t width = high != 0 ? 128 - std::countl_zero(high)
                                             : 64 - std::countl_zero(static_cast<std::uint64_t>(magnitude));
        Extended value;
        value.m_kind = Kind::Finite;
        value.m_negative = negative;
        if (width <= 64) {
            value.m_significand = static_cast<std::uint64_t>(magnitude) << (64 - width);
            value.m_exponent = exponent - (64 - width);
            return value;
        }
        const std::int32_t shift = width - 64;
        auto kept = static_cast<std::uint64_t>(magnitude >> shift);
        const Wide rest = magnitude & ((Wide{1} << shift) - 1);
        const Wide half = Wide{1} << (shift - 1);
        if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) {
            ++kept;
            if (kept == 0) {
                kept = std::uint64_t{1} << 63;
                ++exponent;
            }
        }
        value.m_significand = kept;
        value.m_exponent = exponent + shift;
        return value;
    }

    // a + b, or a - b when `subtract`, rounded once.
    static Extended sum(const Extended& a, Extended b, bool subtract) {
        if (subtract)
            b.m_negative = !b.m_negative;
        if (a.isNan() || b.isNan() || (a.isInfinite() && b.isInfinite() && a.m_negative != b.m_negative))
            return special(Kind::NotANumber, false);
        if (a.isInfinite())
            return a;
        if (b.isInfinite())
            return b;
        if (b.isZero())
            return a.isZero() ? special(Kind::Zero, a.m_negative && b.m_negative) : a;
        if (a.isZero())
            return b;
        // The larger magnitude first, placed with 62 bits of room below its significand, so that
        // the smaller one loses bits only when it lies more than 62 places lower, where the
        // rounding needs no more than a sticky bit of it.
        const bool aLarger =
            a.m_exponent != b.m_exponent ? a.m_exponent > b.m_exponent : a.m_significand >= b.m_significand;
        const Extended& larger = aLarger ? a : b;
        const Extended& smaller = aLarger ? b : a;
        constexpr std::int32_t room = 62;
        const Wide big = Wide{larger.m_significand} << room;
        const std::int32_t apart = larger.m_exponent - smaller.m_exponent;
        Wide little = 0;
        bool sticky = false;
        if (apart < 128) {
            const Wide placed = Wide{smaller.m_significand} << room;
            little = placed >> apart;
            sticky = apart > 0 && (placed & ((Wide{1} << apart) - 1)) != 0;
        } else {
            sticky = true;
        }
        const std::int32_t exponent = larger.m_exponent - room;
        if (larger.m_negative == smaller.m_negative)
            return rounded(larger.m_negative, big + little, exponent, sticky);
        // Taking away a little more than `little`: one less, and something left over.
        const Wide difference = big - little - (sticky ? 1 : 0);
        if (difference == 0 && !sticky)
            return special(Kind::Zero, false);
        return rounded(larger.m_negative, difference, exponent, sticky);
    }

    // -1, 0 or 1 for a below, equal to or above b; 2 when either is NaN.
    static int compare(const Extended& a, const Extended& b) {
        if (a.isNan() || b.isNan())
            return 2;
        const int signA = a.isZero() ? 0 : a.m_negative ? -1 : 1;
        const int signB = b.isZero() ? 0 : b.m_negative ? -1 : 1;
        if (signA != signB)
            return signA < signB ? -1 : 1;
        if (signA == 0)
            return 0;
        int magnitude = 0;
        if (a.isInfinite() || b.isInfinite())
            magnitude = a.isInfinite() == b.isInfinite() ? 0 : a.isInfinite() ? 1 : -1;
        else if (a.m_exponent != b.m_exponent)
            magnitude = a.m_exponent > b.m_exponent ? 1 : -1;
        else if (a.m_significand != b.m_significand)
            magnitude = a.m_significand > b.m_significand ? 1 : -1;
        return signA * magnitude;
    }

    Kind m_kind = Kind::Zero;
    bool m_negative = false;
    // value = m_significand × 2^m_exponent, the significand's top bit set.
    std::uint64_t m_significand = 0;
    std::int32_t m_exponent = 0;
};

} // namespace scope
