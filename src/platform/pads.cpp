// Game controllers: opened by SDL's game-controller layer and told apart by instance id, so
// that pulling out one pad never makes another take its place under its index.
#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/platform_state.h"

namespace z8 {
namespace {

// An entry's index is its button's number, since pad_button_named casts the index straight to
// PadButton: "start" stands at 6. A new name has to go in at its enumerator's place.
constexpr std::string_view kButtonNames[] = {"a",
                                             "b",
                                             "x",
                                             "y",
                                             "back",
                                             "guide",
                                             "start",
                                             "leftstick",
                                             "rightstick",
                                             "leftshoulder",
                                             "rightshoulder",
                                             "dpup",
                                             "dpdown",
                                             "dpleft",
                                             "dpright"};
constexpr std::string_view kAxisNames[] = {"leftx",  "lefty",       "rightx",
                                           "righty", "lefttrigger", "righttrigger"};
static_assert(std::size(kButtonNames) == static_cast<size_t>(PadButton::count));
static_assert(std::size(kAxisNames) == static_cast<size_t>(PadAxis::count));
// read_pad casts its loop numbers to SDL's enums, so both numberings must agree; the last
// enumerators are compared here.
static_assert(static_cast<int>(PadButton::dpright) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(static_cast<int>(PadAxis::righttrigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

// The left stick moves the menu focus once it is past half way, and again only after it came
// back inside a quarter.
constexpr int16_t kMenuStickOn = 16384, kMenuStickOff = 8192;
constexpr int32_t kKeyTab = 9;  // ASCII, as the keyboard gives it

// Asks by instance id, because a device index can mean another pad after something is plugged in
// or pulled out.
bool is_open(const Platform& p, SDL_JoystickID id) {
    return std::any_of(p.pads.begin(), p.pads.end(),
                       [&](const auto& pad) { return pad.first == id; });
}

int32_t menu_key(int direction) {
    return direction < 0 ? kKeyBackTab : kKeyTab;
}

}  // namespace

// Closes pulled pads first, then opens new ones at the end of the list, so pads[0], the pad in
// use, stays the same until it is pulled itself. The caller holds the platform's lock.
void refresh_pads(Platform& p) {
    if (!p.window || !p.joysticks) return;
    // Brings SDL's idea of what is attached up to date, so the answers below do not depend on when
    // events were last polled.
    SDL_GameControllerUpdate();
    // `i` moves on only past a pad that stays; after an erase the next pad has slid into the same
    // index and is looked at there.
    for (size_t i = 0; i < p.pads.size();) {
        if (SDL_GameControllerGetAttached(p.pads[i].second)) {
            ++i;
            continue;
        }
        // Only the pad in use raises the flag; a spare one goes quietly. Ending the effect now
        // lets the pad that moves up to the front rumble at once.
        if (i == 0) {
            p.pad_pulled = true;
            p.rumble_until = game_clock().now_ms();  // its effect went with it
        }
        // The list holds bare pointers, so the controller must be closed before its entry goes.
        SDL_GameControllerClose(p.pads[i].second);
        p.pads.erase(p.pads.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        // Without the check by id, each call would add the same pad to the list again.
        if (!SDL_IsGameController(i) || is_open(p, SDL_JoystickGetDeviceInstanceID(i))) continue;
        // A pad that fails to open is left out of the list, so the next call tries it again.
        if (SDL_GameController* gc = SDL_GameControllerOpen(i))
            p.pads.emplace_back(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc)), gc);
    }
}

// Writes to `s` only when the event gives a key, so a key already there outlives events that mean
// nothing to the menu; of several that do, the last one stays.
void pad_event_to_key(Platform& p, const SDL_Event& e, InputSnapshot& s) {
    // Only the pad in use works the menus, as only it drives.
    const auto in_use = [&](SDL_JoystickID id) { return !p.pads.empty() && p.pads[0].first == id; };
    int32_t key = 0;
    if (e.type == SDL_CONTROLLERBUTTONDOWN && in_use(e.cbutton.which)) {
        switch (e.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_A:
                key = kKeyEnter;
                break;
            case SDL_CONTROLLER_BUTTON_B:
                key = kKeyEscape;
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_UP:
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                key = kKeyBackTab;
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                key = kKeyTab;
                break;
            default:
                break;
        }
    } else if (e.type == SDL_CONTROLLERAXISMOTION && in_use(e.caxis.which) &&
               e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        // One push gives one step: the values 20000, 12000, 20000 step down once, and only after a
        // value such as 5000 has set menu_stick back to 0 does the next push count. The gap
        // between the two limits keeps a trembling stick from stepping repeatedly.
        const int16_t v = e.caxis.value;
        if (p.menu_stick == 0 && (v >= kMenuStickOn || v <= -kMenuStickOn)) {
            p.menu_stick = v > 0 ? 1 : -1;
            key = menu_key(p.menu_stick);
        } else if (v > -kMenuStickOff && v < kMenuStickOff) {
            p.menu_stick = 0;
        }
    }
    if (key != 0) {
        s.key = key;
        s.key_from_pad = true;
    }
}

// Refreshing and reading happen under one lock, so the controller pointer cannot be closed by
// another thread in between. With no pad the reading goes back as it was constructed.
PadReading read_pad() {
    auto p = platform_slot().lock();
    PadReading r;
    refresh_pads(*p);
    if (p->pads.empty()) return r;
    SDL_GameController* gc = p->pads[0].second;
    r.present = true;
    r.id = p->pads[0].first;
    if (const char* name = SDL_GameControllerName(gc)) r.name = name;
    for (int a = 0; a < static_cast<int>(PadAxis::count); ++a)
        r.axes[static_cast<size_t>(a)] =
            SDL_GameControllerGetAxis(gc, static_cast<SDL_GameControllerAxis>(a));
    // Bit b stands for button number b: "start", number 6, sets 0x40.
    for (int b = 0; b < static_cast<int>(PadButton::count); ++b)
        if (SDL_GameControllerGetButton(gc, static_cast<SDL_GameControllerButton>(b)))
            r.buttons |= 1u << b;
    return r;
}

bool pad_pulled_out() {
    auto p = platform_slot().lock();
    refresh_pads(*p);
    // Reading clears the flag, so a pull is told once; two pulls between calls are told as one.
    return std::exchange(p->pad_pulled, false);
}

void rumble_pad(uint16_t low, uint16_t high, uint32_t ms) {
    auto p = platform_slot().lock();
    if (!p->rumble) return;
    refresh_pads(*p);
    if (p->pads.empty()) return;
    const uint32_t now = game_clock().now_ms();
    // The signed difference stays right when the millisecond counter wraps: with rumble_until at 5
    // and now at 0xFFFFFFFE it is -7, so the effect still counts as running.
    if (static_cast<int32_t>(now - p->rumble_until) < 0) return;  // one effect at a time
    SDL_GameController* gc = p->pads[0].second;
    if (!SDL_GameControllerHasRumble(gc)) return;
    set_virtual_rumble_ms(ms);
    // The end time moves only when SDL accepted the effect; after a refusal the next request is
    // not held back.
    if (SDL_GameControllerRumble(gc, low, high, ms) == 0) p->rumble_until = now + ms;
    set_virtual_rumble_ms(std::nullopt);
}

void set_rumble_enabled(bool on) {
    platform_slot().lock()->rumble = on;
}

// The user's file is optional, so its absence is passed over without a word, whereas
// add_pad_mappings logs a path it cannot read.
void add_user_pad_mappings() {
    if (!joysticks_available()) return;
    const auto dir = user_data_dir();
    if (!dir) return;
    const std::filesystem::path db = *dir / "gamecontrollerdb.txt";
    std::error_code ec;
    if (std::filesystem::is_regular_file(db, ec)) add_pad_mappings(db.string());
}

void add_pad_mappings(const std::string& path) {
    if (!joysticks_available()) return;
    // A regular file only: a FIFO would block the start, /dev/zero never end.
    std::error_code ec;
    // SDL returns the number of mappings added or -1, so a file that adds none is no failure.
    if (!std::filesystem::is_regular_file(path, ec) ||
        SDL_GameControllerAddMappingsFromFile(path.c_str()) < 0)
        log_line("pads: cannot read the mappings in " + path);
}

// The match is exact, capitals included. Test scripts use these names in their padbutton lines,
// and the axis names in padaxis lines.
std::optional<PadButton> pad_button_named(std::string_view name) {
    for (size_t i = 0; i < std::size(kButtonNames); ++i)
        if (kButtonNames[i] == name) return static_cast<PadButton>(i);
    return std::nullopt;
}

std::optional<PadAxis> pad_axis_named(std::string_view name) {
    for (size_t i = 0; i < std::size(kAxisNames); ++i)
        if (kAxisNames[i] == name) return static_cast<PadAxis>(i);
    return std::nullopt;
}

}  // namespace z8
