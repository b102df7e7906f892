#pragma once

#include <cstdint>

// Rounding cases that every processor and system must decide alike: each is rounded to a 64-bit
// significand after every operation and then to the nearest integer, halves to even. Most are
// cases where the same arithmetic in double precision gives another integer (`inDouble`), so a
// build whose rounding fell back to doubles fails them; the single operations at the end meet
// the 64-bit rounding's own ties. The core's tests check every case against Extended, and against
// the x87 hardware where a processor has it; the engine's tests check the column cases against its
// column map. The native and the cross-built test programs share them.

namespace scope::rounding_cases {

// An integer times a real. Where the real is a screen width over a sweep length, the integer is a
// position and the result its column.
struct Product {
    std::int64_t integer;
    double real;
    std::int64_t rounded;
    std::int64_t inDouble;
};

// Screen columns: width / length as the engine's scale, a position on the sweep.
inline constexpr Product columns[] = {
    {9, 0x1.2aaaaaaaaaaabp+0, 11, 10},     // 518 / 444
    {3, 0x1.5955555555555p+5, 129, 130},   // 518 / 12
    {254, 0x1.050a142850a14p-1, 129, 130}, // 518 / 1016
    {504, 0x1.071c71c71c71cp-2, 129, 130}, // 518 / 2016
    {3, 0x1.aaaaaaaaaaaabp-1, 3, 2},       // 640 / 768
    {7, 0x1.6db6db6db6db7p-2, 3, 2},       // 640 / 1792
    {33, 0x1.d1745d1745d17p-3, 7, 8},      // 640 / 2816
    {9, 0x1.5555555555555p-3, 1, 2},       // 1024 / 6144
    {5, 0x1.999999999999ap-4, 1, 0},       // 1024 / 10240
    {18, 0x1.5555555555555p-4, 1, 2},      // 1024 / 12288
    {3, 0x1.c755555555555p+6, 341, 342},   // 1366 / 12
    {253, 0x1.598ca5f1d5808p+0, 341, 342}, // 1366 / 1012
    {503, 0x1.5b9c3f1bfdf6dp-1, 341, 342}, // 1366 / 2012
    {7, 0x1.1249249249249p+0, 7, 8},       // 1920 / 1792
    {55, 0x1.5d1745d1745d1p-1, 37, 38},    // 1920 / 2816
    {17, 0x1.c3c3c3c3c3c3cp-2, 7, 8},      // 1920 / 4352
    // Exact halves, where both precisions agree: the even neighbour.
    {1, 0x1p-1, 0, 0},   // 1 / 2
    {3, 0x1p-1, 2, 2},   // 1 / 2
    {5, 0x1.8p+0, 8, 8}, // 3 / 2
};

// Large integers times reals of every scale.
inline constexpr Product products[] = {
    {1028446530144, -0x1.498f924878582p+10, -1355742751278637, -1355742751278638},
    {-981682326070, -0x1.a5d0d27d39d86p+6, 103522257285567, 103522257285568},
    {782775969330, -0x1.0d2d1081259ap+4, -13169033138823, -13169033138822},
    {331391127505, 0x1.3b0d42c5370e2p+10, 417621485010607, 417621485010608},
    {-1050357997270, 0x1.c1f5b39bec086p+10, -1890475379320807, -1890475379320808},
    {-667217399695, -0x1.873e77100ebdcp+8, 261044807163949, 261044807163950},
    {-5, 0x1p-1, -2, -2},
    {-7, 0x1p-1, -4, -4},
};

// The quotient of two integers (a review offset: pixels × window length over the screen width).
struct Quotient {
    std::int64_t numerator;
    std::int64_t denominator;
    std::int64_t rounded;
    std::int64_t inDouble;
};

inline constexpr Quotient quotients[] = {
    {1739102698908262497, 16, 108693918681766406, 108693918681766400},
    {-2003386038217173987, 38, -52720685216241421, -52720685216241424},
    {-1127213623823867645, 815, -1383084201010881, -1383084201010880},
    {-4609510567418218213, 191, -24133563180200095, -24133563180200096},
    {5, 2, 2, 2},
    {7, 2, 4, 4},
    {-5, 2, -2, -2},
    {2, 3, 1, 1},
};

// The row of a reviewed sample: (top - factor × sample) × scale, three roundings before the last.
struct Row {
    std::int64_t top;
    double factor;
    std::int16_t sample;
    double scale;
    std::int64_t rounded;
    std::int64_t inDouble;
};

inline constexpr Row rows[] = {
    {22366, 0x1.c154c985f06f6p+0, -27250, 0x1.4p-7, 685, 686},
    {23490, 0x1.c666666666666p+2, -30772, 0x1.4p-8, 1181, 1182},
    {23066, 0x1.6f3b645a1cacp+2, -32600, 0x1.2cp-6, 3847, 3848},
    {38427, 0x1.e116872b020c4p+2, -20520, 0x1.6a8p-7, 2131, 2132},
    {41292, 0x1.e3d70a3d70a3ep+2, 8700, 0x1p-6, -383, -382},
};

// One operation on two doubles, rounded to a 64-bit significand: the result is hi + lo, two
// doubles whose sum that precision holds exactly. Each is a case where the rounding to 64 bits
// meets exactly half of the last place (which goes to the even neighbour), or where a quotient's
// bits past that half decide it, so that a rounding which took ties another way, or lost those
// bits, gives another result.
struct Operation {
    double a;
    char op; // '*', '/', '+' or '-'
    double b;
    double hi;
    double lo;
};

inline constexpr Operation operations[] = {
    {0x1.72a6df7b5b822p-20, '*', 0x1.4988p+14, 0x1.dd1d5ddc4222ep-6, -0x1.fp-60},
    {-0x1.f621b328b447ep-9, '*', -0x1.2c7p+10, 0x1.26a596590a899p+2, -0x1.84p-53},
    {0x1.f8c2ac2dc1aeep+7, '/', 0x1.9abc81dfd0634p+36, 0x1.3a9a3b82ad22dp-29, 0x1.78p-87},
    {-0x1.4e08df4d95fedp+6, '/', -0x1.0d524fbf2a71p+20, 0x1.3d831fc7b3a11p-14, 0x1.eb8p-68},
    {-0x1.e19d09131bb98p-10, '+', 0x1.56e2e51ba1b6ep-23, -0x1.e19251fbf2dc7p-10, -0x1.24p-65},
    {-0x1.78deb1eb4ebcep+4, '+', -0x1.1197388b7e832p-9, -0x1.78e73ea51318dp+4, -0x1.06p-50},
    {0x1.d6cc89e8fbee2p+10, '-', -0x1.b2382f89fe8a6p+23, 0x1.b246e5ee4dd24p+23, -0x1.2p-34},
    {0x1.20b4c6eb85ebfp-5, '-', 0x1.66dee519f5dc6p+7, -0x1.66ccd9cd8724p+7, -0x1.4p-49},
};

} // namespace scope::rounding_cases
