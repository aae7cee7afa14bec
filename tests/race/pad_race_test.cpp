// The race driven with a game controller: SDL's virtual pad on an offscreen window, the race
// stepped by hand without drawing, its keys read as a race reads them each tick.
#include <gtest/gtest.h>

#include "demo_disc.h"
#include "platform/clock.h"
#include "platform/sys.h"
#include "race/mod.h"
#include "race/race.h"
#include "race/replay.h"
#include "support/temp_dir.h"
#include "xvga/fileio.h"
#include "xvga/inifile.h"
#include "xvga/joystick.h"

namespace z8 {
namespace {

constexpr int16_t kFull = 32767, kFullBack = -32768;
constexpr int16_t kKeyboard = 0, kJoypad = 1, kWheel = 2;

class PadRace : public testing::Test {
  protected:
    void SetUp() override {
        set_save_dir(save_.path());
        auto error = platform_init("Z8 Avire test", 1, "", false);
        ASSERT_FALSE(error) << *error;
        ASSERT_TRUE(joysticks_available());
    }
    void TearDown() override {
        ctx_.reset();
        close_joysticks();
        platform_shutdown();
    }

    // BEDIENING 0 (keyboard), 1 (joypad) or 2 (steering wheel); the race is recorded.
    void start(int16_t control_device) {
        RaceInfo info = race_info_defaults();
        info.stage = 0;
        info.control_device = control_device;
        info.position = 2;
        info.racer_position = {1, 3, 4, 5, 6};
        save_race_info(info);
        load_race_info(info);
        std::string refused;
        ctx_ = set_up_headless_race(test::demo_disc(), info, 11, nullptr, &refused);
        ASSERT_TRUE(ctx_) << refused;
        ctx_->tape.record();
        for (int i = 0; i < 2000 && ctx_->status.state != RaceState::Racing; ++i) tick();
        ASSERT_EQ(ctx_->status.state, RaceState::Racing);
    }
    // Ticks as the game runs them: the keys read from the platform, the clock moving on.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            InputSnapshot in;
            headless_tick(*ctx_, clock_, read_race_keys(in));
        }
    }
    void finish() {
        ctx_.reset();
        close_joysticks();
        while (read_pad().present) detach_virtual_pad();
    }
    // The recorded ticks from `first` on.
    std::vector<TickInput> recorded_since(size_t first) const {
        const auto& t = ctx_->tape.ticks();
        return {t.begin() + static_cast<std::ptrdiff_t>(std::min(first, t.size())), t.end()};
    }
    const PlayerControls& controls() const { return ctx_->player.controls; }

    test::TempDir save_;
    SteppedClock clock_{0, 1000000};
    ScopedClock scoped_{clock_};
    std::unique_ptr<RaceContext> ctx_;
};

void release_all() {
    for (int a = 0; a < static_cast<int>(PadAxis::count); ++a)
        set_virtual_pad_axis(static_cast<PadAxis>(a), 0);
    for (int b = 0; b < static_cast<int>(PadButton::count); ++b)
        set_virtual_pad_button(static_cast<PadButton>(b), false);
}

