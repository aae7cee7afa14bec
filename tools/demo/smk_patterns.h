// Made-up movies with every kind of block and palette change, for tests, benchmarks and fuzzer
// seeds of the Smacker reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "demo/smk_writer.h"

namespace z8::demo {

// `count` frames of w x h: solid, two-colour and noisy areas, a moving noisy box, a few changed
// pixels, and a palette that shifts part of itself (copies), changes a few colours and keeps the
// rest. The same seed gives the same frames.
std::vector<SmkFrame> pattern_frames(uint32_t seed, int width, int height, int count);

// Sound of `frames` values per channel: a sweep and noise, distinct per channel.
std::vector<int16_t> pattern_sound(uint32_t seed, size_t frames, int channels);

}  // namespace z8::demo
