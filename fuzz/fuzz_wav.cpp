// Fuzzes the sound path as the game takes it: the input is a file of the sound archive, played
// with play_sound (SDL's WAV loader, then our conversion to the output format) and mixed at a
// changed rate. SDL's loader is not instrumented, so the seeds (valid WAVs) carry the fuzzer past
// it; the same bytes also go to the conversion directly as 16-bit PCM through play_pcm, with the
// channel count and rate taken from the input's last bytes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "res/archive.h"
#include "xvga/sound.h"

namespace {

constexpr int kVoices = 8;

void check(bool ok) {
    if (!ok) std::abort();
}

void check_voice(int handle) {
    if (handle < 0) return;
    auto voice = z8::sound_voice(handle);
    check(voice && voice->sample);
    check(voice->sample->values.size() % 2 == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (z8::init_sound(kVoices, nullptr)) std::abort();
    z8::pause_sound(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto archive = std::make_shared<z8::RcsArchive>();
    archive->data.assign(data, data + size);
    archive->entries.push_back({"fuzz.wav", 0, size});
    z8::reset_sound(kVoices, archive);
    uint32_t tail = 0;
    if (size >= 4) std::memcpy(&tail, data + size - 4, 4);

    const int wav = z8::play_sound("fuzz.wav", z8::kSoundLoop, true, -300, true);
    check_voice(wav);
    // Played again from the cache: the same voice, as it is not playing after a stop.
    if (wav >= 0) {
        z8::set_sound_buffer_freq(wav, static_cast<int32_t>(tail % 200000) - 1000);
        z8::stop_sound(wav);
        check(z8::play_sound("fuzz.wav", 0, false, 0, true) == wav);
    }

    std::vector<int16_t> pcm(size / 2);
    if (!pcm.empty()) std::memcpy(pcm.data(), data, pcm.size() * 2);
    const int channels = 1 + static_cast<int>(tail & 1);
    const auto rate = static_cast<int32_t>((tail >> 1) % 400000);
    const int raw = z8::play_pcm(pcm, channels, rate, -static_cast<int32_t>(tail % 10001));
    check_voice(raw);

    std::vector<int16_t> out(2 * z8::kOutputFrames);
    z8::mix_sound(out.data(), out.size());
    z8::mix_sound(out.data(), out.size());
    return 0;
}
