// End to end through SDL's disk audio driver: a known WAV played at full volume reaches the
// file that the driver writes, value for value.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "demo/wav_writer.h"
#include "res/archive.h"
#include "xvga/sound.h"

namespace z8 {
namespace {

TEST(SoundDisk, MixedOutputReachesTheDevice) {
    const auto out_path =
        std::filesystem::temp_directory_path() /
        ("z8-sound-disk-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out_path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);

    // Already in the output format, so the values pass unchanged: a ramp per channel.
    std::vector<int16_t> wav(2 * 3000);
    for (size_t f = 0; f < 3000; ++f) {
        wav[2 * f] = static_cast<int16_t>(f * 7 - 10000);
        wav[2 * f + 1] = static_cast<int16_t>(10000 - f * 5);
    }
    auto archive = std::make_shared<RcsArchive>();
    archive->data = demo::write_wav(wav, 22050, 2);
    archive->entries.push_back({"ramp.wav", 0, archive->data.size()});
    ASSERT_EQ(init_sound(40, archive), std::nullopt);
    const int h = play_sound("ramp.wav", 0, false, 0, true);
    ASSERT_GE(h, 0);
    for (int i = 0; i < 400 && is_sound_playing(h); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(is_sound_playing(h));
    shutdown_sound();

    std::ifstream in(out_path, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(out_path);
    ASSERT_EQ(raw.size() % 4096, 0u);  // whole buffers of 1024 stereo frames
    std::vector<int16_t> got(raw.size() / 2);
    std::memcpy(got.data(), raw.data(), got.size() * 2);
    auto at = std::search(got.begin(), got.end(), wav.begin(), wav.end());
    ASSERT_NE(at, got.end()) << "the ramp is not in the output";
    // Silence before and after it.
    EXPECT_TRUE(std::all_of(got.begin(), at, [](int16_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(at + static_cast<long>(wav.size()), got.end(),
                            [](int16_t v) { return v == 0; }));
}

}  // namespace
}  // namespace z8
