// The race's sounds as the sound layer sees them: which samples were asked for, and the voices'
// frequency, volume and state, with SDL's dummy driver paused so that nothing ends by itself.
#include "race/sndfx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>

#include "demo/wav_writer.h"
#include "demo_disc.h"
#include "platform/clock.h"
#include "race/mod.h"
#include "race/player.h"
#include "race_fixtures.h"
#include "road_fixture.h"
#include "support/temp_dir.h"
#include "xvga/fileio.h"
#include "xvga/inifile.h"
#include "xvga/sound.h"

namespace z8 {
namespace {

// These tests raise race events on a small hand-built race and read back the voices that the sound
// layer then holds. An in-memory archive supplies a short tone under each name, so the checks rest
// on names, voice numbers, frequencies and volumes rather than on audio. The first fixture shares
// one sound system across its tests and resets it, with a new race context, before each case.
// Voices are handed out in the order of the calls, which is why many checks can name voice 0, 1 or
// 2 outright. The second fixture runs headless races from the demo disc through the same layer.
constexpr const char* kRaceSamples[] = {
    "motor.wav", "motor1.wav", "gearup.wav",  "geardwn.wav", "bump.wav",    "bump2.wav",
    "bump3.wav", "motor2.wav", "truck01.wav", "truck02.wav", "truck06.wav", "sirene.wav",
    "set.wav",   "go.wav",     "sp_b1.wav",   "sp_b2.wav",   "sp_b3.wav",   "sp_p5.wav",
    "sp_p7.wav", "sp_p8.wav",  "sp_p9.wav",   "sp_r3.wav",   "finish.wav"};

std::shared_ptr<RcsArchive> sample_archive() {
    // 200 mono samples at 11025 Hz last about 18 ms, so a one-shot would soon end if the device
    // were running. The 11025 is also the base of the engine frequencies expected further down.
    const std::vector<int16_t> pcm(200, 1000);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const char* name : kRaceSamples) files.emplace_back(name, demo::write_wav(pcm, 11025, 1));
    for (const StageInfo& s : kStageTable)
        files.emplace_back(s.music, demo::write_wav(pcm, 11025, 1));
    return test::memory_archive(files);
}

// Names of the voices that hold a sample: what the race asked the sound layer for.
std::multiset<std::string> voice_names() {
    // A multiset, because two voices may hold the same sample, as two quick collisions do. Stopped
    // voices count too: the test is whether a voice has a sample, not whether it plays.
    std::multiset<std::string> names;
    for (int h = 0; h < sound_voice_count(); ++h)
        if (auto v = sound_voice(h); v && v->sample) names.insert(v->name);
    return names;
}

// The values go through settings_from_race_info, as a real race's do, so the tests cover the step
// from stored settings to attenuations as well. Music level 3 is the default where a test has no
// interest in it.
RaceSettings settings_for(int16_t geluid, int16_t veffect, int16_t vmuziek = 3) {
    RaceInfo info = race_info_defaults();
    info.sound = geluid;
    info.effects_volume = veffect;
    info.music_volume = vmuziek;
    return settings_from_race_info(info);
}

// The sound system and its archive live for the whole suite, while the race context is new for
// each test. Tests that loop over cases call SetUp() themselves, so that voice numbers start at 0
// again and no sample, slot or played flag is left from the case before.
class RaceSoundTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        archive_ = sample_archive();
        // An empty optional means that the start succeeded; a value fails the suite's setup.
        ASSERT_EQ(init_sound(60, archive_), std::nullopt);
        pause_sound(true);
    }
    static void TearDownTestSuite() {
        shutdown_sound();
        archive_.reset();
    }
    void SetUp() override {
        reset_sound(60, archive_);
        ctx_ = test::road_context(40, 4, 20);
        ctx_->settings = settings_for(0, 4);
        ctx_->status.running = true;
        test::put_car(*ctx_, 0, kClassPlayer, 0, 10, 5, 0);
        PlayerState& p = ctx_->player;
        // The player stands exactly where car 0 does, so the dz given to car_ahead is the distance
        // from both. The last chunk equals the current one, so a race starts with no movement in
        // either direction.
        p.x = ctx_->cars[0].x, p.z = ctx_->cars[0].z;
        p.chunk = p.last_chunk = 10;
    }
    RaceContext& ctx() { return *ctx_; }
    // Car `slot` as a driven car of `model` at `dz` ahead of the player (distance dz).
    Car& car_ahead(int32_t slot, int32_t model, float dz) {
        test::put_car(ctx(), slot, kClassCivil, model, 10, 5, 0);
        Car& c = ctx().cars[static_cast<size_t>(slot)];
        // Each car needs an object number of its own, since a sound slot records its car by that
        // number. Starting from 100 keeps it apart from -1, which marks a free slot, and from the
        // car's index.
        c.object = 100 + slot;
        c.x = ctx().cars[0].x;
        c.z = ctx().cars[0].z + dz;
        return c;
    }
    static std::shared_ptr<RcsArchive> archive_;
    std::unique_ptr<RaceContext> ctx_;
};
std::shared_ptr<RcsArchive> RaceSoundTest::archive_;

