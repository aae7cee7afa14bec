// Writes Smacker (SMK2) movies for the demo disc and for tests: Huffman-coded 4x4 blocks of all
// four kinds, palette updates and a DPCM-compressed first audio track.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace z8::demo {

struct SmkFrame {
    std::vector<uint8_t> pixels;         // width x height palette indices, rows from the top
    std::array<uint8_t, 768> palette{};  // 8-bit R, G, B; stored with 6 bits per component
};

struct SmkAudio {
    std::vector<int16_t> samples;  // channels interleaved
    int32_t rate = 22050;
    int channels = 1;  // 1 or 2
    int bits = 16;     // 8 or 16; 8-bit sound keeps the high byte of each sample
    bool compressed = true;
};

struct SmkOptions {
    int32_t width = 0;
    int32_t height = 0;
    // Header frame-rate field: r > 0 is r ms a frame, r < 0 is -r / 100 ms a frame.
    int32_t rate_field = 100;
    // Appends a ring frame (frame 0 again) and sets header flag bit 0.
    bool ring_frame = false;
};

// What the writer used, so that tests can tell every part of the format was exercised.
struct SmkStats {
    std::array<uint64_t, 4> blocks{};  // two-colour, full, unchanged, solid
    uint64_t palette_skips = 0, palette_copies = 0, palette_colours = 0;
    std::array<uint64_t, 3> escapes{};  // values coded as "recent value" i
    uint64_t audio_chunks = 0;
};

// The whole file. With no audio (or no samples) the file has no audio track.
std::vector<uint8_t> write_smk(const SmkOptions& options, const std::vector<SmkFrame>& frames,
                               const SmkAudio* audio = nullptr, SmkStats* stats = nullptr);

}  // namespace z8::demo
