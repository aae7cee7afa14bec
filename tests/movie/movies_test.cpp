// The movie player in an offscreen window, driven by test scripts: which input skips, the result
// codes, the black screen and the silent voice afterwards.
#include "movie/movies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "demo/smk_patterns.h"
#include "demo/smk_writer.h"
#include "gfx/screen.h"
#include "platform/sys.h"
#include "support/temp_dir.h"
#include "xvga/sound.h"

namespace z8 {
namespace {

class MoviePlayer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(platform_init("movie test", 1, "", false), std::nullopt);
        ASSERT_EQ(init_sound(40, nullptr), std::nullopt);
    }
    static void TearDownTestSuite() {
        shutdown_sound();
        platform_shutdown();
    }

    // A movie of `frames` frames at `ms` a frame with a sound track, stored as J8INTRO.SMK.
    void write_movie(int frames, int32_t ms) {
        demo::SmkAudio audio;
        audio.samples = demo::pattern_sound(2, 22050, 1);
        test::write_bytes(
            dir_ / "J8INTRO.SMK",
            demo::write_smk({64, 40, ms, false}, demo::pattern_frames(4, 64, 40, frames), &audio));
    }
    void script(const std::string& text) {
        test::write_file(dir_ / "script.txt", text);
        load_script((dir_ / "script.txt").string());
    }
    // Plays j8intro.smk; the result and the time it took in ms.
    std::pair<int, long> play() {
        const auto start = std::chrono::steady_clock::now();
        const int result = play_movie(dir_.path(), "j8intro.smk");
        return {result, static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - start)
                                              .count())};
    }
    void expect_black_and_silent() {
        const auto shot = snapshot();
        EXPECT_TRUE(std::all_of(shot->pixels.begin(), shot->pixels.end(),
                                [](uint8_t p) { return p == 0; }));
        for (int v = 0; v < sound_voice_count(); ++v) EXPECT_FALSE(is_sound_playing(v)) << v;
        EXPECT_EQ(sound_voice(0)->name, "<pcm>");
    }

    test::TempDir dir_;
};

TEST_F(MoviePlayer, RunsToItsEndWhenOtherKeysArePressed) {
    write_movie(10, 30);
    script("key a\nkey up\nkey f1\nkey backspace\n");
    const auto [result, ms] = play();
    EXPECT_EQ(result, kMovieEnded);
    EXPECT_GE(ms, 300);  // frames are shown against their deadlines
    expect_black_and_silent();
}

TEST_F(MoviePlayer, SkipInput) {
    struct Case {
        const char* script;
    };
    // The quit case comes last: the quit flag stays set.
    const Case cases[] = {{"wait 100\nkey escape\n"},
                          {"key enter\n"},
                          {"key space\n"},
                          {"click 320 240\n"},
                          {"quit\n"}};
    write_movie(100, 100);  // ten seconds
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        script(c.script);
        const auto [result, ms] = play();
        EXPECT_EQ(result, kMovieSkipped);
        EXPECT_LT(ms, 8000);
        expect_black_and_silent();
    }
}

TEST_F(MoviePlayer, UnusableFiles) {
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"other.smk", {1, 2, 3}, "movie: j8intro.smk not found\n"},
        {"j8intro.smk", {'S', 'M', 'K', '4', 0, 0}, "movie: j8intro.smk is not a Smacker file\n"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        test::write_bytes(dir / c.file, c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(play_movie(dir.path(), "j8intro.smk"), kMovieUnusable);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
}

}  // namespace
}  // namespace z8
