// The demo disc's sounds and movies against our readers: every sample name the menus and the race
// ask for loads through the sound layer, WAV files pass through unchanged, movies play whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "demo/bitmap_font.h"
#include "demo/demo.h"
#include "demo/wav_writer.h"
#include "res/archive.h"
#include "res/smacker.h"
#include "xvga/sound.h"

namespace z8 {
namespace {

using namespace demo;

constexpr const char* kMenuSounds[] = {
    "click1.wav", "click2.wav", "click3.wav", "algintro.wav", "speed.wav",  "energy.wav",
    "jammin.wav", "moody.wav",  "disco.wav",  "speed2.wav",   "rock.wav",   "MNS_00.wav",
    "MNS_01.wav", "MNS_02.wav", "MNS_03.wav", "MNS_04.wav",   "MNS_05.wav", "MNS_06.wav",
    "MM_00.wav",  "MM_01.wav",  "MM_02.wav",  "MM_03.wav",    "MM_04.wav",  "MM_05.wav",
    "MM_06.wav",  "MM_07.wav",  "MC_00.wav",  "MC_01.wav",    "MC_02.wav",  "MC_03.wav",
    "MC_04.wav",  "MC_05.wav",  "MC_06.wav",  "MC_07.wav",    "MC_08.wav",  "MC_09.wav",
    "MC_10.wav",  "MO_00.wav",  "MO_01.wav",  "MO_02.wav",    "MO_03.wav",  "MO_04.wav"};

constexpr const char* kRaceSounds[] = {
    "speed.wav", "energy.wav", "jammin.wav",  "moody.wav",   "disco.wav",   "rock.wav",
    "motor.wav", "motor1.wav", "gearup.wav",  "geardwn.wav", "bump.wav",    "bump2.wav",
    "bump3.wav", "motor2.wav", "truck01.wav", "truck02.wav", "truck06.wav", "sirene.wav",
    "set.wav",   "go.wav",     "sp_b1.wav",   "sp_b2.wav",   "sp_b3.wav",   "sp_p5.wav",
    "sp_p7.wav", "sp_p8.wav",  "sp_p9.wav",   "sp_r3.wav",   "finish.wav"};

std::shared_ptr<const RcsArchive> archive_of(const std::vector<NamedFile>& files) {
    auto a = std::make_shared<RcsArchive>();
    for (const auto& f : files) {
        a->entries.push_back({f.name, a->data.size(), f.data.size()});
        a->data.insert(a->data.end(), f.data.begin(), f.data.end());
    }
    return a;
}

class DemoSounds : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(init_sound(40, nullptr), std::nullopt); }
    void TearDown() override { shutdown_sound(); }
};

TEST_F(DemoSounds, EveryNameLoadsFromItsArchive) {
    DemoDisc disc;
    add_sounds(disc);
    struct Set {
        const std::vector<NamedFile>& files;
        std::span<const char* const> names;
    };
    for (const Set& s : {Set{disc.menu_files, kMenuSounds}, Set{disc.race_files, kRaceSounds}}) {
        reset_sound(40, archive_of(s.files));
        for (const char* name : s.names) {
            const int h = play_sound(name, 0, false, 0, false);
            ASSERT_GE(h, 0) << name;
            const auto v = sound_voice(h);
            EXPECT_GT(v->sample->frames(), 500u) << name;  // something to hear
            EXPECT_TRUE(v->base_freq == 11025 || v->base_freq == 22050) << name;
        }
    }
}

TEST_F(DemoSounds, WavFilesPassThroughTheLoader) {
    struct Case {
        int channels, bits;
    };
    std::vector<int16_t> source;
    for (int i = 0; i < 2000; ++i) source.push_back(static_cast<int16_t>(i * 37 - 30000));
    for (const Case c : {Case{2, 16}, {1, 16}, {1, 8}, {2, 8}}) {
        reset_sound(40,
                    archive_of({{"t.wav", write_wav(source, kOutputRate, c.channels, c.bits)}}));
        const int h = play_sound("t.wav", 0, false, 0, false);
        ASSERT_GE(h, 0);
        const auto& got = sound_voice(h)->sample->values;
        ASSERT_EQ(got.size(), source.size() / c.channels * 2);
        for (size_t f = 0; f < got.size() / 2; ++f) {
            for (int ch = 0; ch < 2; ++ch) {
                const auto v =
                    static_cast<uint16_t>(source[f * c.channels + (c.channels == 2 ? ch : 0)]);
                const auto want = static_cast<int16_t>(c.bits == 16 ? v : v & 0xFF00);
                // SDL converts other formats through floating point: off by one at most.
                const int tolerance = c.channels == 2 && c.bits == 16 ? 0 : 1;
                ASSERT_NEAR(got[2 * f + ch], want, tolerance)
                    << c.channels << "x" << c.bits << " frame " << f;
            }
        }
    }
}

