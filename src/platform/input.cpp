// Events into the per-frame InputSnapshot, held keys by Windows virtual-key code, text input.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/clock.h"
#include "platform/platform_state.h"

namespace z8 {
namespace {

// Set when the window is closed; every loop ends on it. Like all the hooks below, main thread only.
Single<bool>& quit_flag() {
    static Single<bool> slot;
    return slot;
}

Single<ScreenshotHandler>& screenshot_handler() {
    static Single<ScreenshotHandler> slot;
    return slot;
}

Single<FullscreenObserver>& fullscreen_observer() {
    static Single<FullscreenObserver> slot;
    return slot;
}

Single<FocusObserver>& focus_observer() {
    static Single<FocusObserver> slot;
    return slot;
}

// Whether looking away pauses (a setting): off, the focus observer and window_away stay quiet.
struct LookAway {
    bool enabled = true;
};
Single<LookAway>& look_away() {
    static Single<LookAway> slot;
    return slot;
}

struct VkRange {
    int first_vk, last_vk, first_scancode;
};

// Windows virtual-key codes (saved controls) to SDL scancodes.
constexpr std::array<VkRange, 18> kVkTable = {{
    {65, 90, SDL_SCANCODE_A},
    {49, 57, SDL_SCANCODE_1},
    {112, 123, SDL_SCANCODE_F1},
    {97, 105, SDL_SCANCODE_KP_1},
    {8, 8, SDL_SCANCODE_BACKSPACE},
    {9, 9, SDL_SCANCODE_TAB},
    {13, 13, SDL_SCANCODE_RETURN},
    {16, 16, SDL_SCANCODE_LSHIFT},
    {17, 17, SDL_SCANCODE_LCTRL},
    {18, 18, SDL_SCANCODE_LALT},
    {27, 27, SDL_SCANCODE_ESCAPE},
    {32, 32, SDL_SCANCODE_SPACE},
    {37, 37, SDL_SCANCODE_LEFT},
    {38, 38, SDL_SCANCODE_UP},
    {39, 39, SDL_SCANCODE_RIGHT},
    {40, 40, SDL_SCANCODE_DOWN},
    {48, 48, SDL_SCANCODE_0},
    {96, 96, SDL_SCANCODE_KP_0},
}};

// Appends the Latin-1 characters of UTF-8 text; others are dropped, and so is the rest of a
// damaged sequence.
void append_latin1(std::string& out, const char* utf8) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s) {
        uint32_t cp;
        int len;
        if (*s < 0x80) {
            cp = *s;
            len = 1;
        } else if ((*s & 0xe0) == 0xc0) {
            cp = *s & 0x1f;
            len = 2;
        } else if ((*s & 0xf0) == 0xe0) {
            cp = *s & 0x0f;
            len = 3;
        } else if ((*s & 0xf8) == 0xf0) {
            cp = *s & 0x07;
            len = 4;
        } else {
            ++s;
            continue;
        }
        int i = 1;
        for (; i < len && (s[i] & 0xc0) == 0x80; ++i) cp = (cp << 6) | (s[i] & 0x3f);
        if (i < len) {  // truncated sequence
            s += i;
            continue;
        }
        s += len;
        if (cp <= 255 && out.size() <= 30) out.push_back(static_cast<char>(cp));
    }
}

void store_mouse(Platform& p, int mx, int my) {
    // Mouse positions come in window units, the picture is placed in drawable pixels; they
    // differ on a high-density display.
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(p.window, &ww, &wh);
    SDL_GL_GetDrawableSize(p.window, &dw, &dh);
    if (ww > 0 && wh > 0 && (ww != dw || wh != dh)) {
        mx = static_cast<int>(static_cast<int64_t>(mx) * dw / ww);
        my = static_cast<int>(static_cast<int64_t>(my) * dh / wh);
    }
    auto [x, y] = window_to_screen(mx, my, dw, dh, p.scaling);
    p.mouse_x = x;
    p.mouse_y = y;
}

