// The game itself under xvfb-run with the disk audio driver: the demo disc's intro plays with its
// sound, shows the frames that ffmpeg decodes from the same file, and Escape skips it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "demo/demo.h"
#include "res/archive.h"
#include "res/smacker.h"
#include "support/peer_tool.h"
#include "support/sanitizer_report.h"
#include "support/temp_dir.h"

namespace z8 {
namespace {

std::vector<uint8_t> bytes_of(const std::filesystem::path& p) {
    const std::string s = test::read_text(p);
    return {s.begin(), s.end()};
}

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

TEST(MovieInGame, IntroPlaysWithSoundAndEscapeSkipsIt) {
    Z8_NEED_PROGRAM("xvfb-run");
    Z8_NEED_PROGRAM("ffmpeg");
    test::TempDir dir;
    demo::write_demo_folder(dir / "disc");
    // A screenshot mid-intro, Escape, a screenshot of what follows (no intro frame any more),
    // then Escape and a quit end the game whatever it shows.
    test::write_file(dir / "script.txt",
                     "wait 1200\nshot " + (dir / "mid.png").string() + "\nkey escape\nwait 400\n" +
                         "shot " + (dir / "after.png").string() + "\nkey escape\nwait 300\nquit\n");
    const std::string command =
        "cd " + dir.path().string() +
        " && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=audio.raw " +
        "timeout 60 xvfb-run -a " + Z8_GAME_BINARY +
        " --data disc --save save --script script.txt > log.txt 2>&1";
    const bool ran = run(command);
    const std::string log = test::read_text(dir / "log.txt");
    EXPECT_NO_SANITIZER_REPORT(log);
    ASSERT_TRUE(ran) << log;

    // The intro as ffmpeg sees it: 320x200 indices per frame, followed by 1024 palette bytes.
    const auto intro = *read_file(dir / "disc", "j8intro.smk");
    auto movie = open_smacker(intro);
    ASSERT_TRUE(movie);
    const std::string raw = (dir / "intro.raw").string();
    ASSERT_TRUE(run("ffmpeg -v error -y -i " + (dir / "disc" / "J8INTRO.SMK").string() +
                    " -map 0:v -f rawvideo -pix_fmt pal8 " + raw));
    const auto ff = bytes_of(raw);
    const size_t frame_bytes = 320 * 200 + 1024;
    ASSERT_EQ(ff.size(), frame_bytes * movie->frame_count);

    // The screenshot's indices, through ffmpeg too (a colour-mapped PNG stays pal8).
    auto shot_indices = [&](const char* png) {
        const std::string out = (dir / (std::string(png) + ".raw")).string();
        EXPECT_TRUE(run("ffmpeg -v error -y -i " + (dir / png).string() +
                        " -f rawvideo -pix_fmt pal8 " + out));
        auto b = bytes_of(out);
        b.resize(640 * 480);
        return b;
    };
    // Which frame of the ffmpeg decode, stretched as the player does, the screenshot shows.
    auto matching_frame = [&](const std::vector<uint8_t>& shot) {
        for (int f = 0; f < movie->frame_count; ++f) {
            const uint8_t* src = ff.data() + f * frame_bytes;
            bool same = true;
            for (int y = 0; y < 480 && same; ++y)
                for (int x = 0; x < 640 && same; ++x)
                    same = shot[y * 640 + x] == src[(y * 200 / 480) * 320 + x * 320 / 640];
            if (same) return f;
        }
        return -1;
    };
    const int mid = matching_frame(shot_indices("mid.png"));
    EXPECT_GE(mid, 5) << "the mid-intro screenshot is no frame of the intro";
    // After Escape the intro is gone: the screen shows no intro frame any more.
    EXPECT_EQ(matching_frame(shot_indices("after.png")), -1);

    // The movie's sound (22050 Hz stereo, played unconverted at volume 0) reached the device.
    const auto audio = decode_audio(*movie);
    ASSERT_TRUE(audio);
    const auto out = bytes_of(dir / "audio.raw");
    std::vector<int16_t> played(out.size() / 2);
    std::memcpy(played.data(), out.data(), played.size() * 2);
    const auto piece = std::span(audio->samples).subspan(0, 4000);
    EXPECT_NE(std::search(played.begin(), played.end(), piece.begin(), piece.end()), played.end());
}

}  // namespace
}  // namespace z8