// The samples of a mono WAV file of the demo disc as values -1..1.
std::vector<double> wav_values(const std::vector<uint8_t>& f) {
    const int bits = f[34];
    std::vector<double> out;
    for (size_t at = 12; at + 8 <= f.size();) {
        const size_t size = f[at + 4] | f[at + 5] << 8 | f[at + 6] << 16 | size_t{f[at + 7]} << 24;
        if (std::equal(f.begin() + at, f.begin() + at + 4, "data")) {
            for (size_t i = at + 8; i + bits / 8 <= at + 8 + size; i += bits / 8)
                out.push_back(bits == 8 ? (f[i] - 128) / 128.0
                                        : static_cast<int16_t>(f[i] | f[i + 1] << 8) / 32768.0);
            break;
        }
        at += 8 + size;
    }
    return out;
}

TEST(DemoLoops, RunOnWithoutAClick) {
    DemoDisc disc;
    add_sounds(disc);
    size_t checked = 0;
    for (const auto& file : disc.race_files) {
        const std::string name = file.name;
        // The looping ones: engines, trucks, the siren and the stage music.
        if (name.starts_with("sp_") || name.starts_with("bump") || name.starts_with("gear") ||
            name == "set.wav" || name == "go.wav" || name == "finish.wav")
            continue;
        const std::vector<double> v = wav_values(file.data);
        ASSERT_GT(v.size(), 1000u) << name;
        // The step from the last value to the first is no bigger than the steps within the
        // sound (their 99th percentile): the wrap is heard as nothing but the sound going on.
        std::vector<double> steps;
        for (size_t i = 1; i < v.size(); ++i) steps.push_back(std::fabs(v[i] - v[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        const double usual = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::fabs(v.front() - v.back()), usual) << name;
        ++checked;
    }
    EXPECT_EQ(checked, 13u);  // six engines and trucks, the siren, the six stage tunes
}

TEST(DemoMovies, PlayWholeWithSound) {
    DemoDisc disc;
    add_movies(disc);
    ASSERT_EQ(disc.root.size(), 3u);
    for (const auto& file : disc.root) {
        SCOPED_TRACE(file.name);
        auto m = open_smacker(file.data);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->width, 320);
        EXPECT_EQ(m->height, 200);
        const auto audio = decode_audio(*m);
        ASSERT_TRUE(audio);
        EXPECT_NEAR(audio->samples.size() / audio->channels / double(audio->rate),
                    m->frame_count * m->ms_per_frame / 1000, 0.1);
        std::vector<std::vector<uint8_t>> frames;
        while (decode_next_frame(*m)) frames.push_back(m->frame);
        EXPECT_EQ(static_cast<int>(frames.size()), m->frame_count);
        EXPECT_NE(frames[frames.size() / 3], frames.back());  // it moves
        // The title colour is on the last picture, and the palette is not black.
        EXPECT_NE(std::count(frames.back().begin(), frames.back().end(), 200), 0);
        EXPECT_NE(std::count(m->palette.begin(), m->palette.end(), 0), 768);
    }
}

// The winner's movie plays after the last stage at any place, so its words must hold for every
// finisher: the line under the title is exactly the one that says the six stages were driven.
TEST(DemoMovies, WinMovieSaysWhatHoldsForEveryFinisher) {
    DemoDisc disc;
    add_movies(disc);
    auto file = std::find_if(disc.root.begin(), disc.root.end(),
                             [](const auto& f) { return f.name == "J8WIN.SMK"; });
    ASSERT_NE(file, disc.root.end());
    auto m = open_smacker(file->data);
    ASSERT_TRUE(m);
    std::vector<uint8_t> last;
    while (decode_next_frame(*m)) last = m->frame;
    ASSERT_EQ(last.size(), 320u * 200u);
    demo::Canvas expected(320, 200, 0);
    demo::draw_label_centred(expected, 160, 75, "ALLE ZES ETAPPES GEREDEN", 2, 202, 201);
    constexpr uint8_t kLineColour = 202;
    int wrong = 0;
    for (size_t i = 320 * 56; i < 320 * 200; ++i)
        wrong += (last[i] == kLineColour) != (expected.pixels[i] == kLineColour);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace z8
