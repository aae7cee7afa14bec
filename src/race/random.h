// The race's one random generator: a 32-bit linear congruential generator.
#pragma once
#include <cstdint>
namespace z8 {
struct RaceRandom {
    uint32_t state = 1;
    // One step; the new state (some uses read its bits directly).
    uint32_t step() { return state = state * 1103515245u + 12345u; }
    // The usual output, 0..32767.
    int32_t next() { return static_cast<int32_t>((step() >> 16) & 0x7fff); }
    // Bit 16 of the new state.
    bool coin() { return (step() >> 16) & 1u; }
};
}  // namespace z8
