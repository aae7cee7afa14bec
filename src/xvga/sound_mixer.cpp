// The mixing callback: linear interpolation between frames, gain from hundredths of a decibel,
// sums in 32 bits, then the master gain and a peak limiter. Runs on SDL's audio thread;
// allocates nothing and waits only for the lock.
#include <algorithm>
#include <array>
#include <cmath>

#include "xvga/sound.h"

namespace z8 {
namespace {

constexpr size_t kBlockFrames = 256;
// The limiter's gain recovers by this factor a frame: a time constant of 0.2 s.
const float kRelease = static_cast<float>(std::exp(-1.0 / (0.2 * kOutputRate)));

double gain_of(int32_t volume) {
    return volume >= -9999 ? std::pow(10.0, std::min(volume, 0) / 2000.0) : 0.0;
}

// Adds up to `frames` frames of the voice into `acc`; returns false once it has ended.
bool mix_voice(Voice& voice, int32_t* acc, size_t frames) {
    const Sample& sample = *voice.sample;
    const int16_t* s = sample.values.data();
    const size_t length = sample.frames();
    const double gain = gain_of(voice.volume);
    const double step = voice.freq >= 1 && voice.base_freq >= 1
                            ? static_cast<double>(voice.freq) / voice.base_freq
                            : 1.0;
    const auto end = static_cast<double>(length);
    const auto last = static_cast<int64_t>(length) - 1;
    const int64_t after_last = voice.looping ? 0 : last;  // the frame that follows the last one
    double position = voice.position;
    size_t f = 0;
    while (f < frames) {
        if (position >= end) {
            if (length == 0 || !voice.looping) {
                voice.playing = false;
                voice.position = position;
                return false;
            }
            position -= end;
            if (position >= end) position = 0;
        }
        for (; f < frames && position < end; ++f, position += step) {
            const auto i = static_cast<int64_t>(position);
            const double fraction = position - static_cast<double>(i);
            const int64_t j = i < last ? i + 1 : after_last;
            for (int c = 0; c < 2; ++c) {
                const double a = s[2 * i + c];
                const double b = s[2 * j + c];
                acc[2 * f + static_cast<size_t>(c)] +=
                    static_cast<int32_t>(((b - a) * fraction + a) * gain);
            }
        }
    }
    voice.position = position;
    return true;
}

// mix_voices with the lock held.
void mix_held(Mixer& mixer, int16_t* out, size_t n) noexcept {
    const int count = std::clamp(mixer.voice_count, 0, kVoiceCount);
    const double master = gain_of(mixer.master);
    float peak = mixer.limiter_peak;
    std::array<int32_t, 2 * kBlockFrames> acc;
    for (size_t done = 0; done < n / 2; done += kBlockFrames) {
        const size_t frames = std::min(kBlockFrames, n / 2 - done);
        std::fill(acc.begin(), acc.begin() + static_cast<ptrdiff_t>(2 * frames), 0);
        for (int v = 0; v < count; ++v) {
            Voice& voice = mixer.voices[static_cast<size_t>(v)];
            if (!voice.playing || !voice.sample) continue;
            mix_voice(voice, acc.data(), frames);
        }
        int16_t* o = out + 2 * done;
        for (size_t f = 0; f < frames; ++f) {
            double l = acc[2 * f], r = acc[2 * f + 1];
            if (master != 1.0) l *= master, r *= master;
            const auto loudest = static_cast<float>(std::max(std::fabs(l), std::fabs(r)));
            peak = std::max(loudest, peak * kRelease);
            if (peak > static_cast<float>(kLimiterCeiling)) {
                const double g = kLimiterCeiling / static_cast<double>(peak);
                l *= g, r *= g;
            }
            o[2 * f] = static_cast<int16_t>(std::clamp(l, -32768.0, 32767.0));
            o[2 * f + 1] = static_cast<int16_t>(std::clamp(r, -32768.0, 32767.0));
        }
    }
    mixer.limiter_peak = peak;
}

}  // namespace

void mix_voices(Mixer& mixer, int16_t* out, size_t n) noexcept {
    std::fill(out, out + n, int16_t{0});
    std::lock_guard<std::mutex> hold(mixer.lock);
    mix_held(mixer, out, n);
}

void mix_device(Mixer& mixer, int16_t* out, size_t n) noexcept {
    std::fill(out, out + n, int16_t{0});
    std::lock_guard<std::mutex> hold(mixer.lock);
    if (!mixer.paced_by_game) mix_held(mixer, out, n);
}

}  // namespace z8
