// The mixing callback with all 64 voices playing (looping, resampled, attenuated), and with the
// voices of a race: its cost as a share of the 1024-frame buffer's playing time at 22050 Hz
// (46.4 ms).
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

std::shared_ptr<const z8::Sample> tone(size_t frames, double step) {
    auto s = std::make_shared<z8::Sample>();
    s->values.resize(2 * frames);
    for (size_t i = 0; i < s->values.size(); ++i)
        s->values[i] = static_cast<int16_t>(8000 * std::sin(step * static_cast<double>(i / 2)));
    return s;
}

// A race at full revs: 60 voices, the two engine loops resampled (motor1 at 28660 + 6000 Hz,
// motor at 5500 Hz, both recorded at 11025 Hz), six cars' loops, the music and three
// announcements; the other 48 voices hold finished sounds, as the race leaves them.
void BM_MixRaceVoices(benchmark::State& state) {
    z8::Mixer mixer;
    mixer.voice_count = 60;
    struct VoiceSetup {
        size_t frames;
        int32_t base_freq, freq, volume;
        bool looping, playing;
    };
    std::vector<VoiceSetup> setups = {{22050, 11025, 34660, -515, true, true},
                                      {22050, 11025, 5500, -5300, true, true}};
    for (int c = 0; c < 6; ++c) setups.push_back({22050, 11025, 0, -500 - 7 * 60 * c, true, true});
    setups.push_back({22050 * 8, 11025, 0, -600, true, true});  // music
    for (int a = 0; a < 3; ++a) setups.push_back({22050 * 2, 22050, 0, -100, false, true});
    while (setups.size() < 60) setups.push_back({5000, 22050, 0, -1000, false, false});
    for (size_t v = 0; v < setups.size(); ++v) {
        const VoiceSetup& p = setups[v];
        z8::Voice& voice = mixer.voices[v];
        voice.sample = tone(p.frames, 0.02 + 0.003 * static_cast<double>(v));
        voice.base_freq = p.base_freq;
        voice.freq = p.freq;
        voice.volume = p.volume;
        voice.looping = p.looping;
        voice.playing = p.playing;
    }
    std::vector<int16_t> out(2 * z8::kOutputFrames);
    for (auto _ : state) {
        z8::mix_voices(mixer, out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        // Announcements end; start them again so that every buffer mixes the same voices.
        for (size_t v = 9; v < 12; ++v)
            if (!mixer.voices[v].playing)
                mixer.voices[v].playing = true, mixer.voices[v].position = 0;
    }
    const double buffer_seconds = double(z8::kOutputFrames) / z8::kOutputRate;
    state.counters["share_of_buffer_%"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * buffer_seconds / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixRaceVoices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
