// Start-up failures and the headless mode: no display is used, so no message box can block.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gl.h"
#include "platform/sys.h"

namespace z8 {
namespace {

void forget_display() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
}

// Every operation of a missing window reports that there is none.
void expect_no_window() {
    std::vector<uint8_t> pixels(640 * 480), palette(768);
    EXPECT_FALSE(has_window());
    EXPECT_FALSE(present_screen(pixels, palette));
    EXPECT_FALSE(begin_3d_frame());
    EXPECT_FALSE(set_3d_viewport(0, 0, 640, 480));
    EXPECT_FALSE(present_overlay(pixels, palette, 255));
    finish_frame();
    EXPECT_EQ(drawable_size(), std::pair(0, 0));
    EXPECT_EQ(sdl_handle(), nullptr);
    EXPECT_FALSE(joysticks_available());
    EXPECT_FALSE(key_held(13));
    set_text_input(true);
    InputSnapshot s;
    s.key = 5;
    s.mouse_pressed = 1;
    EXPECT_FALSE(poll_input(s));
    EXPECT_EQ(s.key, 0);
    EXPECT_EQ(s.mouse_pressed, 0);
    EXPECT_EQ(s.quit, 0);
    EXPECT_FALSE(gl_loaded());
}

// Without a display SDL falls back to its offscreen driver, so failures are provoked by naming
// a driver that does not exist and one that has no OpenGL.
TEST(NoWindow, FailuresReturnSdlsErrorText) {
    struct Case {
        const char* driver;
        const char* error_part;
    };
    for (Case c : {Case{"nosuchdriver", "nosuchdriver"}, Case{"dummy", "OpenGL"}}) {
        forget_display();
        setenv("SDL_VIDEODRIVER", c.driver, 1);
        auto error = platform_init("Z8 Avire", 1, "", false);
        ASSERT_TRUE(error) << c.driver;
        EXPECT_NE(error->find(c.error_part), std::string::npos) << *error;
        expect_no_window();
        platform_shutdown();
    }
}

// SDL would run on its offscreen driver, where nobody sees the game: refused unless a driver
// was asked for by name (the tests' offscreen windows work as before).
TEST(NoWindow, WithoutADisplayAndNoDriverAskedForNoWindowOpens) {
    forget_display();
    auto error = platform_init("Z8 Avire", 1, "", false);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, kNoDisplayText);
    expect_no_window();
    platform_shutdown();
}

TEST(NoWindow, HeadlessOpensNothingAndLoadsNoGl) {
    forget_display();
    EXPECT_FALSE(platform_init("Z8 Avire", 1, "", true));
    expect_no_window();
    platform_shutdown();
}

TEST(GlTable, MissingFunctionNamesItAndStoresNothing) {
    static int fake;
    struct Case {
        const char* missing;
        const char* error;
    };
    for (Case c : {Case{"glGetString", "OpenGL: glGetString missing"},
                   Case{"glViewport", "OpenGL: glViewport missing"},
                   Case{"glFogfv", "OpenGL: glFogfv missing"}}) {
        static const char* missing;
        missing = c.missing;
        auto error = load_gl([](const char* name) -> void* {
            return std::string(name) == missing ? nullptr : &fake;
        });
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, c.error);
        EXPECT_FALSE(gl_loaded());
    }
    EXPECT_EXIT(gl(), testing::ExitedWithCode(101), "OpenGL not loaded");
}

TEST(GlTable, FirstCompleteTableStays) {
    static int first, second;
    EXPECT_FALSE(load_gl([](const char*) -> void* { return &first; }));
    EXPECT_FALSE(load_gl([](const char*) -> void* { return &second; }));
    ASSERT_TRUE(gl_loaded());
    EXPECT_EQ(reinterpret_cast<void*>(gl().glGetString), &first);
    EXPECT_EQ(reinterpret_cast<void*>(gl().glViewport), &first);
}

}  // namespace
}  // namespace z8
