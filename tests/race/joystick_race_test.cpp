// The race driven with a joystick: a virtual pad on an offscreen window, the race stepped by
// hand without drawing. The joypad method reads the stick as the four driving keys, the
// steering wheel method its position; pulling the pad out and plugging it in again mid-race.
#include <gtest/gtest.h>

#include "demo_disc.h"
#include "platform/clock.h"
#include "platform/sys.h"
#include "race/mod.h"
#include "race/race.h"
#include "support/temp_dir.h"
#include "xvga/fileio.h"
#include "xvga/inifile.h"
#include "xvga/joystick.h"

namespace z8 {
namespace {

constexpr int16_t kFull = 32767, kFullBack = -32768;

class JoystickRace : public testing::Test {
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

    // BEDIENING 1 (joypad) or 2 (steering wheel); the stick is centred at the set-up.
    void start(int16_t control_device) {
        RaceInfo info = race_info_defaults();
        info.stage = 0;
        info.control_device = control_device;
        // Second on the grid, in the outer lane with room to both sides: from the back the car
        // runs into the racers starting ahead of it as it turns.
        info.position = 2;
        info.racer_position = {1, 3, 4, 5, 6};
        save_race_info(info);
        load_race_info(info);
        std::string refused;
        ctx_ = set_up_headless_race(test::demo_disc(), info, 11, nullptr, &refused);
        ASSERT_TRUE(ctx_) << refused;
        for (int i = 0; i < 2000 && ctx_->status.state != RaceState::Racing; ++i) tick();
        ASSERT_EQ(ctx_->status.state, RaceState::Racing);
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) headless_tick(*ctx_, clock_);
    }
    const PlayerControls& controls() const { return ctx_->player.controls; }

    test::TempDir save_;
    SteppedClock clock_{0, 1000000};
    ScopedClock scoped_{clock_};
    std::unique_ptr<RaceContext> ctx_;
};

TEST_F(JoystickRace, TheStickDrivesTheCarInBothMethods) {
    // x, y of the stick and what the car does after 15 ticks of it (from the state before).
    struct Step {
        int16_t x, y;
        int32_t steering;  // -1: left of straight, +1: right of it, 0: straight
        int speed;         // -1 slower, +1 faster
    };
    const Step steps[] = {
        {0, kFullBack, 0, +1},           // forward: accelerates
        {kFullBack, kFullBack, -1, +1},  // forward and left
        {kFull, kFullBack, +1, +1},      // forward and right
        {0, 0, 0, -1},                   // let go: straight, coasting
        {0, kFull, 0, -1},               // pulled back: brakes
    };
    for (int16_t device : {1, 2}) {
        SCOPED_TRACE(device == 1 ? "joypad" : "steering wheel");
        ASSERT_TRUE(attach_virtual_joystick());
        move_virtual_joystick(0, 0);
        start(device);
        ASSERT_EQ(ctx_->player.method, device + 1);
        ASSERT_TRUE(ctx_->player.joystick);
        EXPECT_EQ(controls().speed, 0.0f);
        for (const Step& s : steps) {
            const float speed = controls().speed;
            move_virtual_joystick(s.x, s.y);
            tick(15);
            const int32_t side = controls().steering - kSteerStraight;
            EXPECT_EQ((side > 0) - (side < 0), s.steering) << s.x << "," << s.y;
            EXPECT_EQ(controls().speed > speed ? 1 : -1, s.speed) << s.x << "," << s.y;
        }
        // Full lock as read: the wheel takes the stick's position, the pad the keys' limits.
        move_virtual_joystick(kFullBack, 0);
        tick(15);
        EXPECT_EQ(controls().steering, 0);
        move_virtual_joystick(kFull, 0);
        tick(15);
        EXPECT_EQ(controls().steering, device == 2 ? 28 : 27);
        ctx_.reset();
        close_joysticks();
        detach_virtual_joystick();
    }
}

TEST_F(JoystickRace, PullingThePadOutLeavesTheCarCoastingStraightUntilItIsBack) {
    for (int16_t device : {1, 2}) {
        SCOPED_TRACE(device == 1 ? "joypad" : "steering wheel");
        ASSERT_TRUE(attach_virtual_joystick());
        move_virtual_joystick(0, 0);
        start(device);
        move_virtual_joystick(kFullBack, kFullBack);
        tick(40);
        EXPECT_EQ(controls().steering, 0);
        const float speed = controls().speed;
        EXPECT_GT(speed, 1.0f);

        detach_virtual_joystick();
        EXPECT_EQ(read_joystick(0).status, 0);
        tick(10);
        EXPECT_EQ(controls().steering, kSteerStraight);
        EXPECT_LT(controls().speed, speed);

        // Plugged in again: SDL's joystick 0 is read again, with the centre of the set-up.
        move_virtual_joystick(kFull, kFullBack);
        tick(10);
        EXPECT_GT(controls().steering, kSteerStraight);
        EXPECT_EQ(read_joystick(0).status, 1);
        ctx_.reset();
        close_joysticks();
        detach_virtual_joystick();
    }
}

}  // namespace
}  // namespace z8
