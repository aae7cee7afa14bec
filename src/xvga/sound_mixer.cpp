// The mixing callback: linear interpolation between frames, gain from hundredths of a decibel,
// saturated sums. Runs on SDL's audio thread; allocates nothing and waits only for the lock.
#include <algorithm>
#include <cmath>

#include "xvga/sound.h"

namespace z8 {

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
        const int16_t* s = keep->values.data();
        const size_t length = keep->frames();
        const double gain = voice.volume >= -9999 ? std::pow(10.0, voice.volume / 2000.0) : 0.0;
        const double step = voice.freq >= 1 && voice.base_freq >= 1
                                ? static_cast<double>(voice.freq) / voice.base_freq
                                : 1.0;
        double position = voice.position;
        for (size_t f = 0; f < frames; ++f) {
            if (position >= static_cast<double>(length)) {
                if (length == 0 || !voice.looping) {
                    voice.playing = false;
                    break;
                }
                position -= static_cast<double>(length);
                if (position >= static_cast<double>(length)) position = 0;
            }
            const auto i = static_cast<size_t>(position);
            const double fraction = position - static_cast<double>(i);
            size_t j = i + 1;
            if (j >= length) j = voice.looping ? 0 : i;
            for (size_t c = 0; c < 2; ++c) {
                const double a = s[2 * i + c];
                const double b = s[2 * j + c];
                const auto value = static_cast<int32_t>(((b - a) * fraction + a) * gain);
                const int32_t sum = out[2 * f + c] + value;
                out[2 * f + c] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
            }
            position += step;
        }
        voice.position = position;
    }
}

}  // namespace z8