TEST_F(PadRace, ThePadDrivesInEveryMethodWithTheRecordingSeeingTheRaceInputs) {
    // What is held on the pad for 15 ticks and what the car does (from the state before).
    struct Step {
        const char* what;
        std::optional<PadAxis> axis;
        int16_t value;
        std::optional<PadButton> button;
        int32_t steering;  // -1: left of straight, +1: right of it, 0: straight
        int speed;         // -1 slower, +1 faster
        bool accelerate;   // every recorded tick accelerates / none does
    };
    const Step steps[] = {
        {"right trigger", PadAxis::righttrigger, kFull, {}, 0, +1, true},
        {"let go", {}, 0, {}, 0, -1, false},
        {"A", {}, 0, PadButton::a, 0, +1, true},
        {"left trigger", PadAxis::lefttrigger, kFull, {}, 0, -1, false},
        {"A and the D-pad left", {}, 0, PadButton::dpleft, -1, -1, false},
        {"right trigger and stick right", PadAxis::leftx, kFull, {}, +1, -1, false},
        {"B", {}, 0, PadButton::b, 0, -1, false},
    };
    for (int16_t device : {kKeyboard, kJoypad, kWheel}) {
        SCOPED_TRACE(device);
        ASSERT_TRUE(attach_virtual_pad());
        start(device);
        ASSERT_FALSE(ctx_->player.joystick);  // a pad is no plain joystick
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            release_all();
            if (s.axis) set_virtual_pad_axis(*s.axis, s.value);
            if (s.button) set_virtual_pad_button(*s.button, true);
            // The two steering steps drive on with the accelerator held.
            if (s.steering != 0) {
                set_virtual_pad_button(PadButton::a, true);
                if (s.axis) set_virtual_pad_axis(PadAxis::righttrigger, kFull);
            }
            const float speed = controls().speed;
            const size_t first = ctx_->tape.ticks().size();
            tick(15);
            const int32_t side = controls().steering - kSteerStraight;
            EXPECT_EQ((side > 0) - (side < 0), s.steering);
            if (s.steering == 0) {
                EXPECT_EQ(controls().speed > speed ? 1 : -1, s.speed);
                for (const TickInput& t : recorded_since(first))
                    EXPECT_EQ(t.drive.accelerate, s.accelerate);
            }
        }
        // The wheel method takes the stick's position, the others its full lock as a key.
        release_all();
        set_virtual_pad_axis(PadAxis::leftx, kFullBack);
        tick(15);
        EXPECT_EQ(controls().steering, 0);
        EXPECT_EQ(recorded_since(ctx_->tape.ticks().size() - 1)[0].drive.analog_wheel.has_value(),
                  device == kWheel);
        finish();
    }
}

TEST_F(PadRace, InTheWheelMethodTheTriggersTravelIsTheThrottle) {
    ASSERT_TRUE(attach_virtual_pad());
    start(kWheel);
    // The travel and the speed step the car accelerates to and then keeps, one either side.
    struct Travel {
        int16_t value;
        int32_t step;
    };
    for (const Travel& t : {Travel{kFull / 8, kZeroStep + (kTopStep - kZeroStep) / 8},
                            Travel{kFull / 4, kZeroStep + (kTopStep - kZeroStep) / 4},
                            Travel{kFull / 2, kZeroStep + (kTopStep - kZeroStep) / 2}}) {
        SCOPED_TRACE(t.value);
        set_virtual_pad_axis(PadAxis::righttrigger, t.value);
        tick(45);
        for (int i = 0; i < 10; ++i) {
            tick();
            EXPECT_NEAR(controls().step, t.step, 1);
        }
    }
    finish();
}

TEST_F(PadRace, StartPausesAndResumesWithTheRaceClockFrozenBetween) {
    ASSERT_TRUE(attach_virtual_pad());
    start(kKeyboard);
    tick(60);
    ASSERT_GT(ctx_->status.remaining, 0);  // the stage has a time limit to freeze
    const int32_t remaining = ctx_->status.remaining;
    set_virtual_pad_button(PadButton::start, true);
    tick(3);  // held: paused once, not toggled back each tick
    set_virtual_pad_button(PadButton::start, false);
    tick();
    ASSERT_EQ(ctx_->status.state, RaceState::Paused);
    const int32_t paused_at = ctx_->status.remaining;
    EXPECT_GE(paused_at, remaining - 1);
    tick(200);
    EXPECT_EQ(ctx_->status.remaining, paused_at);
    set_virtual_pad_button(PadButton::start, true);
    tick();
    set_virtual_pad_button(PadButton::start, false);
    EXPECT_EQ(ctx_->status.state, RaceState::Racing);
    tick(60);
    EXPECT_LT(ctx_->status.remaining, paused_at);
    EXPECT_GE(ctx_->status.remaining, paused_at - 3);

    // The right shoulder toggles the radar as F5 does, once for each press.
    const bool radar = ctx_->hud.radar_on;
    set_virtual_pad_button(PadButton::rightshoulder, true);
    tick(5);
    EXPECT_NE(ctx_->hud.radar_on, radar);
    set_virtual_pad_button(PadButton::rightshoulder, false);
    tick();
    EXPECT_NE(ctx_->hud.radar_on, radar);
    finish();
}