// Every event of a race, as the race raises them.
void raise_every_event(RaceContext& ctx) {
    start_music(ctx);
    announce(ctx, "go.wav");
    // The engine loops have to be started before update_engine_sound, which adjusts the voices
    // that this call stores in the context.
    start_engine_sound(ctx);
    ctx.player.controls.pitch = 20;
    update_engine_sound(ctx);
    gear_change_sound(ctx, true);
    gear_change_sound(ctx, false);
    // The knocks are raised at distance 10, well inside the hearing limit of 500; further out they
    // would request no sample and the expected sets would not match.
    pylon_sound(ctx, 10);
    collision_sound(ctx, 10, 1);
    edge_sound(ctx, 10);
}

TEST_F(RaceSoundTest, GeluidDecidesWhichSamplesAreEverRequested) {
    const std::string music = kStageTable[0].music;
    const std::multiset<std::string> effects = {"go.wav",     "motor1.wav",  "motor.wav",
                                                "gearup.wav", "geardwn.wav", "bump.wav",
                                                "bump2.wav",  "bump3.wav",   "sirene.wav"};
    struct Case {
        int16_t geluid;
        bool music, effects;
    };
    // Value 0 gives music and effects, 1 effects only, 3 music only, and 2 neither. The 7 shows
    // that a value outside 0..3 is silent as well.
    const Case cases[] = {
        {0, true, true}, {1, false, true}, {2, false, false}, {3, true, false}, {7, false, false}};
    for (const Case& c : cases) {
        SetUp();
        ctx().settings = settings_for(c.geluid, 4);
        car_ahead(1, 12, 50);
        raise_every_event(ctx());
        car_sound(ctx(), 1);
        std::multiset<std::string> expected;
        if (c.music) expected.insert(music);
        if (c.effects) expected.insert(effects.begin(), effects.end());
        EXPECT_EQ(voice_names(), expected) << "GELUID " << c.geluid;
        // The cache must hold exactly the samples asked for. Comparing sizes works because the
        // expected names are all different: with value 0 that is nine effects and one music file,
        // so 10.
        EXPECT_EQ(sound_cache_size(), expected.size()) << "GELUID " << c.geluid;
    }
}

TEST_F(RaceSoundTest, AttenuationsFollowVeffectAndVmuziek) {
    // The expected volumes follow from two attenuations. Announcements and music lose 100 + 500 *
    // (4 - level): effects level 2 gives -100 - 1000 = -1100. Gear changes lose 100 + 300 + 800 *
    // (4 - level): level 2 gives -400 - 1600 = -2000. At level 5 the sums come out at +400, and
    // the clamp makes them 0.
    struct Case {
        int16_t veffect, vmuziek;
        int32_t announcement, gear, music;
    };
    // VEFFECT 4: fx_att 0 and fx_att2 300. Level 5 would be louder than full: clamped.
    const Case cases[] = {{4, 4, -100, -400, -100},
                          {0, 0, -2100, -3600, -2100},
                          {2, 3, -1100, -2000, -600},
                          {5, 5, 0, 0, 0}};
    for (const Case& c : cases) {
        SetUp();
        ctx().settings = settings_for(0, c.veffect, c.vmuziek);
        start_music(ctx());
        announce(ctx(), "sp_b1.wav");
        gear_change_sound(ctx(), true);
        EXPECT_EQ(ctx().sound.music_voice, 0);
        EXPECT_EQ(sound_voice(1)->name, "sp_b1.wav");
        EXPECT_EQ(sound_voice(1)->volume, c.announcement) << c.veffect;
        EXPECT_FALSE(sound_voice(1)->looping);
        EXPECT_EQ(ctx().sound.gear_up_voice, 2);
        EXPECT_EQ(sound_voice(2)->volume, c.gear) << c.veffect;
        EXPECT_EQ(sound_voice(0)->volume, c.music) << c.vmuziek;
        EXPECT_TRUE(sound_voice(0)->looping);
        EXPECT_TRUE(sound_voice(0)->playing);
    }
}

