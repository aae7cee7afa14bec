// The mixer driven directly on buffers, and the voice operations of the sound system with SDL's
// dummy driver (the device paused, so that only the test mixes).
#include "xvga/sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "demo/wav_writer.h"
#include "platform/clock.h"
#include "res/archive.h"

namespace z8 {
namespace {

// Interleaves two channels into one sample, left first. The loop runs over the left channel, so
// the right one must be at least as long.
std::shared_ptr<const Sample> stereo(std::vector<int16_t> left, std::vector<int16_t> right) {
    auto s = std::make_shared<Sample>();
    for (size_t i = 0; i < left.size(); ++i) {
        s->values.push_back(left[i]);
        s->values.push_back(right[i]);
    }
    return s;
}

// One voice and what it should produce. The right channel is not listed, as the test derives it by
// negating the left.
struct MixCase {
    const char* what;
    std::vector<int16_t> left;
    bool looping;
    // A voice moves freq / base_freq sample frames per output frame: 11025 / 22050 is a step of
    // 0.5. If either is 0 the step is 1. The volume is in hundredths of a decibel, with 0 as full
    // level, so -2000 is -20 dB, a factor of 0.1.
    int32_t freq, base_freq, volume;
    std::vector<int16_t> expected;  // left channel of 8 output frames
    bool playing_after;
};

// At a step of 0.5 the eighth output frame lies at position 3.5. A looping voice blends 300 with
// the first value 0 and gives 150; a voice that does not loop has no next frame and holds 300.
// That voice still counts as playing afterwards, because the end is noticed when a further frame
// is wanted. Scaling truncates: 999 x 0.1 is 99.9 and becomes 99, and -999 becomes -99.
const MixCase kMixCases[] = {
    {"looping wrap interpolates last to first",
     {0, 100, 200, 300},
     true,
     11025,
     22050,
     0,
     {0, 50, 100, 150, 200, 250, 300, 150},
     true},
    {"non-looping end holds the last frame, then stops",
     {0, 100, 200, 300},
     false,
     11025,
     22050,
     0,
     {0, 50, 100, 150, 200, 250, 300, 300},
     true},
    {"non-looping stops at its end",
     {0, 100, 200, 300},
     false,
     0,
     22050,
     0,
     {0, 100, 200, 300, 0, 0, 0, 0},
     false},
    {"twice the base frequency skips every other frame",
     {0, 1, 2, 3, 4, 5, 6, 7},
     true,
     44100,
     22050,
     0,
     {0, 2, 4, 6, 0, 2, 4, 6},
     true},
    {"frequency 0 plays at recorded speed",
     {10, 20, 30, 40},
     true,
     0,
     22050,
     0,
     {10, 20, 30, 40, 10, 20, 30, 40},
     true},
    {"base frequency 0 plays at recorded speed",
     {10, 20, 30, 40},
     true,
     44100,
     0,
     0,
     {10, 20, 30, 40, 10, 20, 30, 40},
     true},
    {"-2000 is a tenth, rounded towards zero",
     {1000, -1000, 999, -999},
     true,
     0,
     22050,
     -2000,
     {100, -100, 99, -99, 100, -100, 99, -99},
     true},
    {"-10000 is silent but still ends",
     {1000, 2000},
     false,
     0,
     22050,
     -10000,
     {0, 0, 0, 0, 0, 0, 0, 0},
     false},
    {"an empty looping sample stops", {}, true, 0, 22050, 0, {0, 0, 0, 0, 0, 0, 0, 0}, false},
};

TEST(Mixer, VoiceCases) {
    for (const MixCase& c : kMixCases) {
        SCOPED_TRACE(c.what);
        Mixer m;
        m.voice_count = 1;
        std::vector<int16_t> right(c.left.size());
        // Opposite signs in the two channels make a swapped or doubled channel show up.
        for (size_t i = 0; i < right.size(); ++i) right[i] = static_cast<int16_t>(-c.left[i]);
        Voice& v = m.voices[0];
        v.sample = stereo(c.left, right);
        v.looping = c.looping;
        v.freq = c.freq;
        v.base_freq = c.base_freq;
        v.volume = c.volume;
        v.playing = true;
        // The buffer starts out filled with 1234, so a value that the mixer fails to write cannot
        // pass for silence. The size is given in values, not frames: 17 values are 8 stereo frames
        // and one over.
        std::vector<int16_t> out(17, 1234);  // an odd value count: the last value is only zeroed
        mix_voices(m, out.data(), out.size());
        for (size_t f = 0; f < 8; ++f) {
            EXPECT_EQ(out[2 * f], c.expected[f]) << f;
            EXPECT_EQ(out[2 * f + 1], static_cast<int16_t>(-c.expected[f])) << f;
        }
        EXPECT_EQ(out[16], 0);
        EXPECT_EQ(m.voices[0].playing, c.playing_after);
        EXPECT_TRUE(m.voices[0].sample);  // a finished voice keeps its sample
    }
}

TEST(Mixer, LoudSumsAreLimitedAndOnlyCountedVoicesPlay) {
    Mixer m;
    m.voice_count = 3;
    // A fourth voice is set up and playing although voice_count is 3; the mixer must go by the
    // count and not by the playing flag.
    for (int v = 0; v < 4; ++v) {
        m.voices[v].sample = stereo({30000, -30000}, {-30000, 30000});
        m.voices[v].looping = true;
        m.voices[v].playing = true;
    }
    m.voices[3].sample = stereo({-30000, -30000}, {30000, 30000});  // beyond voice_count
    // Three voices at 30000: turned down to the ceiling, never wrapped or clipped.
    std::vector<int16_t> out(4);
    // The left channel sums to 3 x 30000 = 90000 and then to -90000, far outside 16 bits, so both
    // frames come out at exactly the ceiling with their signs kept.
    mix_voices(m, out.data(), out.size());
    EXPECT_EQ(out, (std::vector<int16_t>{kLimiterCeiling, -kLimiterCeiling, -kLimiterCeiling,
                                         kLimiterCeiling}));

    // One voice at half: still held down just after the loud sum, back to unity a second later.
    m.voice_count = 1;
    m.voices[0].volume = -602;  // about a half (-6.02 dB)
    mix_voices(m, out.data(), out.size());
    // Unlimited, the voice would give about 15000. The gain left by the sum of 90000 is at most
    // 32767 / 90000, about 0.36, and it recovers slowly, so the value is still below half of that.
    EXPECT_LT(out[0], 15000 / 2);
    std::vector<int16_t> second(2 * kOutputRate);
    mix_voices(m, second.data(), second.size());
    // The buffer holds one second of stereo, and this is the left value of its last frame. The
    // sign depends on which of the two sample frames falls there, so the magnitude is compared.
    EXPECT_NEAR(std::abs(second[second.size() - 2]), 15000, 2);
    EXPECT_EQ(second[second.size() - 1], -second[second.size() - 2]);

    // The master gain turns the whole mix down.
    m.master = -602;
    mix_voices(m, out.data(), out.size());
    // Voice volume and master gain multiply: 30000 x 0.5 x 0.5 = 7500.
    EXPECT_NEAR(std::abs(out[0]), 7500, 2);
}

// ---- The sound system ----------------------------------------------------------------------

std::vector<int16_t> tone(size_t frames, int channels, int16_t level) {
    std::vector<int16_t> v(frames * channels);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<int16_t>((i / channels) % 2 ? level : -level);
    return v;
}

std::shared_ptr<const RcsArchive> make_archive(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    auto a = std::make_shared<RcsArchive>();
    for (const auto& [name, data] : files) {
        // The entry takes the current size of the data as its offset, so it must be added before
        // the bytes are appended.
        a->entries.push_back({name, a->data.size(), data.size()});
        a->data.insert(a->data.end(), data.begin(), data.end());
    }
    return a;
}

// Starts the sound system with 40 voices on an archive built in memory and holds the output, so
// that voices move when a test mixes and not with real time. The shutdown after each test lets the
// next one start afresh, and SoundWithoutSystem needs it as well.
class SoundSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        // Four seconds at 22050 Hz, long enough that a voice does not run out while a test looks
        // at it.
        const auto long_tone = tone(22050 * 4, 2, 1000);
        files.push_back({"click1.wav", demo::write_wav(long_tone, 22050, 2)});
        files.push_back({"MOTOR.WAV", demo::write_wav(long_tone, 22050, 2)});
        files.push_back({"low8.wav", demo::write_wav(tone(11025, 1, 8192), 11025, 1, 8)});
        files.push_back({"broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3}});
        auto huge = demo::write_wav(tone(1000, 2, 1000), 22050, 2);
        // In a WAV file with the plain 44-byte header, bytes 40 to 43 hold the size of the data
        // chunk. With four equal bytes the byte order does not matter.
        huge[40] = huge[41] = huge[42] = huge[43] = 0x7F;  // the data chunk claims 2 GB
        files.push_back({"huge.wav", huge});
        files.push_back({"slow.wav", demo::write_wav(tone(1000, 1, 1000), 500, 1)});
        // Seventy distinct names are enough to fill the 60 voices used in one test and to pass the
        // limit of 64 cached samples in another.
        for (int i = 0; i < 70; ++i)
            files.push_back(
                {"s" + std::to_string(i) + ".wav", demo::write_wav(tone(64, 1, 500), 22050, 1)});
        archive_ = make_archive(files);
        ASSERT_EQ(init_sound(40, archive_), std::nullopt);
        pause_sound(true);
    }
    void TearDown() override { shutdown_sound(); }
    std::shared_ptr<const RcsArchive> archive_;
};

TEST_F(SoundSystemTest, SameNameUsesAnotherVoiceWhilePlayingAndReusesTheFirstLater) {
    const int a = play_sound("click1.wav", 0, false, 0, true);
    const int b = play_sound("CLICK1.WAV", 0, false, 0, true);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    // The two voices share one sample, and the lookup ignores case, so the second name adds
    // nothing to the cache.
    EXPECT_EQ(sound_voice(a)->sample, sound_voice(b)->sample);
    EXPECT_EQ(sound_cache_size(), 1u);
    stop_sound(a);
    stop_sound(b);
    // Both voices are idle and hold this sample; the lower number wins. The reuse raises its
    // priority to 2, and since it is playing again, the next request for the name gets the other
    // voice.
    EXPECT_EQ(play_sound("click1.wav", 0, false, 0, true), a);
    EXPECT_EQ(sound_voice(a)->priority, 2);
    EXPECT_EQ(play_sound("click1.wav", kSoundPin, true, -300, false), b);
    EXPECT_EQ(sound_voice(b)->priority, kPinnedPriority);
    EXPECT_EQ(sound_voice(b)->volume, -300);
    EXPECT_FALSE(is_sound_playing(b));
}

TEST_F(SoundSystemTest, AllVoicesPlayingRefusesANewSoundAndChangesNoVoice) {
    reset_sound(60, archive_);
    EXPECT_EQ(sound_voice_count(), 60);
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(play_sound("s" + std::to_string(i) + ".wav", kSoundLoop, false, 0, true), i);
    EXPECT_EQ(play_sound("click1.wav", 0, false, 0, true), -1);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(sound_voice(i)->name, "s" + std::to_string(i) + ".wav");
        EXPECT_TRUE(sound_voice(i)->playing);
    }
    // The 60 looping sounds plus click1.wav, whose sample was loaded before the search for a voice
    // failed.
    EXPECT_EQ(sound_cache_size(), 61u);
    EXPECT_FALSE(sound_voice(60));  // beyond the voice count
}

TEST_F(SoundSystemTest, VoiceChoiceAndTheCacheLimit) {
    // Free voices first, in order; then the idle voice of lowest priority, lowest number on a tie.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(play_sound("s" + std::to_string(i) + ".wav", 0, false, 0, true), i);
    EXPECT_EQ(play_sound("s40.wav", 0, false, 0, true), -1);  // every voice plays
    EXPECT_EQ(sound_cache_size(), 41u);                       // but the sample was loaded
    EXPECT_EQ(sound_voice(0)->name, "s0.wav");
    stop_sound(7);
    stop_sound(3);
    // Voice 3 is asked for its own sound again without being started, so it stays idle with a
    // higher priority than voice 7. The next new sound therefore takes 7 despite its higher
    // number, and 3 goes to the one after.
    play_sound("s3.wav", 0, false, 0, false);  // voice 3 now has priority 2
    EXPECT_EQ(play_sound("s41.wav", 0, false, 0, true), 7);
    EXPECT_EQ(play_sound("s42.wav", 0, false, 0, true), 3);
    stop_all_sounds();
    for (int i = 43; i < 64; ++i)
        EXPECT_GE(play_sound("s" + std::to_string(i) + ".wav", 0, false, 0, false), 0);
    // s0 to s42 made 43 samples and s43 to s63 add 21, which gives 64. The next new name is
    // refused without a message.
    EXPECT_EQ(sound_cache_size(), 64u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(play_sound("s64.wav", 0, false, 0, true), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_GE(play_sound("S0.WAV", 0, false, 0, true), 0);  // cached ones still play
    // The reset drops the cache and the voices' samples together, so no voice goes on holding a
    // sample from the old archive.
    reset_sound(40, nullptr);
    EXPECT_EQ(sound_cache_size(), 0u);
    EXPECT_FALSE(sound_voice(0)->sample);
}

TEST_F(SoundSystemTest, FailuresAreReportedOnce) {
    struct Case {
        const char* name;
        const char* message_start;
    };
    // The text after "broken.wav: " is left open, so the check covers the start of the message and
    // that it is a single line.
    const Case cases[] = {{"nothing.wav", "sound: nothing.wav not found\n"},
                          {"broken.wav", "sound: broken.wav: "}};
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(play_sound(c.name, 0, false, 0, true), -1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind(c.message_start, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST_F(SoundSystemTest, DamagedSizesAndOddRates) {
    // A chunk size beyond the file loads what is there instead of asking for gigabytes.
    const int h = play_sound("huge.wav", 0, false, 0, false);
    ASSERT_GE(h, 0);
    // The header claims far more, but the file holds 1000 frames, and those are what gets loaded.
    EXPECT_EQ(sound_voice(h)->sample->frames(), 1000u);
    // A rate the resampler cannot take is not played.
    EXPECT_EQ(play_sound("slow.wav", 0, false, 0, false), -1);
    // 999 and 384001 lie just outside the accepted rates. The 1000 Hz call below shows that the
    // lower limit itself is allowed.
    EXPECT_EQ(play_pcm(std::vector<int16_t>(100), 1, 999, 0), -1);
    EXPECT_EQ(play_pcm(std::vector<int16_t>(100), 1, 384001, 0), -1);
    EXPECT_GE(play_pcm(std::vector<int16_t>(100), 1, 1000, 0), 0);
}

// A small low-rate file must not turn into gigabytes of output: ten minutes is the most.
TEST_F(SoundSystemTest, SoundsLongerThanTenMinutesAreRefused) {
    // 8-bit mono at 1000 Hz: 600 s are 600000 bytes, converted 600 x 22050 frames.
    const auto ten = tone(600 * 1000, 1, 8192);
    auto longer = ten;
    // At 1000 Hz, 1000 more one-byte frames are one second more than ten minutes.
    longer.resize(longer.size() + 1000);
    reset_sound(40, make_archive({{"ten.wav", demo::write_wav(ten, 1000, 1, 8)},
                                  {"longer.wav", demo::write_wav(longer, 1000, 1, 8)}}));
    testing::internal::CaptureStderr();
    EXPECT_EQ(play_sound("longer.wav", 0, false, 0, false), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "sound: longer.wav too long\n");
    // A refused sample does not take up a place in the cache.
    EXPECT_EQ(sound_cache_size(), 0u);

    const int h = play_sound("ten.wav", 0, false, 0, false);
    ASSERT_GE(h, 0);
    // 600 x 22050 = 13230000 frames, exactly the limit, which is still accepted.
    EXPECT_EQ(sound_voice(h)->sample->frames(), kMaxSampleFrames);

    // Movie sound goes through the same conversion.
    testing::internal::CaptureStderr();
    // One frame over the limit. PCM handed in directly has no file name, so the message calls it
    // "<pcm>".
    EXPECT_EQ(play_pcm(std::vector<int16_t>(600 * 22050 + 1), 1, 22050, 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "sound: <pcm> too long\n");
}

TEST_F(SoundSystemTest, VolumeAndFrequencyLimits) {
    const int h = play_sound("click1.wav", kSoundLoop, false, 0, true);
    struct VolumeCase {
        int32_t given, stored;
    };
    // Volumes are clamped to the range from -10000 to 0 without a message.
    for (const VolumeCase c : {VolumeCase{300, 0}, {-20000, -10000}, {-9999, -9999}, {-1, -1}}) {
        set_sound_volume(h, c.given);
        EXPECT_EQ(get_sound_volume(h), c.stored) << c.given;
    }
    struct FreqCase {
        int32_t given, stored;
        bool message;
    };
    // Frequencies are clamped to 100 to 100000 Hz. The message gives the frequency asked for, not
    // the one stored.
    for (const FreqCase c : {FreqCase{100, 100, false},
                             {99, 100, true},
                             {100000, 100000, false},
                             {100001, 100000, true}}) {
        testing::internal::CaptureStderr();
        set_sound_buffer_freq(h, c.given);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(sound_voice(h)->freq, c.stored) << c.given;
        EXPECT_EQ(err, c.message
                           ? "set_sound_buffer_freq: attempt at setting buffer " +
                                 std::to_string(h) + " to " + std::to_string(c.given) + " Hz\n"
                           : "");
    }
    // Voice h is still playing its loop, so the new sound gets the next free voice.
    EXPECT_EQ(play_sound_vol("MOTOR.wav", 500, 0), h + 1);
    EXPECT_EQ(sound_voice(h + 1)->volume, 0);
    EXPECT_TRUE(is_sound_playing(h + 1));
}

TEST_F(SoundSystemTest, ConversionAndMixingThroughTheSystem) {
    // 8-bit mono at 11025 Hz becomes stereo 16-bit at 22050 Hz, twice as many frames.
    const int h = play_sound("low8.wav", 0, false, 0, true);
    ASSERT_GE(h, 0);
    // This is a copy, so it keeps the state from before the mixing; whether the voice still plays
    // has to be asked of the system again below.
    const auto v = *sound_voice(h);
    EXPECT_EQ(v.base_freq, 11025);
    EXPECT_EQ(v.sample->frames(), 22050u);
    // One second of stereo plus 64 values, that is 32 frames past the end of the sample. The mixer
    // needs those to find the end and stop the voice.
    std::vector<int16_t> out(2 * 22050 + 64);
    mix_sound(out.data(), out.size());
    int loud = 0;
    for (size_t f = 0; f < 22050; ++f) {
        EXPECT_EQ(out[2 * f], out[2 * f + 1]);
        // Resampling reshapes the square wave, so exact values cannot be expected. Counting the
        // frames above 2000 shows that real signal came through and not near silence.
        loud += std::abs(out[2 * f]) > 2000;
    }
    EXPECT_GT(loud, 5000);
    EXPECT_FALSE(is_sound_playing(h));
    EXPECT_EQ(out.back(), 0);
    // A voice that has ended keeps its sample, so it can be started again by its handle, this time
    // looping.
    restart_sound(h, true);
    EXPECT_TRUE(is_sound_playing(h));
    EXPECT_TRUE(sound_voice(h)->looping);

    const std::vector<int16_t> pcm = {100, -100, 200, -200, 300, -300};
    const int p = play_pcm(pcm, 2, 22050, -2000);
    ASSERT_GE(p, 0);
    const auto pv = *sound_voice(p);
    EXPECT_EQ(pv.name, "<pcm>");
    EXPECT_EQ(pv.priority, kPinnedPriority);
    EXPECT_EQ(pv.base_freq, 22050);
    EXPECT_EQ(pv.volume, -2000);
    EXPECT_EQ(pv.sample->values, pcm);  // same format: passed through unchanged
}

TEST_F(SoundSystemTest, MenuHelpers) {
    struct Case {
        const char* what;
        MenuSoundOptions options;
        int handle_before;
        bool music;
        int handle_after;  // -2: a new voice
        int32_t volume;
    };
    // The first two rows start with a handle of 5 and play nothing: without a device it becomes
    // -1, with the sound off it is left alone. In the other two, music uses the third option and
    // speech the fourth. Level 3 gives -600, and level 0 gives -2100, which is faint but not the
    // silent -10000.
    const Case cases[] = {
        {"no device clears the handle", {1, 0, 3, 4}, 5, true, -1, 0},
        {"sound off leaves the handle", {0, 2, 3, 4}, 5, true, 5, 0},
        {"music at the music level", {0, 0, 3, 4}, -1, true, -2, -600},
        {"speech at the effects level", {0, 1, 3, 0}, -1, false, -2, -2100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The helpers take the handle by reference and put the new voice in it, so a fresh
        // variable is needed for each row.
        int handle = c.handle_before;
        if (c.music)
            play_music(c.options, handle, "MOTOR.WAV");
        else
            play_speech(c.options, handle, "click1.wav");
        if (c.handle_after != -2) {
            EXPECT_EQ(handle, c.handle_after);
            continue;
        }
        ASSERT_GE(handle, 0);
        EXPECT_TRUE(is_sound_playing(handle));
        EXPECT_EQ(sound_voice(handle)->looping, c.music);
        EXPECT_EQ(get_sound_volume(handle), c.volume);
    }
    int music = -1;
    play_music({0, 0, 4, 4}, music, "MOTOR.WAV");
    const int first = music;
    play_music({0, 0, 4, 4}, music, "MOTOR.WAV");  // the old one is stopped and its voice reused
    EXPECT_EQ(music, first);
    // With the sound off, apply_volume stops the voice and clears the caller's handle. The call
    // below, with the sound on again, still returns false because the handle is -1.
    EXPECT_FALSE(apply_volume({0, 2, 4, 4}, music, -100));
    EXPECT_EQ(music, -1);
    EXPECT_FALSE(is_sound_playing(first));
    EXPECT_FALSE(apply_volume({0, 0, 4, 4}, music, -100));
}

// Under a stepped clock a voice plays for as long in game time as it lasts, whatever the device
// does in real time; the sound calls that watch it do not move the clock; a held output holds the
// voices; with the system's clock back the device moves them again.
TEST_F(SoundSystemTest, VoicesFollowASteppedClockAndTheDeviceOtherwise) {
    pause_sound(false);
    auto position = [](int h) { return sound_voice(h)->position; };
    {
        SteppedClock clock(1);
        ScopedClock in_use(clock);
        const int h = play_sound("click1.wav", 0, false, 0, true);  // 4 s
        ASSERT_GE(h, 0);
        // peek_ms reads the clock without stepping it, so the comparison below can show that the
        // sound calls did not step it either.
        const uint32_t t0 = clock.peek_ms();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // device buffers in between
        EXPECT_EQ(position(h), 0.0);
        EXPECT_TRUE(is_sound_playing(h));
        EXPECT_EQ(clock.peek_ms(), t0);
        clock.advance(1000);
        // 1000 ms x 22.05 frames per millisecond = 22050 frames.
        EXPECT_EQ(position(h), 22050.0);
        clock.advance(1);  // 22.05 frames a millisecond: the fraction is carried, not lost
        EXPECT_EQ(position(h), 22072.0);
        clock.advance(19);
        // 1020 ms x 22.05 = 22491. Dropping the fraction at each step would give 22072 + 418 =
        // 22490.
        EXPECT_EQ(position(h), 22491.0);

        pause_sound(true);
        clock.advance(5000);
        // The 5000 ms that pass while the output is held are not made up for later: after the
        // release, 2000 ms add just 44100 frames.
        EXPECT_EQ(position(h), 22491.0);
        EXPECT_TRUE(is_sound_playing(h));
        pause_sound(false);
        clock.advance(2000);
        EXPECT_EQ(position(h), 22491.0 + 44100);
        EXPECT_TRUE(is_sound_playing(h));
        clock.advance(1000);
        // 22491 + 44100 + 22050 = 88641 frames, past the 88200 that four seconds hold.
        EXPECT_FALSE(is_sound_playing(h));

        // A clock set back (a test starting over) starts counting anew.
        restart_sound(h, false);
        // The new clock stands earlier than the time last seen. That must not count as time
        // passed, so the position stays at 0, and 10 ms later it is 220 (220.5 without the
        // fraction).
        clock = SteppedClock(1);
        EXPECT_EQ(position(h), 0.0);
        clock.advance(10);
        EXPECT_EQ(position(h), 220.0);
    }
    const int h = play_sound("MOTOR.WAV", 0, false, 0, true);
    ASSERT_GE(h, 0);
    // Waits up to two seconds for the device to move the voice and leaves as soon as it has. How
    // far it got depends on real time, so the test asks just for some progress.
    for (int i = 0; i < 200 && position(h) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(position(h), 0.0);
}

// Uses no fixture, so the sound system has not been started when these calls are made.
TEST(SoundWithoutSystem, EverythingIsANoOp) {
    int handle = 3;
    EXPECT_EQ(play_sound("click1.wav", 0, true, 0, true), -1);
    EXPECT_EQ(play_pcm(std::vector<int16_t>(10), 1, 22050, 0), -1);
    EXPECT_FALSE(is_sound_playing(0));
    EXPECT_EQ(sound_voice_count(), 0);
    testing::internal::CaptureStderr();
    // 5 Hz is below the limit and would be reported by a running system.
    set_sound_buffer_freq(0, 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(apply_volume({0, 0, 4, 4}, handle, 0));
    // There is no voice behind the handle, so it is cleared and not left at 3.
    EXPECT_EQ(handle, -1);
    std::vector<int16_t> out(8, 7);
    // The buffer was filled with 7, so the zeros show that silence is written even when there is
    // nothing to mix.
    mix_sound(out.data(), out.size());
    EXPECT_EQ(out, std::vector<int16_t>(8, 0));
}

}  // namespace
}  // namespace z8
