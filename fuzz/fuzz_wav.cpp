// Fuzzes WAV loading as the game does it: the input is a file of the sound archive, played with
// play_sound (SDL's WAV loader and the conversion to the output format), then mixed once.
#include <cstdlib>
#include <vector>

#include "res/archive.h"
#include "xvga/sound.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (z8::init_sound(8, nullptr)) std::abort();
    z8::pause_sound(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto archive = std::make_shared<z8::RcsArchive>();
    archive->data.assign(data, data + size);
    archive->entries.push_back({"fuzz.wav", 0, size});
    z8::reset_sound(8, archive);
    const int h = z8::play_sound("fuzz.wav", z8::kSoundLoop, true, -300, true);
    if (h >= 0) {
        z8::set_sound_buffer_freq(h, 44100);
        std::vector<int16_t> out(2 * z8::kOutputFrames);
        z8::mix_sound(out.data(), out.size());
    }
    return 0;
}
