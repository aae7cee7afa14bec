// Real key presses for tests under X: the XTEST extension, loaded at run time, presses keys on
// the X server as a keyboard would, so they reach the game through SDL like any other.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <optional>
#include <string>

#include "platform/sys.h"

namespace z8::test {

class XKeyboard {
  public:
    // False without an X display, the XTEST library or an X11 window of the game.
    bool open() {
        if (!SDL_getenv("DISPLAY")) return false;
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY);
        void* xtst = dlopen("libXtst.so.6", RTLD_LAZY);
        if (!x11 || !xtst) return false;
        keysym_to_keycode_ =
            reinterpret_cast<decltype(keysym_to_keycode_)>(dlsym(x11, "XKeysymToKeycode"));
        sync_ = reinterpret_cast<decltype(sync_)>(dlsym(x11, "XSync"));
        fake_key_ = reinterpret_cast<decltype(fake_key_)>(dlsym(xtst, "XTestFakeKeyEvent"));
        if (!keysym_to_keycode_ || !sync_ || !fake_key_) return false;
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
            return false;
        display_ = info.info.x11.display;
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
        return true;
    }
    void* display() const { return display_; }
    // The key's code on this server's keymap, 0 when it has none.
    unsigned keycode(unsigned long keysym) const { return keysym_to_keycode_(display_, keysym); }
    // Presses (down) or releases the key of `keysym`; false when the keymap lacks it.
    bool key(unsigned long keysym, bool down) const {
        const unsigned code = keycode(keysym);
        if (code == 0) return false;
        fake_key_(display_, code, down ? 1 : 0, 0);
        sync_(display_, 0);
        return true;
    }

    // Starts the platform with its window and opens the keyboard on it; the reason to skip the
    // test when that cannot be (the platform is shut down again then).
    std::optional<std::string> start_game_window() {
        if (!SDL_getenv("DISPLAY")) return "no X display";
        if (auto error = platform_init("Z8 Avire test", 1, "", false)) return *error;
        if (open()) return std::nullopt;
        platform_shutdown();
        return "no XTEST library or no X11 window";
    }

  private:
    unsigned char (*keysym_to_keycode_)(void*, unsigned long) = nullptr;
    int (*fake_key_)(void*, unsigned, int, unsigned long) = nullptr;
    int (*sync_)(void*, int) = nullptr;
    void* display_ = nullptr;
};

}  // namespace z8::test
