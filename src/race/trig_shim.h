// Temporary: the race's 1024-step sine and cosine until the road's tables are merged.
#pragma once
#include <cmath>
#include <cstdint>
namespace z8 {
inline float race_cos(int32_t a) {
    return static_cast<float>(std::cos(2.0 * 3.141596 * static_cast<double>(a & 0x3ff) / 1024.0));
}
inline float race_sin(int32_t a) {
    return static_cast<float>(std::sin(2.0 * 3.141596 * static_cast<double>(a & 0x3ff) / 1024.0));
}
}  // namespace z8
