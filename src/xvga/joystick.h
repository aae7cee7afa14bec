// Up to two joysticks (SDL's 0 and 1) as on/off inputs with a dead zone or as scaled positions.
#pragma once

#include <cstdint>

namespace z8 {

// A raw reading of SDL joystick i.
struct JoystickReading {
    int status = 0;        // 0 none, 1 attached and read, 2 no window
    uint32_t x = 0;        // axis 0 + 32768 (0..65535), 32767 when it cannot be read
    uint32_t y = 0;        // axis 1 + 32768
    uint32_t buttons = 0;  // bit b while button b is down
};

enum JoystickInput {
    kJoyLeft,
    kJoyRight,
    kJoyUp,
    kJoyDown,
    kJoyButton1,
    kJoyButton2,
    kJoyButton3,
    kJoyButton4,
    kJoyInputCount
};

struct JoystickPosition {
    bool valid = false;
    int x = 0;
    int y = 0;
    int directions = 0;  // 8 right, 4 left, 2 down, 1 up
};

JoystickReading read_joystick(int i);
// Bit 0: joystick 1 present, bit 1: joystick 2 present.
int detect_joysticks();
void calibrate_joysticks();
void update_joystick_inputs();
void set_joystick_input_code(int n, int input, int32_t code);
bool joystick_input_active(int32_t code);
JoystickPosition get_joystick_position(int n, int x_range, int y_range);
// Closes the opened joysticks and resets the state. Call it before platform_shutdown, which
// lets SDL's joysticks go.
void close_joysticks();

}  // namespace z8
