// Joysticks 1 and 2 on SDL's first two joysticks that are no game controllers: a centre taken
// at calibration, a dead zone around it, and on/off inputs that stand for key codes.
#include "xvga/joystick.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/fatal.h"
#include "platform/single.h"
#include "platform/sys.h"

namespace z8 {
namespace {

constexpr int kJoystickCount = 2;

struct Input {
    bool on = false;
    int32_t code = 0;
};

struct Stick {
    bool present = false;
    uint32_t centre_x = 0, centre_y = 0;
    uint32_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    std::array<Input, kJoyInputCount> inputs{};
};

struct JoystickState {
    double dead_zone = 0.1;
    std::array<Stick, kJoystickCount> sticks{};
    std::array<SDL_Joystick*, kJoystickCount> open{};  // opened on first reading
};

// thread_local, as the platform whose SDL joysticks it opens.
Single<JoystickState>& joystick_slot() {
    static thread_local Single<JoystickState> slot;
    return slot;
}

// The first device that is no game controller (those are read as pads) and that no other
// joystick holds: told apart by instance id, as indices shift when a device goes.
SDL_Joystick* open_free_stick(const JoystickState& js) {
    for (int d = 0; d < SDL_NumJoysticks(); ++d) {
        if (SDL_IsGameController(d)) continue;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(d);
        const bool held = std::any_of(js.open.begin(), js.open.end(), [&](SDL_Joystick* j) {
            return j && SDL_JoystickInstanceID(j) == id;
        });
        if (!held) return SDL_JoystickOpen(d);
    }
    return nullptr;
}

JoystickReading read(JoystickState& js, int i) {
    JoystickReading r;
    if (!has_window()) {
        r.status = 2;
        return r;
    }
    if (i < 0 || i >= kJoystickCount || !joysticks_available()) return r;
    SDL_JoystickUpdate();
    SDL_Joystick*& joy = js.open[static_cast<size_t>(i)];
    // A pad pulled out (SDL_JOYDEVICEREMOVED) leaves its handle valid but detached until it is
    // closed, which happens here at the next reading; one plugged in (SDL_JOYDEVICEADDED) is
    // opened then. The events themselves need no handling.
    if (joy && !SDL_JoystickGetAttached(joy)) {
        SDL_JoystickClose(joy);
        joy = nullptr;
    }
    if (!joy) {
        joy = open_free_stick(js);
        if (!joy) return r;
    }
    auto axis = [&](int a) -> uint32_t {
        if (a >= SDL_JoystickNumAxes(joy)) return 32767;
        return static_cast<uint32_t>(SDL_JoystickGetAxis(joy, a) + 32768);
    };
    r.status = 1;
    r.x = axis(0);
    r.y = axis(1);
    int buttons = std::min(SDL_JoystickNumButtons(joy), 32);
    for (int b = 0; b < buttons; ++b)
        if (SDL_JoystickGetButton(joy, b)) r.buttons |= 1u << b;
    return r;
}

// Scaled position on one axis: (value, direction bit or 0).
std::pair<int, int> scale_axis(double dead_zone, uint32_t raw, uint32_t centre, uint32_t lo,
                               uint32_t hi, int range, int bit_high, int bit_low) {
    int half = range / 2;
    auto divisor = [](int64_t d) { return d >= 2 ? d : 1; };
    if (raw > centre * (1 + dead_zone)) {
        int64_t d = half ? (int64_t{hi} - centre) / half : 0;
        return {static_cast<int>(raw / divisor(d)), bit_high};
    }
    if (raw < centre * (1 - dead_zone)) {
        int64_t d = half ? (int64_t{centre} - lo) / half : 0;
        return {static_cast<int>(raw / divisor(d)), bit_low};
    }
    return {half, 0};
}

}  // namespace

JoystickReading read_joystick(int i) {
    return read(*joystick_slot().lock(), i);
}

int detect_joysticks() {
    auto js = joystick_slot().lock();
    int mask = 0;
    for (int n = 0; n < kJoystickCount; ++n) {
        js->sticks[n].present = read(*js, n).status == 1;
        if (js->sticks[n].present) mask |= 1 << n;
    }
    return mask;
}

void calibrate_joysticks() {
    auto js = joystick_slot().lock();
    for (int n = 0; n < kJoystickCount; ++n) {
        JoystickReading r = read(*js, n);
        Stick& s = js->sticks[n];
        s.present = r.status == 1;
        if (!s.present) continue;
        s.centre_x = r.x;
        s.centre_y = r.y;
        s.min_x = s.min_y = 0;
        s.max_x = s.max_y = 65535;
    }
}

void update_joystick_inputs() {
    auto js = joystick_slot().lock();
    for (int n = 0; n < kJoystickCount; ++n) {
        Stick& s = js->sticks[n];
        if (!s.present) continue;
        JoystickReading r = read(*js, n);
        for (Input& in : s.inputs) in.on = false;
        if (r.status != 1) continue;
        double dz = js->dead_zone;
        s.inputs[kJoyRight].on = r.x > s.centre_x * (1 + dz);
        s.inputs[kJoyLeft].on = r.x < s.centre_x - dz * s.centre_x;
        s.inputs[kJoyDown].on = r.y > s.centre_y * (1 + dz);
        s.inputs[kJoyUp].on = r.y < s.centre_y - dz * s.centre_y;
        for (int k = 0; k < 4; ++k) s.inputs[kJoyButton1 + k].on = (r.buttons >> k) & 1;
    }
}

void set_joystick_input_code(int n, int input, int32_t code) {
    if (n < 1 || n > kJoystickCount || input < 0 || input >= kJoyInputCount)
        fatal("set_joystick_input_code: invalid joystick " + std::to_string(n) + " input " +
              std::to_string(input));
    joystick_slot().lock()->sticks[n - 1].inputs[input].code = code;
}

bool joystick_input_active(int32_t code) {
    auto js = joystick_slot().lock();
    for (const Stick& s : js->sticks)
        for (const Input& in : s.inputs)
            if (in.on && in.code == code) return true;
    return false;
}

JoystickPosition get_joystick_position(int n, int x_range, int y_range) {
    if (n != 1 && n != 2) fatal("get_joystick_position: invalid joystick " + std::to_string(n));
    auto js = joystick_slot().lock();
    JoystickPosition pos;
    const Stick& s = js->sticks[n - 1];
    if (!s.present) return pos;
    JoystickReading r = read(*js, n - 1);
    if (r.status != 1) return pos;
    auto [x, xbit] = scale_axis(js->dead_zone, r.x, s.centre_x, s.min_x, s.max_x, x_range, 8, 4);
    auto [y, ybit] = scale_axis(js->dead_zone, r.y, s.centre_y, s.min_y, s.max_y, y_range, 2, 1);
    pos.valid = true;
    pos.x = x;
    pos.y = y;
    pos.directions = xbit | ybit;
    return pos;
}

void close_joysticks() {
    auto js = joystick_slot().lock();
    for (SDL_Joystick*& joy : js->open) {
        if (joy && SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickClose(joy);
        joy = nullptr;
    }
    *js = JoystickState{};
}

}  // namespace z8
