// The direct race as a user starts it: z8avire --race on the demo disc, offscreen.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "demo/demo.h"
#include "race/replay.h"
#include "support/temp_dir.h"

namespace z8 {
namespace {

namespace fs = std::filesystem;

struct Result {
    int code = -1;
    std::string out, err, infio;
    long peak_mb = 0;  // the game's peak resident memory
};

// Runs `cmd` through the shell; its exit status and peak resident memory (with its children).
std::pair<int, long> run_measured(const std::string& cmd) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return {-1, 0};
    return {status, usage.ru_maxrss / 1024};
}

Result run_race(const test::TempDir& home, const std::string& args, const std::string& env) {
    const auto out = home / "stdout.txt", err = home / "stderr.txt";
    const std::string cmd =
        "cd '" + home.path().string() + "' && env -u J8_DATA -u J8_AUTOPILOT -u J8_CLOCK HOME='" +
        home.path().string() + "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + env +
        " '" Z8AVIRE_PATH "' --data '" + (home / "demo").string() + "' --save '" +
        (home / "save").string() + "' " + args + " >'" + out.string() + "' 2>'" + err.string() +
        "'";
    const auto [status, peak_mb] = run_measured(cmd);
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peak_mb = peak_mb;
    r.out = test::read_text(out);
    r.err = test::read_text(err);
    r.infio = test::read_text(home / "save" / "INFIO.INI");
    return r;
}

int ini_value(const std::string& text, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("\n" + key + "=(-?[0-9]+)"))) return -999;
    return std::stoi(m[1]);
}

class DirectRace : public testing::Test {
  protected:
    void SetUp() override { demo::write_demo_folder(home_ / "demo"); }
    test::TempDir home_;
};

// A whole stage on the stepped clock: the race runs as fast as it is drawn, its time limit
// and timers in simulated time.
TEST_F(DirectRace, AutopilotFinishesAndTheResultLineMatchesInfio) {
    const Result r = run_race(home_, "--race 1", "J8_CLOCK=stepped J8_AUTOPILOT=fast");
    ASSERT_EQ(r.code, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        r.out, m, std::regex("race: finished (\\d+), position (\\d+), time (\\d+) s\n")))
        << r.out;
    EXPECT_EQ(m[1], "1");
    EXPECT_EQ(std::stoi(m[1]), ini_value(r.infio, "RACE_KLAAR"));
    EXPECT_EQ(std::stoi(m[2]), ini_value(r.infio, "POSITIE"));
    EXPECT_EQ(std::stoi(m[3]), ini_value(r.infio, "TIJD"));
    EXPECT_GT(std::stoi(m[3]), 0);
    for (int k = 1; k <= 5; ++k) {
        const int pos = ini_value(r.infio, "RACER_" + std::to_string(k));
        EXPECT_GE(pos, 1);
        EXPECT_LE(pos, 6);
        EXPECT_GT(ini_value(r.infio, "TIJD_" + std::to_string(k)), 0);
    }
}

TEST_F(DirectRace, EscapeEndsEachOfThreeRacesUnfinished) {
    test::write_file(home_ / "script.txt",
                     "wait 9000\nkey escape\nwait 10000\nkey escape\nwait 10000\nkey escape\n");
    const Result r = run_race(home_, "--script '" + (home_ / "script.txt").string() + "' --race 2",
                              "J8_RACE_REPEAT=3");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "race: finished 0, position 6, time 0 s\n"
              "race: finished 0, position 6, time 0 s\n"
              "race: finished 0, position 6, time 0 s\n");
    EXPECT_EQ(ini_value(r.infio, "RACE_KLAAR"), 0);
    EXPECT_EQ(ini_value(r.infio, "EINDE_DOOR"), 0);
    EXPECT_EQ(ini_value(r.infio, "ETAPPE"), 1);
}

// BEDIEN.J8R in `save`: the device, two reserved words, the six keys (arrows, space, Enter).
void write_controls(const fs::path& save, int32_t device) {
    const int32_t controls[9] = {device, 0, 1, 37, 39, 38, 40, 32, 13};
    std::vector<uint8_t> bytes;
    for (int32_t v : controls)
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
    test::write_bytes(save / "BEDIEN.J8R", bytes);
}