void handle_event(Platform& p, const SDL_Event& e, InputSnapshot& s) {
    switch (e.type) {
        case SDL_QUIT:
            quit_flag().set(true);
            break;
        case SDL_KEYDOWN: {
            SDL_Keycode sym = e.key.keysym.sym;
            bool alt_enter =
                (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
            if (sym == SDLK_F11 || alt_enter) {
                // The switch is the window's business; the game does not see the key.
                if (!e.key.repeat) {
                    toggle_fullscreen(p);
                    p.fullscreen_change =
                        (SDL_GetWindowFlags(p.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                }
                break;
            }
            // F12 alone: with Ctrl it belongs to the race's view keys.
            if (sym == SDLK_F12 && !e.key.repeat && !(e.key.keysym.mod & KMOD_CTRL))
                p.screenshot_wanted = true;
            s.key = key_code_for(sym);
            s.key_from_pad = false;
            if (sym == SDLK_BACKSPACE) ++s.backspaces;
            break;
        }
        case SDL_TEXTINPUT:
            append_latin1(s.text, e.text.text);
            break;
        case SDL_MOUSEMOTION:
            store_mouse(p, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            store_mouse(p, e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                p.mouse_held = true;
                s.mouse_pressed = 1;
            } else {
                p.mouse_held = false;
                s.mouse_released = 1;
            }
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_RESTORED:
                    p.frame_wanted = true;
                    break;
                // Looking away and back: the race pauses, the sound goes quiet.
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    p.away_since_asked = true;
                    if (p.focused) p.focus_change = false;
                    p.focused = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (!p.focused) p.focus_change = true;
                    p.focused = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERAXISMOTION:
            pad_event_to_key(p, e, s);
            break;
        default:
            break;
    }
}

}  // namespace

int32_t key_code_for(int32_t sdl_keycode) {
    switch (sdl_keycode) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return kKeyEnter;
        case SDLK_ESCAPE:
            return kKeyEscape;
        case SDLK_UP:
            return kKeyUp;
        case SDLK_DOWN:
            return kKeyDown;
        case SDLK_LEFT:
            return kKeyLeft;
        case SDLK_RIGHT:
            return kKeyRight;
        default:
            return sdl_keycode >= 1 && sdl_keycode <= 127 ? sdl_keycode : 0;
    }
}

int vk_to_scancode(int vk) {
    for (const VkRange& r : kVkTable)
        if (vk >= r.first_vk && vk <= r.last_vk) return r.first_scancode + (vk - r.first_vk);
    return 0;
}

std::pair<int, int> window_to_screen(int mx, int my, int w, int h, Scaling mode) {
    Letterbox box = screen_box(w, h, mode);
    int x = box.w == 0 ? 0 : static_cast<int>(static_cast<int64_t>(mx - box.x) * kScreenW / box.w);
    // The box's y counts from the bottom; the mouse's from the top.
    const int top = h - box.y - box.h;
    int y = box.h == 0 ? 0 : static_cast<int>(static_cast<int64_t>(my - top) * kScreenH / box.h);
    return {x, y};
}

bool poll_input(InputSnapshot& s) {
    s.mouse_pressed = 0;
    s.mouse_released = 0;
    s.key = 0;
    s.key_from_pad = false;
    s.backspaces = 0;
    s.text.clear();
    std::vector<std::string> shots;
    std::optional<bool> focus_change, fullscreen_change;
    {
        auto p = platform_slot().lock();
        if (p->window) {
            run_script_step(*p, shots);
            refresh_pads(*p);  // a pad sends its events once it is opened
            SDL_Event e;
            while (SDL_PollEvent(&e)) handle_event(*p, e, s);
            s.mouse_x = p->mouse_x;
            s.mouse_y = p->mouse_y;
            s.mouse_down = p->mouse_held ? 1 : 0;
            // A loss and a gain within one poll cancel out.
            if (p->focus_change && *p->focus_change != p->focused) p->focus_change.reset();
            focus_change = std::exchange(p->focus_change, std::nullopt);
            fullscreen_change = std::exchange(p->fullscreen_change, std::nullopt);
        }
    }
    // Observers, like the screenshot handler, run with the platform (and their slot) released.
    if (focus_change && look_away().get().enabled)
        if (auto observer = focus_observer().get()) observer(*focus_change);
    if (fullscreen_change)
        if (auto observer = fullscreen_observer().get()) observer(*fullscreen_change);
    // The handler draws from the screen, not the platform; it runs with the platform released.
    if (!shots.empty())
        if (auto handler = screenshot_handler().get())
            for (const std::string& path : shots) handler(path);
    const bool quit = quit_flag().get();
    s.quit = quit ? 1 : 0;
    return quit;
}

bool quit_requested() {
    return quit_flag().get();
}

bool key_held(int vk) {
    auto p = platform_slot().lock();
    if (!p->window) return false;
    const ScriptState& script = p->script;
    if (vk == 18 && script.alt) return true;
    if (vk == 16 && script.shift) return true;
    SDL_PumpEvents();
    int scancode = vk_to_scancode(vk);
    if (scancode == 0) return false;
    // The clock is read only for a key the script pressed, as a stepped clock moves on reads.
    const auto scripted = [&] {
        return scancode == script.key_scancode ||
               std::any_of(script.holds.begin(), script.holds.end(),
                           [&](const ScriptHold& h) { return h.scancode == scancode; });
    };
    if (scripted()) {
        const uint32_t now = game_clock().now_ms();
        if (scancode == script.key_scancode && now < script.key_release) return true;
        for (const ScriptHold& h : script.holds)
            if (h.scancode == scancode && now < h.end) return true;
    }
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    switch (vk) {
        case 13:
            return keys[SDL_SCANCODE_RETURN] || keys[SDL_SCANCODE_KP_ENTER];
        case 16:
            return keys[SDL_SCANCODE_LSHIFT] || keys[SDL_SCANCODE_RSHIFT];
        case 17:
            return keys[SDL_SCANCODE_LCTRL] || keys[SDL_SCANCODE_RCTRL];
        case 18:
            return keys[SDL_SCANCODE_LALT] || keys[SDL_SCANCODE_RALT];
        default:
            return keys[scancode] != 0;
    }
}

void set_text_input(bool on) {
    auto p = platform_slot().lock();
    if (!p->window) return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void set_fullscreen_observer(FullscreenObserver observer) {
    fullscreen_observer().set(std::move(observer));
}

void set_focus_observer(FocusObserver observer) {
    focus_observer().set(std::move(observer));
}

bool window_away() {
    auto p = platform_slot().lock();
    const bool away = p->away_since_asked || !p->focused;
    p->away_since_asked = false;
    return away && look_away().get().enabled;
}

void set_look_away_enabled(bool on) {
    look_away().lock()->enabled = on;
}

void set_cursor_visible(bool visible) {
    auto p = platform_slot().lock();
    if (p->window) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void set_screenshot_handler(ScreenshotHandler handler) {
    screenshot_handler().set(std::move(handler));
}

}  // namespace z8
