// RIFF WAVE files of PCM samples for the demo disc's sounds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace z8::demo {

// A PCM WAV file: `samples` interleaved by channel, written with 8 bits (unsigned, the high byte
// of each sample) or 16 bits (signed little-endian) per sample.
std::vector<uint8_t> write_wav(std::span<const int16_t> samples, int rate, int channels,
                               int bits = 16);

}  // namespace z8::demo
