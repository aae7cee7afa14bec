// The race view end to end on the demo disc: the program under X (xvfb-run), and in this process
// with a stepped clock to show that the flight follows the game clock alone.
#include "race/race_view.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "demo/demo.h"
#include "platform/clock.h"
#include "platform/sys.h"
#include "support/temp_dir.h"

namespace z8::test {
namespace {

namespace fs = std::filesystem;

struct Result {
    int code = -1;
    std::string out, err;
};

// The demo disc is written once and shared by the tests, so a test that damages files works on a
// copy. home_ is new for each test, as gtest builds a fresh fixture object every time.
class RaceView : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        disc_ = new TempDir;
        demo::write_demo_folder(disc_->path() / "demo");
    }
    static void TearDownTestSuite() {
        delete disc_;
        disc_ = nullptr;
    }
    static fs::path demo() { return disc_->path() / "demo"; }

    // The chunk count of a road file: its slice count less one.
    static int32_t chunks_of(const std::string& road) {
        // The first four bytes hold the slice count, lowest byte first: 2c 01 00 00 is 300 slices,
        // so 299 chunks.
        const auto bytes = read_bytes(demo() / road);
        return static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24) - 1;
    }

    // Runs the program through the shell and collects its exit code and output. It starts inside
    // home_, so script.txt and a shot's relative name resolve there, and HOME and XDG_DATA_HOME
    // point there too. Paths are in single quotes; args is not, so it can carry several words. An
    // empty script adds no --script, and empty data means the shared demo disc.
    Result run(const std::string& args, const std::string& script = "", const fs::path& data = {}) {
        if (!script.empty()) write_file(home_ / "script.txt", script);
        const fs::path out = home_ / "out.txt", err = home_ / "err.txt";
        const std::string cmd =
            "cd '" + home_.path().string() + "' && env HOME='" + home_.path().string() +
            "' XDG_DATA_HOME='" + (home_ / "data").string() +
            "' SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy '" Z8AVIRE_PATH "' --data '" +
            (data.empty() ? demo() : data).string() + "' " + args +
            (script.empty() ? "" : " --script script.txt") + " >'" + out.string() + "' 2>'" +
            err.string() + "'";
        const int status = std::system(cmd.c_str());
        Result r;
        // std::system returns a wait status. The exit code can be read from it only after a normal
        // exit; -1 marks the other cases.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = read_text(out);
        r.err = read_text(err);
        return r;
    }

    static TempDir* disc_;
    TempDir home_;
};
TempDir* RaceView::disc_ = nullptr;

// The shot is asked for 1.5 seconds into the script. Escape ends the view, and with it the wait in
// run().
constexpr const char* kShotThenEscape = "wait 1500\nglshot shot.png\nwait 300\nkey escape\n";

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
// Decodes to packed 8-bit RGB whatever the file's own format. On failure the picture is 0 by 0,
// which the caller's size check catches before a pixel is read.
Picture read_png(const fs::path& file) {
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return p;
    image.format = PNG_FORMAT_RGB;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return {};
    p.width = image.width;
    p.height = image.height;
    return p;
}

TEST_F(RaceView, FliesAlongTheRoadUntilEscape) {
    const Result r = run("--race-view 1", kShotThenEscape);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "race view: etappe1.trk, " + std::to_string(chunks_of("etappe1.trk")) + " chunks\n");
    const Picture shot = read_png(home_ / "shot.png");
    ASSERT_EQ(shot.width, 640u);
    ASSERT_EQ(shot.height, 480u);
    // This copy goes to the build tree, and the checks below name it when they fail.
    const fs::path keep = fs::path(Z8_BINARY_DIR) / "test-output/race_view_1.png";
    fs::create_directories(keep.parent_path());
    fs::copy_file(home_ / "shot.png", keep, fs::copy_options::overwrite_existing);

    // Sky above, grey road below, green verges and scenery of many colours.
    int sky = 0, road = 0, green = 0;
    std::map<uint32_t, int> colours;
    for (uint32_t y = 0; y < shot.height; ++y) {
        for (uint32_t x = 0; x < shot.width; ++x) {
            const uint8_t* p = &shot.rgb[(y * shot.width + x) * 3];
            const int r8 = p[0], g8 = p[1], b8 = p[2];
            ++colours[static_cast<uint32_t>(r8 << 16 | g8 << 8 | b8)];
            // Sky is counted in the top quarter, road in the bottom one and green anywhere. A
            // pixel of 90, 180, 240 near the top counts as sky, one of 90, 95, 100 near the bottom
            // as road.
            if (y < 120 && b8 > 150 && b8 > r8 + 30) ++sky;
            if (y > 360 && std::abs(r8 - g8) < 16 && std::abs(g8 - b8) < 16 && r8 > 30 && r8 < 160)
                ++road;
            if (g8 > r8 + 40 && g8 > b8 + 40) ++green;
        }
    }
    // The counts to beat are 15360 for sky (a fifth of 120 rows), 25600 for road (a third of them)
    // and 3072 for green (a hundredth of the picture).
    EXPECT_GT(sky, 640 * 120 / 5) << keep;
    EXPECT_GT(road, 640 * 120 / 3) << keep;
    EXPECT_GT(green, 640 * 480 / 100) << keep;
    EXPECT_GT(colours.size(), 40u) << keep;  // palette pictures, nearest filtering
}

