// A direct race on the demo disc heard through SDL's disk audio driver: the music and the engine
// reach the output, the engine rises in pitch as the autopilot accelerates, and with the sound
// switched off the output is silent.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo_disc.h"
#include "menu/j8types.h"
#include "menu/slot.h"
#include "support/temp_dir.h"
#include "xvga/sound.h"

namespace z8 {
namespace {

constexpr int kRate = 22050;
constexpr size_t kWindow = kRate / 4;  // frames in a quarter of a second

struct Heard {
    int code = -1;
    std::string err, infio;
    std::vector<float> mono;  // the mixed output, both channels averaged
    int peak = 0;             // the largest value of either channel, in size
};

class RaceAudio : public testing::Test {
  protected:
    // Races stage 1 with the autopilot and the options' sound mode `geluid`; Escape after
    // `escape_ms` (the countdown ends some seven seconds in), and again every second after it:
    // Escape counts only while racing, and a slow build may still be counting down.
    Heard race(int16_t geluid, int escape_ms,
               const std::filesystem::path& data = test::demo_disc()) {
        std::string script = "wait " + std::to_string(escape_ms) + "\nkey escape\n";
        for (int k = 0; k < 120; ++k) script += "wait 1000\nkey escape\n";
        return run(geluid, script, "--race 1", data);
    }

