// Conversions and angle sums that damaged data cannot push into undefined behaviour: a road or
// model with huge numbers makes the race odd, never a signed overflow.
#pragma once

#include <cstdint>
#include <limits>

namespace z8 {

// Toward zero, saturating at +-INT32_MAX (never INT32_MIN, so the result can be negated); NaN
// gives 0.
constexpr int32_t sat_i32(double v) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(kMax)) return kMax;
    if (v <= -static_cast<double>(kMax)) return -kMax;
    return static_cast<int32_t>(v);
}

// a + b for angles (1024 units a turn, used modulo 1024): wraps round instead of overflowing,
// which keeps the angle modulo 1024.
constexpr int32_t angle_sum(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace z8