TEST_F(RaceView, StageFourFliesTheThirdRoad) {
    const Result r = run("--race-view 4", "wait 500\nkey escape\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "race view: etappe3.trk, " + std::to_string(chunks_of("etappe3.trk")) + " chunks\n");
}

TEST_F(RaceView, NoStageSevenAndNoViewWithoutAWindow) {
    Result r = run("--race-view 7");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // With --screenshot there is no OpenGL for the view, so it is refused before it prints its
    // chunk line.
    r = run("--race-view 1 --screenshot menu.png");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("race view: no OpenGL\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(RaceView, DamagedRoadAndMissingSceneryFile) {
    const fs::path copy = home_ / "disc";
    fs::copy(demo(), copy);
    auto road = read_bytes(copy / "etappe2.trk");
    // The slice count at the front is untouched and the tail is three bytes short. The reader has
    // to notice this before the chunk line is printed, since stdout must stay empty.
    road.resize(road.size() - 3);
    write_bytes(copy / "etappe2.trk", road);
    Result r = run("--race-view 2", "wait 3000\nkey escape\n", copy);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("error reading weg data etappe2.trk\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");

    // Stage 1 uses another road, so the damaged one plays no part. A missing scenery file ends
    // with code 101, not with the 1 of a damaged road.
    fs::remove(copy / "ETAPPE1.OMP");
    r = run("--race-view 1", "wait 3000\nkey escape\n", copy);
    EXPECT_EQ(r.code, 101);
    EXPECT_NE(r.err.find("could not open ETAPPE1.OMP"), std::string::npos) << r.err;
}

// In this process: with the game clock stopped, pictures taken a third of a second of real time
// apart are the same (the camera has not moved); with a clock that runs, they differ. The stopped
// script cannot wait (its waits are on the same clock): it waits for each picture to be written.
TEST_F(RaceView, FlightFollowsTheGameClock) {
    ASSERT_EQ(platform_init("Z8 Avire race view test", 1, "", false), std::nullopt);
    std::map<std::string, std::vector<uint8_t>> shots;
    bool pause_after_a = false;
    // Receives each finished picture, keeps its pixels by name and then writes an empty marker
    // file. The marker must come last, because the stopped script's waitfile waits for it: by then
    // the pixels of a are stored and 300 ms of real time have passed.
    set_glshot_writer([&](const std::string& path, std::span<const uint8_t> rgb, int, int) {
        shots[path].assign(rgb.begin(), rgb.end());
        if (path == "a" && pause_after_a)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        write_file(home_ / ("written_" + path), "");
    });
    GameContext ctx;
    ctx.data_dir = demo();
    const std::string a = (home_ / "written_a").string(), b = (home_ / "written_b").string();
    write_file(home_ / "stopped.txt",
               "glshot a\nwaitfile " + a + "\nglshot b\nwaitfile " + b + "\nkey escape\n");
    write_file(home_ / "s.txt", "wait 200\nglshot a\nwait 600\nglshot b\nwait 100\nkey escape\n");

    SteppedClock stopped(0);
    {
        ScopedClock use(stopped);
        pause_after_a = true;
        load_script((home_ / "stopped.txt").string());
        testing::internal::CaptureStdout();
        EXPECT_EQ(race_view(ctx, 0), 0);
        testing::internal::GetCapturedStdout();
        pause_after_a = false;
    }
    // Checked before the comparison, since indexing the map with a missing name would add an empty
    // picture, and two empty ones are equal.
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots["a"], shots["b"]);

    SteppedClock running(40);  // 40 ms a read: a chunk every 6 or 7 frames
    // Pictures left from the first run would otherwise satisfy the count of two below.
    shots.clear();
    {
        ScopedClock use(running);
        load_script((home_ / "s.txt").string());
        testing::internal::CaptureStdout();
        EXPECT_EQ(race_view(ctx, 0), 0);
        testing::internal::GetCapturedStdout();
    }
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots["a"], shots["b"]);
    platform_shutdown();
}

}  // namespace
}  // namespace z8::test
