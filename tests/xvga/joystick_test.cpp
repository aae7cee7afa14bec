// Joysticks through SDL's virtual joysticks on an offscreen window.
#include "xvga/joystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/sys.h"

namespace z8 {
namespace {

constexpr int32_t kBrakeKey = 40;

class JoystickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto error = platform_init("Z8 Avire test", 1, "", false);
        ASSERT_FALSE(error) << *error;
        ASSERT_TRUE(joysticks_available());
    }
    void TearDown() override {
        close_joysticks();
        for (SDL_Joystick* j : sticks_) SDL_JoystickClose(j);
        platform_shutdown();
    }
    // A virtual stick with two axes and four buttons, as SDL's next joystick: a wheel, as a
    // virtual "game controller" would be mapped and read as a pad.
    SDL_Joystick* attach() {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_WHEEL, 2, 4, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        sticks_.push_back(j);
        return j;
    }
    static void move(SDL_Joystick* j, int16_t x, int16_t y) {
        SDL_JoystickSetVirtualAxis(j, 0, x);
        SDL_JoystickSetVirtualAxis(j, 1, y);
        SDL_JoystickUpdate();
    }
    std::vector<SDL_Joystick*> sticks_;
};

TEST_F(JoystickTest, PositionCentredInDeadZoneAndFullDeflection) {
    EXPECT_EQ(detect_joysticks(), 0);
    EXPECT_FALSE(get_joystick_position(1, 28, 28).valid);
    SDL_Joystick* j = attach();
    move(j, 1000, -1500);  // resting slightly off centre
    calibrate_joysticks();
    EXPECT_EQ(detect_joysticks(), 1);
    JoystickReading r = read_joystick(0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.x, 33768u);
    EXPECT_EQ(r.y, 31268u);
    EXPECT_EQ(read_joystick(1).status, 0);
    EXPECT_EQ(read_joystick(2).status, 0);

    struct Case {
        int16_t x, y;
        int px, py, directions;
    };
    const Case cases[] = {
        {1000, -1500, 14, 14, 0},  // the centre
        {3000, 1000, 14, 14, 0},   // inside the dead zone
        {32767, 1000, 28, 14, 8},  // full right
        {-32768, 1000, 0, 14, 4},  // full left
        {1000, -32768, 14, 0, 1},  // full forward
        // The scale divides the raw value by (max - centre) / half, so a centre below the
        // middle stops short of the range: 65535 / ((65535 - 31268) / 14) = 26.
        {1000, 32767, 14, 26, 2},  // pulled back
        {32767, 32767, 28, 26, 8 | 2},
    };
    for (const Case& c : cases) {
        move(j, c.x, c.y);
        JoystickPosition p = get_joystick_position(1, 28, 28);
        EXPECT_TRUE(p.valid);
        EXPECT_EQ(p.x, c.px) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.py) << c.x << "," << c.y;
        EXPECT_EQ(p.directions, c.directions) << c.x << "," << c.y;
    }
    EXPECT_FALSE(get_joystick_position(2, 28, 28).valid);
    EXPECT_EXIT(get_joystick_position(3, 28, 28), testing::ExitedWithCode(101),
                "get_joystick_position: invalid joystick 3");
}

TEST_F(JoystickTest, InputsStandForTheirCodes) {
    SDL_Joystick* one = attach();
    SDL_Joystick* two = attach();
    move(one, 0, 0);
    move(two, 0, 0);
    calibrate_joysticks();
    EXPECT_EQ(detect_joysticks(), 3);

    // Before any code is set, no key code but 0 matches, whatever the sticks do.
    move(one, 0, 32767);
    update_joystick_inputs();
    EXPECT_FALSE(joystick_input_active(kBrakeKey));
    EXPECT_TRUE(joystick_input_active(0));

    set_joystick_input_code(1, kJoyDown, kBrakeKey);
    set_joystick_input_code(2, kJoyButton2, 'x');
    struct Case {
        int16_t y1;
        bool button2_of_two;
        bool brake, x;
    };
    const Case cases[] = {
        {32767, false, true, false},                            // pulled back past the dead zone
        {3000, false, false, false},                            // inside the dead zone
        {-32768, false, false, false}, {0, true, false, true},  // the other stick's button
        {32767, true, true, true},
    };
    for (const Case& c : cases) {
        move(one, 0, c.y1);
        SDL_JoystickSetVirtualButton(two, 1, c.button2_of_two ? SDL_PRESSED : SDL_RELEASED);
        SDL_JoystickUpdate();
        update_joystick_inputs();
        EXPECT_EQ(joystick_input_active(kBrakeKey), c.brake) << c.y1;
        EXPECT_EQ(joystick_input_active('x'), c.x) << c.y1;
    }
    // Off inputs never match, also when their code is the one asked for.
    move(one, 0, 0);
    SDL_JoystickSetVirtualButton(two, 1, SDL_RELEASED);
    SDL_JoystickUpdate();
    update_joystick_inputs();
    EXPECT_FALSE(joystick_input_active(0));

    // Unplugged: its inputs go off and it reads as absent.
    move(one, 0, 32767);
    update_joystick_inputs();
    EXPECT_TRUE(joystick_input_active(kBrakeKey));
    SDL_JoystickClose(one);
    sticks_.erase(sticks_.begin());
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0) << SDL_GetError();
    update_joystick_inputs();
    EXPECT_FALSE(joystick_input_active(kBrakeKey));
}

TEST_F(JoystickTest, PullingOutTheFirstOfTwoNeverMakesBothReadTheSecond) {
    SDL_Joystick* one = attach();
    SDL_Joystick* two = attach();
    move(one, -32768, 0);
    move(two, 32767, 0);
    EXPECT_EQ(detect_joysticks(), 3);
    EXPECT_EQ(read_joystick(0).x, 0u);
    EXPECT_EQ(read_joystick(1).x, 65535u);

    SDL_JoystickClose(one);
    sticks_.erase(sticks_.begin());
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0) << SDL_GetError();
    // The second is SDL's joystick 0 now, and still only joystick 2.
    EXPECT_EQ(read_joystick(0).status, 0);
    EXPECT_EQ(read_joystick(1).x, 65535u);
    EXPECT_EQ(detect_joysticks(), 2);

    // A game controller is no joystick here: it is read as a pad.
    ASSERT_TRUE(attach_virtual_pad());
    EXPECT_EQ(detect_joysticks(), 2);
    EXPECT_TRUE(read_pad().present);
    // A new stick takes the free place.
    SDL_Joystick* three = attach();
    move(three, 0, 32767);
    EXPECT_EQ(detect_joysticks(), 3);
    EXPECT_EQ(read_joystick(0).y, 65535u);
    detach_virtual_pad();
}

// A mappings file that is not there, or no regular file, is said on stderr and changes nothing.
// (SDL keeps its own mapping for its virtual sticks, so a file cannot be tried on them.)
TEST_F(JoystickTest, AMappingsFileThatCannotBeReadIsSaid) {
    for (const char* path : {"/nonexistent/gamecontrollerdb.txt", "/dev/zero"}) {
        testing::internal::CaptureStderr();
        add_pad_mappings(path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("pads: cannot read the mappings in ") + path + "\n");
    }
}

TEST(JoystickNoWindow, ReadsAsNoWindow) {
    EXPECT_EQ(read_joystick(0).status, 2);
    EXPECT_EQ(detect_joysticks(), 0);
    EXPECT_FALSE(get_joystick_position(1, 28, 28).valid);
}

}  // namespace
}  // namespace z8