TEST_F(RaceSoundTest, EngineLoopsFollowTheTableIndexAndTheLoad) {
    // VEFFECT 4: both loops lose fx_att2 = 300.
    start_engine_sound(ctx());
    // The handles are kept because the updates below must change these two voices in place; an
    // update that started new ones would leave the old values here and fail.
    const int engine = ctx().sound.engine_voice, idle = ctx().sound.idle_voice;
    ASSERT_GE(engine, 0);
    ASSERT_GE(idle, 0);
    for (int h : {engine, idle}) {
        EXPECT_TRUE(sound_voice(h)->playing);
        EXPECT_TRUE(sound_voice(h)->looping);
        EXPECT_EQ(sound_voice(h)->priority, kPinnedPriority);
    }
    EXPECT_EQ(sound_voice(engine)->name, "motor1.wav");
    // The start values equal pitch 0 under load: 6000 is added to the frequency, and the volume is
    // -2000 - 300 + 300.
    EXPECT_EQ(sound_voice(engine)->freq, 11025 + 6000);
    EXPECT_EQ(sound_voice(engine)->volume, -2000);
    EXPECT_EQ(sound_voice(idle)->name, "motor.wav");
    EXPECT_EQ(sound_voice(idle)->freq, 5500);
    EXPECT_EQ(sound_voice(idle)->volume, -400);

    struct Case {
        int32_t pitch;
        bool load;
        int32_t engine_freq, engine_volume, idle_volume;
    };
    // Up to pitch 34 the engine gains 1 Hz and 45 volume units a step: 34 gives -2000 + 34 * 45 -
    // 300 = -770. The idle loop meanwhile fades by 42 a step, to -100 - 34 * 42 - 300 = -1828.
    // From 35 on the idle loop is at -5300 and the engine's volume stays level while its frequency
    // climbs, from 11060 at 35 to 28660 at 79. Load adds 6000 Hz and 300 volume units. Pitches
    // outside 0..79 act as the nearest end.
    const Case cases[] = {
        {0, false, 11025, -2300, -400},  {34, false, 11059, -770, -1828},
        {34, true, 17059, -470, -1828},  {35, false, 11060, -815, -5300},
        {35, true, 17060, -515, -5300},  {79, false, 28660, -815, -5300},
        {79, true, 34660, -515, -5300},  {120, true, 34660, -515, -5300},
        {-3, false, 11025, -2300, -400},
    };
    for (const Case& c : cases) {
        ctx().player.controls.pitch = c.pitch;
        ctx().player.controls.engine_load = c.load;
        update_engine_sound(ctx());
        EXPECT_EQ(sound_voice(engine)->freq, c.engine_freq) << c.pitch << " " << c.load;
        EXPECT_EQ(sound_voice(engine)->volume, c.engine_volume) << c.pitch << " " << c.load;
        EXPECT_EQ(sound_voice(idle)->freq, 5500);
        EXPECT_EQ(sound_voice(idle)->volume, c.idle_volume) << c.pitch;
    }
    // While the race clock stands the engine keeps its sound.
    ctx().status.running = false;
    ctx().player.controls.pitch = 60;
    update_engine_sound(ctx());
    // 11025 is left over from the last case, pitch -3; pitch 60 would have raised it.
    EXPECT_EQ(sound_voice(engine)->freq, 11025);
}

