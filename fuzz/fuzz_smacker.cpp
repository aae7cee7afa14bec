// Fuzzes the Smacker decoder: opening, every frame (video and palette) and the audio track.
// Checks that the picture keeps its size and that decoding ends within the frame count.
#include <cstdlib>

#include "res/smacker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto movie = z8::open_smacker(std::span<const uint8_t>(data, size));
    if (!movie) return 0;
    const size_t pixels = static_cast<size_t>(movie->width) * static_cast<size_t>(movie->height);
    // Huge pictures take the same paths, only slower; keep the fuzzer fast.
    if (pixels > 256 * 256) return 0;
    // The limit on the sound's length is tested at a smaller value, for speed.
    constexpr size_t kMaxValues = size_t{1} << 18;
    if (auto audio = z8::decode_audio(*movie, kMaxValues)) {
        if (audio->samples.size() > kMaxValues) std::abort();
        if (audio->channels != 1 && audio->channels != 2) std::abort();
    }
    int frames = 0;
    while (z8::decode_next_frame(*movie)) {
        if (++frames > movie->frame_count || movie->frame.size() != pixels) std::abort();
    }
    if (z8::decode_next_frame(*movie)) std::abort();
    return 0;
}
