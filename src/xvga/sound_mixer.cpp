// The mixing callback: linear interpolation between frames, gain from hundredths of a decibel,
// saturated sums. Runs on SDL's audio thread; allocates nothing and waits only for the lock.
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "xvga/sound.h"

namespace z8 {

namespace {

// The two 16-bit values of a stereo frame as one 32-bit word, and back.
inline int32_t load_pair(const int16_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store_pair(int16_t* p, int32_t v) {
    std::memcpy(p, &v, 4);
}

}  // namespace

void mix_voices(Mixer& mixer, int16_t* out, size_t n) noexcept {
    std::fill(out, out + n, int16_t{0});
    const size_t frames = n / 2;
    std::lock_guard<std::mutex> hold(mixer.lock);
    const int count = std::clamp(mixer.voice_count, 0, kVoiceCount);
    for (int v = 0; v < count; ++v) {
        Voice& voice = mixer.voices[v];
        if (!voice.playing || !voice.sample) continue;
        // Our own reference for the length of this voice's mixing.
        const std::shared_ptr<const Sample> keep = voice.sample;
        const int16_t* __restrict s = keep->values.data();
        const size_t length = keep->frames();
        const double gain = voice.volume >= -9999 ? std::pow(10.0, voice.volume / 2000.0) : 0.0;
        const double step = voice.freq >= 1 && voice.base_freq >= 1
                                ? static_cast<double>(voice.freq) / voice.base_freq
                                : 1.0;
        const auto end = static_cast<double>(length);
        const auto last = static_cast<int64_t>(length) - 1;
        const bool looping = voice.looping;
        const int64_t after_last = looping ? 0 : last;  // the frame that follows the last one
        double position = voice.position;
#if defined(__SSE2__)
        const __m128d gain2 = _mm_set1_pd(gain);
#endif
        int16_t* __restrict o = out;
        int16_t* const o_end = out + 2 * frames;
        while (o != o_end) {
            if (position >= end) {
                if (length == 0 || !looping) {
                    voice.playing = false;
                    break;
                }
                position -= end;
                if (position >= end) position = 0;
            }
            // Up to the end of the sample without the wrap test.
            for (; o != o_end && position < end; o += 2, position += step) {
                const auto i = static_cast<int64_t>(position);
                const double fraction = position - static_cast<double>(i);
                const int64_t j = i < last ? i + 1 : after_last;
#if defined(__SSE2__)
                // Both channels at once; packing to 16 bits saturates the sums.
                const __m128i pair_a = _mm_cvtsi32_si128(load_pair(s + 2 * i));
                const __m128i pair_b = _mm_cvtsi32_si128(load_pair(s + 2 * j));
                const __m128d a =
                    _mm_cvtepi32_pd(_mm_srai_epi32(_mm_unpacklo_epi16(pair_a, pair_a), 16));
                const __m128d b =
                    _mm_cvtepi32_pd(_mm_srai_epi32(_mm_unpacklo_epi16(pair_b, pair_b), 16));
                const __m128d v = _mm_mul_pd(
                    _mm_add_pd(_mm_mul_pd(_mm_sub_pd(b, a), _mm_set1_pd(fraction)), a), gain2);
                const __m128i pair_o = _mm_cvtsi32_si128(load_pair(o));
                const __m128i sum = _mm_add_epi32(
                    _mm_srai_epi32(_mm_unpacklo_epi16(pair_o, pair_o), 16), _mm_cvttpd_epi32(v));
                store_pair(o, _mm_cvtsi128_si32(_mm_packs_epi32(sum, sum)));
#else
                for (int c = 0; c < 2; ++c) {
                    const double a = s[2 * i + c];
                    const double b = s[2 * j + c];
                    const auto value = static_cast<int32_t>(((b - a) * fraction + a) * gain);
                    o[c] = static_cast<int16_t>(std::clamp(o[c] + value, -32768, 32767));
                }
#endif
            }
        }
        voice.position = position;
    }
}

}  // namespace z8