TEST_F(RaceSoundTest, SirenStartsWithin499AndStopsAt500FreeingItsSlot) {
    Car& police = car_ahead(1, 12, 499.9f);
    car_sound(ctx(), 1);
    // A copy, not a reference: the slot is cleared later on, and the test still needs the old
    // voice number to see that this voice stopped.
    const CarSoundSlot slot = ctx().sound.slots[0];
    ASSERT_GE(slot.voice, 0);
    EXPECT_EQ(slot.object, police.object);
    EXPECT_EQ(sound_voice(slot.voice)->name, "sirene.wav");
    EXPECT_TRUE(sound_voice(slot.voice)->looping);
    EXPECT_TRUE(sound_voice(slot.voice)->playing);
    // The distance is cut to a whole number before it is multiplied: 499.9 counts as 499, giving
    // -500 - 3493 = -3993. At 120.5 below it counts as 120, giving -1340.
    EXPECT_EQ(sound_voice(slot.voice)->volume, -500 - 7 * 499);  // fx_att 0

    police.z = ctx().cars[0].z + 120.5f;  // nearer: louder, same voice
    car_sound(ctx(), 1);
    EXPECT_EQ(ctx().sound.slots[0].voice, slot.voice);
    EXPECT_EQ(sound_voice(slot.voice)->volume, -500 - 7 * 120);

    // The limit itself is out of hearing: 499.9 plays and exactly 500 does not.
    police.z = ctx().cars[0].z + 500.0f;
    car_sound(ctx(), 1);
    EXPECT_FALSE(sound_voice(slot.voice)->playing);
    EXPECT_EQ(ctx().sound.slots[0].voice, -1);
    EXPECT_EQ(ctx().sound.slots[0].object, -1);

    car_ahead(2, 1, 30);  // the next car gets the freed slot
    car_sound(ctx(), 2);
    ASSERT_GE(ctx().sound.slots[0].voice, 0);
    EXPECT_EQ(ctx().sound.slots[0].object, ctx().cars[2].object);
    EXPECT_EQ(sound_voice(ctx().sound.slots[0].voice)->name, "truck01.wav");
}

TEST_F(RaceSoundTest, CarSampleByModel) {
    const std::pair<int32_t, const char*> cases[] = {{1, "truck01.wav"},  {5, "truck02.wav"},
                                                     {11, "truck06.wav"}, {12, "sirene.wav"},
                                                     {0, "motor2.wav"},   {17, "motor2.wav"}};
    int32_t slot = 1;
    for (const auto& [model, name] : cases) {
        car_ahead(slot, model, 40.0f + slot);
        car_sound(ctx(), slot);
        // Each car takes the first free slot, so car n lands in slot n - 1. The six cases just
        // fill the six slots; a seventh model would need a reset first.
        const CarSoundSlot& s = ctx().sound.slots[static_cast<size_t>(slot - 1)];
        ASSERT_GE(s.voice, 0) << model;
        EXPECT_EQ(sound_voice(s.voice)->name, name) << model;
        ++slot;
    }
}

TEST_F(RaceSoundTest, SeventhNearCarWaitsForAFreeSlot) {
    for (int32_t i = 1; i <= 6; ++i) car_ahead(i, 0, 20.0f * static_cast<float>(i));
    car_ahead(7, 5, 10);  // the nearest, but last in the update
    // Slots go by order of update, not by distance: cars 1 to 6 take them all, and car 7 gets none
    // although it is only 10 away.
    for (int32_t i = 1; i <= 7; ++i) car_sound(ctx(), i);
    for (const CarSoundSlot& s : ctx().sound.slots) EXPECT_GE(s.voice, 0);
    EXPECT_EQ(voice_names().count("motor2.wav"), 6u);
    EXPECT_EQ(voice_names().count("truck02.wav"), 0u);

    ctx().cars[3].z += 1000;  // leaves hearing: its slot goes to the waiting car
    // Car 3 has to be updated before car 7, because its own update is what frees the slot. It held
    // the third one, hence index 2 below.
    car_sound(ctx(), 3);
    car_sound(ctx(), 7);
    EXPECT_EQ(ctx().sound.slots[2].object, ctx().cars[7].object);
    EXPECT_EQ(sound_voice(ctx().sound.slots[2].voice)->name, "truck02.wav");
    EXPECT_TRUE(sound_voice(ctx().sound.slots[2].voice)->playing);
}

