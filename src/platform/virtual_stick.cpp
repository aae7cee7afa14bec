// The tests' made-up joystick and game controllers: SDL's virtual joysticks, plugged in, moved
// and pulled out by a test or the script so that the back ends and the race see pads come and go.
#include <SDL.h>

#include <algorithm>
#include <optional>

#include "platform/log.h"
#include "platform/platform_state.h"

namespace z8 {
namespace {
void detach_by_id(SDL_JoystickID id);
}  // namespace

bool attach_virtual_stick(Platform& p) {
    if (p.virtual_stick) return true;
    if (!p.window || !p.joysticks) return false;
    // A window without the focus (offscreen, a test under Xvfb) would drop the stick's motion.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // A wheel: SDL would take a virtual "game controller" for one and map it.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_WHEEL, 2, 4, 0);
    if (index < 0) {
        log_line(std::string("virtual joystick: ") + SDL_GetError());
        return false;
    }
    p.virtual_stick = SDL_JoystickOpen(index);
    if (!p.virtual_stick) {
        log_line(std::string("virtual joystick: ") + SDL_GetError());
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
    detach_by_id(id);
}

namespace {

// The duration of the rumble request being made; SDL calls back on the requesting (main) thread.
Single<std::optional<uint32_t>>& rumble_ms() {
    static Single<std::optional<uint32_t>> slot;
    return slot;
}

int virtual_rumble(void*, Uint16 low, Uint16 high) {
    if (const auto ms = rumble_ms().get())
        log_line("pad rumble " + std::to_string(low) + " " + std::to_string(high) + " " +
                 std::to_string(*ms));
    return 0;
}

// Detaches the virtual device with this instance id.
void detach_by_id(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            return;
        }
    }
}

}  // namespace

bool attach_virtual_pad(Platform& p) {
    if (!p.window || !p.joysticks) return false;
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.name = "Z8 virtual pad";
    desc.Rumble = virtual_rumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* joy = index < 0 ? nullptr : SDL_JoystickOpen(index);
    if (!joy) {
        log_line(std::string("virtual pad: ") + SDL_GetError());
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        return false;
    }
    // A trigger's raw axis spans the whole range; its rest is the bottom.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    p.virtual_pads.push_back(joy);
    return true;
}

namespace {

void detach_first_pad(Platform& p) {
    if (p.virtual_pads.empty()) return;
    SDL_Joystick* joy = p.virtual_pads.front();
    p.virtual_pads.erase(p.virtual_pads.begin());
    const SDL_JoystickID id = SDL_JoystickInstanceID(joy);
    SDL_JoystickClose(joy);
    detach_by_id(id);
}

}  // namespace

void set_virtual_rumble_ms(std::optional<uint32_t> ms) {
    rumble_ms().set(ms);
}

void release_pads(Platform& p) {
    for (auto& pad : p.pads) SDL_GameControllerClose(pad.second);
    p.pads.clear();
    while (!p.virtual_pads.empty()) detach_first_pad(p);
}

bool attach_virtual_pad() {
    return attach_virtual_pad(*platform_slot().lock());
}

void set_virtual_pad_axis(Platform& p, PadAxis axis, int16_t value) {
    if (p.virtual_pads.empty()) return;
    int32_t raw = value;
    if (axis == PadAxis::lefttrigger || axis == PadAxis::righttrigger)
        raw = std::clamp(int32_t{value}, 0, 32767) * 2 - 32767;
    SDL_JoystickSetVirtualAxis(p.virtual_pads.back(), static_cast<int>(axis),
                               static_cast<int16_t>(raw));
}

void set_virtual_pad_button(Platform& p, PadButton button, bool down) {
    if (p.virtual_pads.empty()) return;
    SDL_JoystickSetVirtualButton(p.virtual_pads.back(), static_cast<int>(button),
                                 down ? SDL_PRESSED : SDL_RELEASED);
}

void detach_virtual_pad(Platform& p) {
    detach_first_pad(p);
}

void set_virtual_pad_axis(PadAxis axis, int16_t value) {
    set_virtual_pad_axis(*platform_slot().lock(), axis, value);
}

void set_virtual_pad_button(PadButton button, bool down) {
    set_virtual_pad_button(*platform_slot().lock(), button, down);
}

void detach_virtual_pad() {
    detach_first_pad(*platform_slot().lock());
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