// A virtual pad (Z8_VIRTUAL_JOYSTICK, moved by the script) drives the race in the joypad and
// the steering wheel methods, is pulled out and plugged in again; the race's recording
// (Z8_RACE_RECORD) shows what the race read from it, in that order.
TEST_F(DirectRace, AVirtualJoystickDrivesInBothMethodsAndMayBePulledOut) {
    for (int32_t device : {1, 2}) {
        SCOPED_TRACE(device == 1 ? "joypad" : "steering wheel");
        write_controls(home_ / "save", device);
        test::write_file(home_ / "script.txt",
                         "wait 9000\nstick 0 -32768\nwait 1500\nstick -32768 -32768\n"
                         "wait 1000\nunplug\nwait 700\nstick 32767 0\nwait 700\nkey escape\n");
        const auto recording = home_ / "race.txt";
        const Result r =
            run_race(home_, "--script '" + (home_ / "script.txt").string() + "' --race 1",
                     "Z8_VIRTUAL_JOYSTICK=1 Z8_RACE_RECORD='" + recording.string() + "'");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "race: finished 0, position 6, time 0 s\n");
        const std::string text = test::read_text(recording);
        const RecordingRead read =
            parse_recording({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        ASSERT_TRUE(read.recording) << read.error;
        const std::vector<TickInput>& ticks = read.recording->ticks;
        ASSERT_FALSE(ticks.empty());
        EXPECT_TRUE(ticks.back().keys.escape);

        // The wheel's position or the pad's keys: full left, straight, full right.
        auto left = [&](const DriveInput& d) {
            return device == 2 ? d.analog_wheel == 0 : d.left && !d.right;
        };
        auto straight = [&](const DriveInput& d) {
            return device == 2 ? d.analog_wheel == kSteerStraight : !d.left && !d.right;
        };
        auto right = [&](const DriveInput& d) {
            return device == 2 ? d.analog_wheel == 28 : d.right && !d.left;
        };
        using Check = std::function<bool(const DriveInput&)>;
        const Check phases[] = {
            [&](const DriveInput& d) { return d.accelerate && straight(d); },
            [&](const DriveInput& d) { return d.accelerate && left(d); },
            [&](const DriveInput& d) { return !d.accelerate && straight(d); },  // pulled out
            [&](const DriveInput& d) { return !d.accelerate && right(d); },     // back in
        };
        size_t at = 0;
        for (size_t k = 0; k < std::size(phases); ++k) {
            while (at < ticks.size() && !phases[k](ticks[at].drive)) ++at;
            EXPECT_LT(at, ticks.size()) << "phase " << k << " not found in\n" << text;
        }
    }
}

// A PCX of w x h pixels (RLE, one plane) with `data` as its pixel data and a grey palette.
std::vector<uint8_t> pcx_file(uint16_t w, uint16_t h, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> f(128, 0);
    auto put_u16 = [&](size_t at, int v) {
        f[at] = static_cast<uint8_t>(v);
        f[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8, f[65] = 1;
    put_u16(8, w - 1);  // xmax, ymax; xmin and ymin are 0
    put_u16(10, h - 1);
    put_u16(66, w);  // bytes per line
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(12);
    for (int i = 0; i < 768; ++i) f.push_back(static_cast<uint8_t>(i / 3));
    return f;
}

// Appends `pictures` to the race archive of the disc in `folder` and points every texture name
// (each .pcx but the dashboard's surscrn.pcx) at them in turn. Returns the names pointed.
int alias_textures(const fs::path& folder, const std::vector<std::vector<uint8_t>>& pictures) {
    std::vector<uint8_t> index = test::read_bytes(folder / "RCS.IND");
    std::vector<uint8_t> data = test::read_bytes(folder / "RCS.IMG");
    std::vector<uint32_t> offsets;
    for (const auto& p : pictures) {
        offsets.push_back(static_cast<uint32_t>(data.size()));
        data.insert(data.end(), p.begin(), p.end());
    }
    const size_t count = index[0] | size_t{index[1]} << 8;
    int pointed = 0;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* entry = &index[2 + 24 * i];
        const char* stored = reinterpret_cast<const char*>(entry);
        std::string name(stored, strnlen(stored, 15));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!name.ends_with(".pcx") || name == "surscrn.pcx") continue;
        const uint32_t at = offsets[static_cast<size_t>(pointed++) % offsets.size()];
        for (int k = 0; k < 4; ++k) entry[20 + k] = static_cast<uint8_t>(at >> (8 * k));
    }
    test::write_bytes(folder / "RCS.IND", index);
    test::write_bytes(folder / "RCS.IMG", data);
    return pointed;
}

// Texture names of the race archive pointed at pictures whose headers claim 4096 x 4096: an
// 897-byte one that has no data to fill it is refused at the first texture; one that can fill
// it, under every name, is decoded and uploaded once and the race runs; eight different ones
// pass the race's texture budget at the fifth. None of them costs the game gigabytes (before,
// each of the first two took some 5 GB).
TEST_F(DirectRace, TexturesThatClaimGigabytesAreRefusedOrLoadedOnce) {
    // The intact disc's race peaks near 270 MB (480 MB under the sanitizers), four textures of
    // 4096 x 4096 within the budget add some 300 MB; the discs took 5 GB before.
    constexpr long kPeakLimitMb = 1536;
    std::vector<uint8_t> runs;  // 266306 runs of 63: just enough for 4096 x 4096
    for (int k = 0; k < 266306; ++k) runs.insert(runs.end(), {0xFF, 7});
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> pictures;
        int code;
        const char* message;  // on stderr
    } cases[] = {
        {"897 bytes", {pcx_file(4096, 4096, {})}, 101, "cannot load texture back.pcx"},
        {"one that fills", {pcx_file(4096, 4096, runs)}, 0, ""},
        {"eight that fill", {}, 101, "textures exceed 256 MB ("},
    };
    for (uint8_t k = 0; k < 8; ++k) {
        runs[1] = k;  // each its own file
        cases[2].pictures.push_back(pcx_file(4096, 4096, runs));
    }
    test::write_file(home_ / "script.txt", "wait 9000\nkey escape\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        demo::write_demo_folder(home_ / "demo");
        ASSERT_EQ(alias_textures(home_ / "demo", c.pictures), 73);
        const Result r =
            run_race(home_, "--script '" + (home_ / "script.txt").string() + "' --race 1", "");
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.code == 0) {
            EXPECT_EQ(r.out, "race: finished 0, position 6, time 0 s\n");
        }
        EXPECT_LT(r.peak_mb, kPeakLimitMb);
    }
}
// A virtual game controller (Z8_VIRTUAL_JOYSTICK=controller, worked by the script) drives in
// the keyboard and the two joystick methods: the right trigger alone accelerates, the left
// trigger brakes, the D-pad steers, Start pauses and resumes; the recording shows each, and
// replays to the same result.
TEST_F(DirectRace, AVirtualGameControllerDrivesAndTheRecordingShowsIt) {
    for (int32_t device : {0, 1, 2}) {
        SCOPED_TRACE(device);
        write_controls(home_ / "save", device);
        test::write_file(home_ / "script.txt",
                         "wait 9000\npadaxis righttrigger 32767\nwait 1500\npadbutton dpleft 1\n"
                         "wait 500\npadbutton dpleft 0\npadaxis righttrigger 0\n"
                         "padaxis lefttrigger 32767\nwait 800\npadaxis lefttrigger 0\n"
                         "padbutton start 1\nwait 200\npadbutton start 0\nwait 1000\n"
                         "padbutton start 1\nwait 200\npadbutton start 0\nwait 300\nkey escape\n");
        const auto recording = home_ / "race.txt";
        Result r = run_race(home_,
                            "--script '" + (home_ / "script.txt").string() +
                                "' --race 1 --record '" + recording.string() + "'",
                            "Z8_VIRTUAL_JOYSTICK=controller");
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string text = test::read_text(recording);
        const RecordingRead read =
            parse_recording({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        ASSERT_TRUE(read.recording) << read.error;
        const std::vector<TickInput>& ticks = read.recording->ticks;
        ASSERT_FALSE(ticks.empty());
        EXPECT_TRUE(ticks.back().keys.escape);

        using Check = std::function<bool(const TickInput&)>;
        const auto straight = [&](const DriveInput& d) {
            return device == 2 ? d.analog_wheel == kSteerStraight : !d.left && !d.right;
        };
        const Check phases[] = {
            [&](const TickInput& t) { return t.drive.accelerate && straight(t.drive); },
            [&](const TickInput& t) { return t.drive.accelerate && t.drive.left; },
            [&](const TickInput& t) { return t.drive.brake && !t.drive.accelerate; },
            [&](const TickInput& t) { return t.keys.pause; },
            [&](const TickInput& t) { return !t.keys.pause; },
            [&](const TickInput& t) { return t.keys.pause; },
        };
        size_t at = 0;
        for (size_t k = 0; k < std::size(phases); ++k) {
            while (at < ticks.size() && !phases[k](ticks[at])) ++at;
            EXPECT_LT(at, ticks.size()) << "phase " << k << " not found in\n" << text;
        }
        // No tick before the trigger was pulled accelerates: the trigger alone did it.
        const auto first = std::find_if(ticks.begin(), ticks.end(),
                                        [](const TickInput& t) { return t.drive.accelerate; });
        EXPECT_TRUE(std::none_of(ticks.begin(), first,
                                 [](const TickInput& t) { return t.drive.brake || t.drive.left; }));

        r = run_race(home_, "--replay '" + recording.string() + "'", "");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("replay: same result"), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace z8

namespace z8 {
namespace {

// --record writes the race a player drove, --replay plays it back in the window and says it came
// out the same, without touching the saves; a recording edited by hand says where it departs.
TEST_F(DirectRace, ARecordedRaceReplaysAndAnEditedOneSaysWhereItDeparts) {
    test::write_file(home_ / "script.txt",
                     "wait 7000\nhold up 4000\nwait 1500\nhold left 400\nwait 1500\n"
                     "hold down 500\nwait 2000\nkey escape\n");
    const auto recording = home_ / "race.rec";
    Result r = run_race(home_,
                        "--script '" + (home_ / "script.txt").string() + "' --race 1 --record '" +
                            recording.string() + "'",
                        "J8_CLOCK=stepped");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string infio = r.infio;
    std::string text = test::read_text(recording);
    ASSERT_NE(text.find("\nhash "), std::string::npos) << text;
    ASSERT_NE(text.find(" la\n"), std::string::npos) << text;  // steering and throttle held

    r = run_race(home_, "--replay '" + recording.string() + "'", "J8_CLOCK=stepped");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "race: finished 0, position 6, time 0 s\nreplay: same result\n");
    EXPECT_EQ(r.infio, infio);  // nothing saved

    // The steering run made a brake run: the race departs in that run's second.
    const size_t run = text.find(" la\n");
    const size_t clock = text.rfind("clock ", run);
    ASSERT_NE(clock, std::string::npos);
    const int second = std::stoi(text.substr(clock + 6));
    text.replace(run, 4, " b\n");
    test::write_file(recording, text);
    r = run_race(home_, "--replay '" + recording.string() + "'", "J8_CLOCK=stepped");
    EXPECT_EQ(r.code, 1) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("replay: differs from second (\\d+)\n$")))
        << r.out;
    EXPECT_GE(std::stoi(m[1]), second);
    EXPECT_LE(std::stoi(m[1]), second + 1);

    // A file that is not a recording is refused with its line.
    test::write_file(recording, "hello\n");
    r = run_race(home_, "--replay '" + recording.string() + "'", "");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("line 1: not a race recording"), std::string::npos) << r.err;
}

// A golden race, recorded without a window, replays in the window (drawn, on the stepped clock)
// to the same result: drawing changes nothing in the race, and the finish is judged by the world
// at the end, not after the result drew its made-up times.
TEST_F(DirectRace, AGoldenRaceReplaysInTheWindowToTheSameResult) {
    const std::string data = std::string(Z8_SOURCE_DIR) + "/tests/race/data/";
    const Result r =
        run_race(home_, "--replay '" + data + "driven_stage1.rec'", "J8_CLOCK=stepped");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, test::read_text(data + "driven_stage1.result") + "replay: same result\n");
}

}  // namespace
}  // namespace z8