TEST_F(RaceSoundTest, KnocksByDistanceAndSpeed) {
    // With attenuation 1000 each knock starts at -1500 and loses 7 per whole unit of distance:
    // 499.9 gives -1500 - 3493 = -4993. A collision also loses 25 per unit of speed, cut to a
    // whole number: distance 10 at 7.99 gives -1500 - 70 - 199 = -1769. Sums below -10000 are held
    // there.
    struct Case {
        const char* name;
        float d, speed;
        int32_t volume;  // 1: not heard
    };
    // VEFFECT 2: fx_att 1000.
    const Case cases[] = {
        {"bump.wav", 0, 0, -1500},       {"bump.wav", 499.9f, 0, -4993},
        {"bump.wav", 500, 0, 1},         {"bump2.wav", 100.7f, 2.0f, -2250},
        {"bump2.wav", 10, 7.99f, -1769}, {"bump2.wav", 499, 400, -10000},
        {"bump3.wav", 200.2f, 0, -2900}, {"bump3.wav", 500.5f, 0, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        ctx().settings = settings_for(0, 2);
        // A std::string, so that the comparisons below look at the text; == on two char pointers
        // would compare addresses.
        const std::string name = c.name;
        if (name == "bump.wav") pylon_sound(ctx(), c.d);
        if (name == "bump2.wav") collision_sound(ctx(), c.d, c.speed);
        if (name == "bump3.wav") edge_sound(ctx(), c.d);
        if (c.volume == 1) {
            EXPECT_TRUE(voice_names().empty()) << c.name << " " << c.d;
            continue;
        }
        ASSERT_EQ(voice_names(), std::multiset<std::string>{c.name}) << c.d;
        EXPECT_TRUE(sound_voice(0)->playing);
        EXPECT_FALSE(sound_voice(0)->looping);
        EXPECT_EQ(sound_voice(0)->volume, c.volume) << c.name << " " << c.d;
    }
}

// On a road of huge coordinates cars end up at distances that are not numbers and knock at
// speeds beyond any integer: such cars are out of hearing, and a knock at any speed plays no
// quieter than the quietest volume.
TEST_F(RaceSoundTest, DistancesThatAreNotNumbersAreOutOfHearing) {
    // Every ordered comparison with NaN is false, so a range check written as "too far if d >=
    // 500" would let it through. This case keeps the check in the form that rejects it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float d : {nan, inf}) {
        SetUp();
        Car& far = car_ahead(1, 0, 10);
        far.z = d;
        car_sound(ctx(), 1);
        EXPECT_EQ(ctx().sound.slots[0].voice, -1) << d;
        pylon_sound(ctx(), d);
        collision_sound(ctx(), d, 1);
        edge_sound(ctx(), d);
        EXPECT_TRUE(voice_names().empty()) << d;
    }
    // Here the attenuation is 0 and the distance 10, so the base is -500 - 70 = -570. NaN adds
    // nothing to that, while huge speeds of either sign run into the ends of the volume range,
    // -10000 and 0.
    struct Case {
        float speed;
        int32_t volume;
    } cases[] = {{1e30f, -10000}, {inf, -10000}, {nan, -570}, {-1e30f, 0}};
    for (const Case& c : cases) {
        SetUp();
        collision_sound(ctx(), 10, c.speed);
        ASSERT_EQ(voice_names(), std::multiset<std::string>{"bump2.wav"}) << c.speed;
        EXPECT_EQ(sound_voice(0)->volume, c.volume) << c.speed;
    }
    // The pad's knock too: the weakest for no number, the strongest past top speed.
    for (auto [speed, strength] : {std::pair{nan, 0.2f}, {inf, 1.0f}, {-inf, 1.0f}, {6.0f, 0.5f}}) {
        EXPECT_FLOAT_EQ(rumble_strength(speed), strength) << speed;
        rumble_knock(speed);  // no pad: nothing to feel, and nothing undefined on the way
    }
}

TEST_F(RaceSoundTest, TwoCollisionsInARowPlayTwice) {
    collision_sound(ctx(), 30, 1);
    collision_sound(ctx(), 30, 0.7f);  // the first still plays: a second voice
    EXPECT_EQ(voice_names(), (std::multiset<std::string>{"bump2.wav", "bump2.wav"}));
    EXPECT_TRUE(sound_voice(0)->playing);
    EXPECT_TRUE(sound_voice(1)->playing);
    // Both voices share one loaded sample; the second collision does not load it again.
    EXPECT_EQ(sound_voice(1)->sample, sound_voice(0)->sample);
    // The device is paused, so the voices have to be stopped by hand before one can be reused.
    stop_sound(0);
    stop_sound(1);
    collision_sound(ctx(), 30, 1);  // both ended: the first voice again
    EXPECT_TRUE(sound_voice(0)->playing);
    // For these one-shots the priority counts how often the voice was started: once for the first
    // collision and once now. The wrong-way test adds up priorities to count plays for the same
    // reason.
    EXPECT_EQ(sound_voice(0)->priority, 2);
}

