// Held keys from the real keyboard state: keys pressed on the X server through its XTEST
// extension (loaded at run time), read back with key_held.
#include <gtest/gtest.h>

// After gtest: the X headers that SDL_syswm.h brings define macros that clash with it.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include "platform/sys.h"

namespace z8 {
namespace {

// The few Xlib and XTEST entry points the test needs, without their headers.
struct XFunctions {
    unsigned char (*keysym_to_keycode)(void*, unsigned long);
    int (*fake_key)(void*, unsigned, int, unsigned long);
    int (*sync)(void*, int);
    bool load() {
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY);
        void* xtst = dlopen("libXtst.so.6", RTLD_LAZY);
        if (!x11 || !xtst) return false;
        keysym_to_keycode =
            reinterpret_cast<decltype(keysym_to_keycode)>(dlsym(x11, "XKeysymToKeycode"));
        sync = reinterpret_cast<decltype(sync)>(dlsym(x11, "XSync"));
        fake_key = reinterpret_cast<decltype(fake_key)>(dlsym(xtst, "XTestFakeKeyEvent"));
        return keysym_to_keycode && sync && fake_key;
    }
};

TEST(KeyboardX11, ModifiersOfEitherSideCount) {
    if (!SDL_getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    XFunctions x;
    if (!x.load()) GTEST_SKIP() << "no XTEST library";
    auto error = platform_init("Z8 Avire test", 1, "", false);
    ASSERT_FALSE(error) << *error;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    void* display = info.info.x11.display;
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);

    // Pumps events until key_held(vk) reads `want`, or gives up after a second.
    auto settles = [&](int vk, bool want) {
        for (int i = 0; i < 100; ++i) {
            InputSnapshot s;
            poll_input(s);
            if (key_held(vk) == want) return true;
            SDL_Delay(10);
        }
        return false;
    };
    struct Case {
        unsigned long keysym;
        int vk;
        int other_vk;  // a key that must stay up meanwhile
    };
    const Case cases[] = {
        {0xffe2, 16, 17},  // Shift_R
        {0xffe1, 16, 18},  // Shift_L
        {0xffe4, 17, 16},  // Control_R
        {0xffe9, 18, 17},  // Alt_L
        {0xff8d, 13, 32},  // KP_Enter
        {0xff0d, 13, 27},  // Return
        {0x0061, 65, 66},  // a
        {0xff51, 37, 39},  // Left
    };
    for (const Case& c : cases) {
        unsigned code = x.keysym_to_keycode(display, c.keysym);
        if (code == 0) continue;  // not on this server's keymap
        x.fake_key(display, code, 1, 0);
        x.sync(display, 0);
        EXPECT_TRUE(settles(c.vk, true)) << std::hex << c.keysym;
        EXPECT_FALSE(key_held(c.other_vk)) << std::hex << c.keysym;
        x.fake_key(display, code, 0, 0);
        x.sync(display, 0);
        EXPECT_TRUE(settles(c.vk, false)) << std::hex << c.keysym;
    }
    platform_shutdown();
}

}  // namespace
}  // namespace z8
