// Held keys from the real keyboard state: keys pressed on the X server through its XTEST
// extension (loaded at run time), read back with key_held.
#include <gtest/gtest.h>

// After gtest: the X headers that SDL_syswm.h brings define macros that clash with it.
#include "platform/sys.h"
#include "support/x_keyboard.h"

namespace z8 {
namespace {

TEST(KeyboardX11, ModifiersOfEitherSideCount) {
    test::XKeyboard x;
    if (auto skip = x.start_game_window()) GTEST_SKIP() << *skip;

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
        if (x.keycode(c.keysym) == 0) continue;  // not on this server's keymap
        x.key(c.keysym, true);
        EXPECT_TRUE(settles(c.vk, true)) << std::hex << c.keysym;
        EXPECT_FALSE(key_held(c.other_vk)) << std::hex << c.keysym;
        x.key(c.keysym, false);
        EXPECT_TRUE(settles(c.vk, false)) << std::hex << c.keysym;
    }
    platform_shutdown();
}

}  // namespace
}  // namespace z8