TEST_F(RaceSoundTest, WrongWayIsAnnouncedOnceARace) {
    struct Case {
        bool forward;
        std::vector<int32_t> chunks;  // the player's chunk tick by tick, from chunk 10
        int plays;
    };
    // Wrong way depends on the race's direction: going forward it is a step to a lower chunk,
    // otherwise a step to a higher one. The second and third cases turn back more than once and
    // must still give a single play.
    const Case cases[] = {{true, {11, 12, 13}, 0},
                          {true, {11, 10, 9, 10, 9, 8}, 1},
                          {false, {9, 8, 9, 10, 9, 10}, 1},
                          {false, {11}, 1}};
    for (const Case& c : cases) {
        SetUp();
        ctx().settings.forward = c.forward;
        for (int32_t chunk : c.chunks) {
            ctx().player.chunk = chunk;
            update_player(ctx());
            play_events(ctx());
        }
        int plays = 0;
        for (int h = 0; h < sound_voice_count(); ++h)
            if (auto v = sound_voice(h); v && v->name == "sp_r3.wav") plays += v->priority;
        EXPECT_EQ(plays, c.plays) << c.forward << " " << c.chunks.size();
        EXPECT_EQ(ctx().player.wrong_way_played, c.plays == 1);
    }
}

TEST_F(RaceSoundTest, EndOfTheRaceStopsEveryVoice) {
    raise_every_event(ctx());
    car_ahead(1, 12, 50);
    car_sound(ctx(), 1);
    stop_race_sounds(ctx());
    EXPECT_EQ(ctx().sound.music_voice, -1);
    // The music, engine and siren loops would never end by themselves, so this fails if the stop
    // misses one of them.
    for (int h = 0; h < sound_voice_count(); ++h) EXPECT_FALSE(is_sound_playing(h)) << h;
}

// Whole races on the demo disc on a stepped clock: the call sites, not just the events.
class RaceSoundOnDisc : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // No archive is needed yet: each race opens the disc's own and passes it to reset_sound.
        ASSERT_EQ(init_sound(40, nullptr), std::nullopt);
        pause_sound(true);
    }
    static void TearDownTestSuite() { shutdown_sound(); }
    // Each test gets its own temporary save folder, so the settings and results written by a race
    // do not carry over to another test.
    void SetUp() override { set_save_dir(save_.path()); }

    // The voices in use after `ticks` ticks of a race with the autopilot; its music in `music`.
    std::multiset<std::string> race(int16_t geluid, int ticks, std::string& music) {
        RaceInfo info = race_info_defaults();
        info.sound = geluid;
        save_race_info(info);
        auto rcs = open_rcs_archive(test::demo_disc(), "RCS");
        reset_sound(60, rcs);
        std::string refused;
        auto ctx = set_up_headless_race(test::demo_disc(), info, 99, "fast", &refused, rcs);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so compiles only
        // in functions that return void.
        EXPECT_TRUE(ctx) << refused;
        music = ctx->stages[static_cast<size_t>(ctx->stage)].music;
        for (int i = 0; i < ticks && ctx->status.state != RaceState::Ended; ++i)
            headless_tick(*ctx, clock_);
        // The names are taken before write_result, after which no voice may be playing any more.
        std::multiset<std::string> names = voice_names();
        write_result(*ctx, info);
        for (int h = 0; h < sound_voice_count(); ++h) EXPECT_FALSE(is_sound_playing(h));
        return names;
    }

    test::TempDir save_;
    SteppedClock clock_{0, 1000000};
    // Declared after clock_, to which it is bound: members are built in this order and destroyed
    // in reverse, so the clock outlives its use.
    ScopedClock scoped_{clock_};
};

TEST_F(RaceSoundOnDisc, Geluid2RequestsNoSampleAndGeluid1NoMusic) {
    std::string music;
    const std::multiset<std::string> full = race(0, 600, music);
    EXPECT_EQ(full.count(music), 1u);
    for (const char* name : {"set.wav", "go.wav", "motor1.wav", "motor.wav", "gearup.wav"})
        EXPECT_GE(full.count(name), 1u) << name;
    // Which cars come within hearing depends on the race, so one of these three samples is enough.
    EXPECT_TRUE(full.count("motor2.wav") + full.count("sirene.wav") + full.count("truck01.wav") >
                0);

    const std::multiset<std::string> no_music = race(1, 600, music);
    EXPECT_EQ(no_music.count(music), 0u);
    for (const char* name : {"set.wav", "go.wav", "motor1.wav", "motor.wav", "gearup.wav"})
        EXPECT_GE(no_music.count(name), 1u) << name;

    EXPECT_TRUE(race(2, 600, music).empty());
    // An empty voice list alone could hide samples that were loaded but not played; the empty
    // cache rules that out.
    EXPECT_EQ(sound_cache_size(), 0u);
}

}  // namespace
}  // namespace z8