TEST_F(PadRace, APadPluggedInDuringTheRaceDrivesAtOnceAndPullingItOutPauses) {
    start(kJoypad);
    ASSERT_FALSE(read_pad().present);
    ASSERT_TRUE(attach_virtual_pad());
    set_virtual_pad_axis(PadAxis::righttrigger, kFull);
    set_virtual_pad_button(PadButton::dpright, true);
    tick(30);
    EXPECT_GT(controls().speed, 1.0f);
    EXPECT_GT(controls().steering, kSteerStraight);

    detach_virtual_pad();
    tick(2);
    EXPECT_EQ(ctx_->status.state, RaceState::Paused);
    finish();
}

TEST_F(PadRace, WithTwoPadsPullingOutTheFirstLeavesTheSecondDrivingAlone) {
    ASSERT_TRUE(attach_virtual_pad());
    set_virtual_pad_button(PadButton::dpleft, true);  // the first steers left
    ASSERT_TRUE(attach_virtual_pad());
    set_virtual_pad_button(PadButton::dpright, true);  // the second right, and accelerates
    set_virtual_pad_axis(PadAxis::righttrigger, kFull);
    const int32_t first = read_pad().id;
    start(kKeyboard);
    tick(10);
    EXPECT_LT(controls().steering, kSteerStraight);  // only the first is read
    EXPECT_EQ(controls().speed, 0.0f);

    detach_virtual_pad();  // the first
    tick();
    ASSERT_EQ(ctx_->status.state, RaceState::Paused);
    set_virtual_pad_button(PadButton::start, true);
    tick();
    set_virtual_pad_button(PadButton::start, false);
    ASSERT_EQ(ctx_->status.state, RaceState::Racing);
    tick(20);
    EXPECT_NE(read_pad().id, first);
    EXPECT_GT(controls().steering, kSteerStraight);
    EXPECT_GT(controls().speed, 1.0f);
    finish();
}

TEST_F(PadRace, ACollisionRumblesOnceAtATimeUnlessRumbleIsOff) {
    for (bool rumble : {true, false}) {
        SCOPED_TRACE(rumble);
        set_rumble_enabled(rumble);
        ASSERT_TRUE(attach_virtual_pad());
        start(kJoypad);
        // Flat out from the second place into the racers starting ahead.
        set_virtual_pad_axis(PadAxis::righttrigger, kFull);
        testing::internal::CaptureStderr();
        tick(120);
        const std::string err = testing::internal::GetCapturedStderr();
        if (rumble) {
            unsigned low = 0, high = 0, ms = 0;
            const size_t at = err.find("pad rumble ");
            ASSERT_NE(at, std::string::npos) << err;
            ASSERT_EQ(std::sscanf(err.c_str() + at, "pad rumble %u %u %u", &low, &high, &ms), 3);
            EXPECT_GT(high, 0u);
            EXPECT_LE(low, high);
            EXPECT_GE(ms, 120u);
        } else {
            EXPECT_EQ(err.find("pad rumble"), std::string::npos) << err;
        }
        finish();
    }
    set_rumble_enabled(true);

    // One effect at a time: a knock while one runs is not felt.
    ASSERT_TRUE(attach_virtual_pad());
    testing::internal::CaptureStderr();
    rumble_pad(1000, 2000, 5000);
    rumble_pad(3000, 4000, 100);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "pad rumble 1000 2000 5000\n");
    detach_virtual_pad();
}

TEST_F(PadRace, AJoystickFoundAtTheSetUpKeepsTheJoystickMethodsAsTheyWere) {
    ASSERT_TRUE(attach_virtual_joystick());
    move_virtual_joystick(0, 0);
    ASSERT_TRUE(attach_virtual_pad());
    set_virtual_pad_axis(PadAxis::righttrigger, kFull);
    start(kJoypad);
    ASSERT_TRUE(ctx_->player.joystick);
    tick(15);
    EXPECT_EQ(controls().speed, 0.0f);  // the pad is not read
    move_virtual_joystick(0, kFullBack);
    tick(15);
    EXPECT_GT(controls().speed, 0.0f);
    finish();
    detach_virtual_joystick();
}

}  // namespace
}  // namespace z8
