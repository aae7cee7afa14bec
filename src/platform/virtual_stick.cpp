// The tests' made-up joystick: SDL's virtual joystick, plugged in, moved and pulled out by a
// test or the script so that the joystick back end and the race see a pad come and go.
#include <SDL.h>

#include <cstdio>

#include "platform/platform_state.h"

namespace z8 {

bool attach_virtual_stick(Platform& p) {
    if (p.virtual_stick) return true;
    if (!p.window || !p.joysticks) return false;
    // A window without the focus (offscreen, a test under Xvfb) would drop the stick's motion.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    if (index < 0) {
        std::fprintf(stderr, "virtual joystick: %s\n", SDL_GetError());
        return false;
    }
    p.virtual_stick = SDL_JoystickOpen(index);
    if (!p.virtual_stick) {
        std::fprintf(stderr, "virtual joystick: %s\n", SDL_GetError());
        SDL_JoystickDetachVirtual(index);
        return false;
    }
    return true;
}

void move_virtual_stick(Platform& p, int16_t x, int16_t y) {
    if (!attach_virtual_stick(p)) return;
    SDL_JoystickSetVirtualAxis(p.virtual_stick, 0, x);
    SDL_JoystickSetVirtualAxis(p.virtual_stick, 1, y);
}

void detach_virtual_stick(Platform& p) {
    if (!p.virtual_stick) return;
    // Device indices shift as sticks come and go; the instance id names this one.
    const SDL_JoystickID id = SDL_JoystickInstanceID(p.virtual_stick);
    SDL_JoystickClose(p.virtual_stick);
    p.virtual_stick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
}

bool attach_virtual_joystick() {
    return attach_virtual_stick(*platform_slot().lock());
}

void move_virtual_joystick(int16_t x, int16_t y) {
    move_virtual_stick(*platform_slot().lock(), x, y);
}

void detach_virtual_joystick() {
    detach_virtual_stick(*platform_slot().lock());
}

}  // namespace z8
