// The mixing callback with all 64 voices playing (looping, resampled, attenuated): its cost
// as a share of the 1024-frame buffer's playing time at 22050 Hz (46.4 ms).
#include <benchmark/benchmark.h>

#include <cmath>

#include "xvga/sound.h"

namespace {

void BM_Mix64Voices(benchmark::State& state) {
    z8::Mixer mixer;
    mixer.voice_count = z8::kVoiceCount;
    for (int v = 0; v < z8::kVoiceCount; ++v) {
        auto s = std::make_shared<z8::Sample>();
        s->values.resize(2 * (20000 + 97 * v));
        for (size_t i = 0; i < s->values.size(); ++i)
            s->values[i] = static_cast<int16_t>(8000 * std::sin(0.01 * (v + 1) * i));
        z8::Voice& voice = mixer.voices[v];
        voice.sample = s;
        voice.base_freq = 22050;
        voice.freq = 11025 + 431 * v;
        voice.volume = -37 * v;
        voice.looping = true;
        voice.playing = true;
    }
    std::vector<int16_t> out(2 * z8::kOutputFrames);
    for (auto _ : state) {
        z8::mix_voices(mixer, out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    const double buffer_seconds = double(z8::kOutputFrames) / z8::kOutputRate;
    state.counters["share_of_buffer_%"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * buffer_seconds / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix64Voices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