    // The game on `data` with the options' sound mode `geluid`, the script and further
    // arguments.
    Heard run(int16_t geluid, const std::string& script, const std::string& args,
              const std::filesystem::path& data = test::demo_disc()) {
        const test::TempDir home;
        OptionsRecord options = kDefaultOptions;
        options.sound = geluid;
        std::filesystem::create_directories(home / "save");
        const std::vector<uint8_t> bytes = to_bytes(options);
        test::write_file(home / "save" / std::string(kOptionsFile),
                         std::string(bytes.begin(), bytes.end()));
        test::write_file(home / "script.txt", script);
        const auto audio = home / "audio.raw", err = home / "stderr.txt";
        const std::string cmd =
            "cd '" + home.path().string() + "' && env -u J8_DATA HOME='" + home.path().string() +
            "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" +
            audio.string() + "' J8_AUTOPILOT=fast '" Z8AVIRE_PATH "' --data '" + data.string() +
            "' --save '" + (home / "save").string() + "' --script '" +
            (home / "script.txt").string() + "' " + args + " >/dev/null 2>'" + err.string() + "'";
        const int status = std::system(cmd.c_str());
        Heard h;
        h.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        h.err = test::read_text(err);
        h.infio = test::read_text(home / "save" / "INFIO.INI");
        const std::string raw = test::read_text(audio);
        std::vector<int16_t> values(raw.size() / 2);
        std::memcpy(values.data(), raw.data(), values.size() * 2);
        for (size_t i = 0; i + 1 < values.size(); i += 2)
            h.mono.push_back((static_cast<float>(values[i]) + values[i + 1]) / 2);
        for (const int16_t v : values) h.peak = std::max(h.peak, std::abs(int{v}));
        return h;
    }
};

// Loudness of each quarter second.
std::vector<double> window_rms(const std::vector<float>& s) {
    std::vector<double> out;
    for (size_t at = 0; at + kWindow <= s.size(); at += kWindow) {
        double sum = 0;
        for (size_t i = at; i < at + kWindow; ++i) sum += double(s[i]) * s[i];
        out.push_back(std::sqrt(sum / kWindow));
    }
    return out;
}

// The strongest period between 40 and 500 Hz of a quarter second, by autocorrelation, in Hz.
double pitch_at(const std::vector<float>& s, size_t window) {
    const size_t at = window * kWindow;
    double best = -1;
    size_t best_lag = 0;
    for (size_t lag = kRate / 500; lag <= kRate / 40; ++lag) {
        double sum = 0, norm = 0;
        for (size_t i = at; i + lag < at + kWindow; ++i) {
            sum += double(s[i]) * s[i + lag];
            norm += double(s[i + lag]) * s[i + lag];
        }
        const double r = norm > 0 ? sum / std::sqrt(norm) : 0;
        if (r > best) best = r, best_lag = lag;
    }
    return best_lag ? double(kRate) / best_lag : 0;
}

// The loudness of every quarter second, for failure messages.
std::string trace(const std::vector<double>& rms) {
    std::string t;
    for (double r : rms) t += std::to_string(static_cast<int>(r)) + " ";
    return t;
}

constexpr double kHeard = 500;  // RMS of a quarter second that is not silence

TEST_F(RaceAudio, MusicOnlyPlaysWithoutAPauseFromTheStartToTheEscape) {
    const Heard h = race(3, 16000);
    ASSERT_EQ(h.code, 0) << h.err;
    const std::vector<double> rms = window_rms(h.mono);
    const auto first = std::find_if(rms.begin(), rms.end(), [](double r) { return r > kHeard; });
    ASSERT_NE(first, rms.end()) << "nothing heard";
    // The music starts before the race and loops on: at least twelve seconds of it (the last
    // quarter second may be cut by the Escape).
    EXPECT_GE(rms.end() - first, 48) << trace(rms);
    EXPECT_TRUE(std::all_of(first, rms.end() - 1, [](double r) { return r > kHeard; }))
        << trace(rms);
}

TEST_F(RaceAudio, EngineStartsAfterTheCountdownAndRisesWithTheRevs) {
    // The engine alone on an open road: racers that race off at once and next to no traffic,
    // so no knock cuts the revs short and no other engine drowns it.
    const test::TempDir open_road;
    demo::write_demo_folder(open_road.path());
    test::write_file(open_road / "J8.INI",
                     "[TWEAK]\r\nRACERRANGE=2\r\nRACERHIGHSPEED=20\r\nRACERLOWSPEED=20\r\n"
                     "POLICE0=1\r\nCIVIL0=1\r\n[RACE]\r\nPOLICESPEED=17\r\nRACERSPEED=20\r\n"
                     "[BONUS]\r\nTIME=5\r\n[TRACK]\r\nSTART1=10\r\nSTART2=15\r\nSTART3=20\r\n");
    const Heard h = race(1, 16000, open_road.path());
    ASSERT_EQ(h.code, 0) << h.err;
    const std::vector<double> rms = window_rms(h.mono);
    std::vector<double> pitch;
    std::string shown = trace(rms) + "\n";
    for (size_t w = 0; w < rms.size(); ++w) {
        pitch.push_back(rms[w] > kHeard ? pitch_at(h.mono, w) : 0);
        shown += std::to_string(static_cast<int>(pitch.back())) + " ";
    }
    // "set.wav" (440 Hz) three times a second apart, then the engine: the demo's motor1.wav
    // fires at 90 Hz, played at 17025 to 34660 Hz for 11025 Hz, so 139 to 283 Hz. The other
    // cars' loops stay at their recorded 25 to 70 Hz.
    std::vector<size_t> beeps, engine;
    for (size_t w = 0; w < pitch.size(); ++w) {
        if (pitch[w] > 430 && pitch[w] < 450) beeps.push_back(w);
        if (pitch[w] > 130 && pitch[w] < 300) engine.push_back(w);
    }
    ASSERT_GE(beeps.size(), 3u) << shown;
    ASSERT_GE(engine.size(), 8u) << shown;  // two seconds of it at least
    // Not before the race clock runs: that is two seconds (8 windows) after the third beep, and
    // "go" comes at 4. The windows cut the samples anywhere, and a loaded machine's audio thread
    // falls a little behind the game's clock, so the engine may show up to two windows early.
    EXPECT_GE(engine.front(), beeps[2] + 6) << shown;
    const auto [low, high] = std::minmax_element(
        engine.begin(), engine.end(), [&](size_t a, size_t b) { return pitch[a] < pitch[b]; });
    EXPECT_GE(pitch[*high], 1.12 * pitch[*low]) << shown;
    // Somewhere it climbs through three quarter seconds in a row: revving within a gear.
    bool climbs = false;
    for (size_t w = 0; w + 2 < pitch.size(); ++w)
        climbs |= pitch[w] > 130 && pitch[w + 2] < 300 && pitch[w] < pitch[w + 1] &&
                  pitch[w + 1] < pitch[w + 2] && pitch[w + 2] >= 1.05 * pitch[w];
    EXPECT_TRUE(climbs) << shown;
}

// Loudness of the sounding part (quarter seconds above silence) in dB of full scale, and the
// share of values at full scale.
struct Level {
    double db = -100;
    double clipped = 0;
};
Level level(const std::vector<float>& s) {
    double sum = 0;
    size_t n = 0, clipped = 0;
    const std::vector<double> rms = window_rms(s);
    for (size_t w = 0; w < rms.size(); ++w) {
        if (rms[w] <= kHeard) continue;
        for (size_t i = w * kWindow; i < (w + 1) * kWindow; ++i) {
            sum += double(s[i]) * s[i];
            clipped += std::fabs(s[i]) >= 32767;
            ++n;
        }
    }
    if (n == 0) return {};
    return {20 * std::log10(std::sqrt(sum / n) / 32768), double(clipped) / n};
}

// Music, engines and the autopilot's knocks into the traffic: no value reaches full scale, and
// the race is about as loud as the intro and the menus before it.
TEST_F(RaceAudio, RaceSitsAtTheMenusLoudnessAndNeverClips) {
    const Heard menus = run(0, "wait 20000\nquit\n", "");
    ASSERT_EQ(menus.code, 0) << menus.err;
    const Heard r = race(0, 40000);
    ASSERT_EQ(r.code, 0) << r.err;
    const Level m = level(menus.mono), l = level(r.mono);
    EXPECT_EQ(l.clipped, 0) << l.db;
    EXPECT_LE(r.peak, kLimiterCeiling);
    EXPECT_NEAR(l.db, m.db, 3.0) << "race " << l.db << " dB, menus " << m.db << " dB";
}

TEST_F(RaceAudio, SoundOffIsSilent) {
    const Heard h = race(2, 14000);
    ASSERT_EQ(h.code, 0) << h.err;
    EXPECT_NE(h.infio.find("GELUID=2"), std::string::npos) << h.infio;
    EXPECT_GT(h.mono.size(), size_t{kRate} * 8);
    EXPECT_TRUE(std::all_of(h.mono.begin(), h.mono.end(), [](float v) { return v == 0; }));
}

}  // namespace
}  // namespace z8
