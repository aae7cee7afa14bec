// The indexed screen as it reaches the window: exact colours, letterbox after resizing, the
// overlay's transparent colour over the 3D picture. Read back with glshot, before the swap.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/gl.h"
#include "platform/sys.h"
#include "support/temp_dir.h"

namespace z8 {
namespace {

constexpr uint8_t kSeeThrough = 255;

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// 8x8 blocks of 80x60 pixels, block k of colour k; palette entries all different, with
// (255, 0, 255) at 7 to show that no 6-bit scaling happens and 255 free for the overlay test.
struct Picture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kScreenW * kScreenH);
    std::array<uint8_t, 768> palette{};
    Picture() {
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x) pixels[y * kScreenW + x] = index_at(x, y);
        for (int i = 0; i < 256; ++i) {
            palette[3 * i] = static_cast<uint8_t>(i * 3 + 1);
            palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
            palette[3 * i + 2] = static_cast<uint8_t>(i ^ 0x5a);
        }
        palette[21] = 255, palette[22] = 0, palette[23] = 255;
    }
    static uint8_t index_at(int x, int y) {
        int k = x / 80 + 8 * (y / 60);
        return static_cast<uint8_t>(k == 9 ? kSeeThrough : k == 10 ? 0 : k);
    }
    Rgb colour(int x, int y) const {
        int i = index_at(x, y);
        return {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    }
};

// What the glshot writer saw: the letterbox picture and the whole drawable, rows from the top.
struct Capture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    int full_w = 0, full_h = 0;
    std::vector<uint8_t> full;
    Rgb at(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        return {p[0], p[1], p[2]};
    }
    Rgb full_at(int x, int y) const {  // y from the top
        const uint8_t* p = &full[(static_cast<size_t>(full_h - 1 - y) * full_w + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// The X11 variant needs the display that xvfb-run provides.
bool no_display() {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    return driver && std::string(driver) == "x11" && !SDL_getenv("DISPLAY");
}

// Built once for each video driver; the suite names tell the two apart.
class PresentFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        if (no_display()) GTEST_SKIP() << "no X display";
        auto error = platform_init("Z8 Avire test", 1, "", false);
        ASSERT_FALSE(error) << *error;
        set_glshot_writer([this](const std::string&, std::span<const uint8_t> rgb, int w, int h) {
            capture_.w = w;
            capture_.h = h;
            capture_.rgb.assign(rgb.begin(), rgb.end());
            // The platform is busy finishing the frame; ask SDL directly.
            int fw = 0, fh = 0;
            SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &fw, &fh);
            capture_.full_w = fw;
            capture_.full_h = fh;
            capture_.full.assign(static_cast<size_t>(fw) * fh * 3, 0);
            gl().glReadPixels(0, 0, fw, fh, GL_RGB, GL_UNSIGNED_BYTE, capture_.full.data());
        });
    }
    void TearDown() override {
        if (!has_window()) return;
        set_glshot_writer(nullptr);
        platform_shutdown();
    }

    // Asks for a glshot of the next finished frame.
    void request_glshot() {
        test::write_file(dir_ / "glshot.txt", "glshot window.png\n");
        load_script((dir_ / "glshot.txt").string());
        InputSnapshot input;
        poll_input(input);
    }

    void resize(int w, int h) {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        ASSERT_NE(window, nullptr);
        SDL_SetWindowSize(window, w, h);
        // The new size reaches the GL drawable after a few frames and events.
        for (int i = 0; i < 20; ++i) {
            InputSnapshot input;
            poll_input(input);
            present_screen(picture_.pixels, picture_.palette);
            if (drawable_size() == std::pair(w, h)) break;
            SDL_Delay(20);
        }
        ASSERT_EQ(drawable_size(), std::pair(w, h));
        settle();
    }

    // GL's surface follows the window a frame or two after SDL reports the new size.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            InputSnapshot input;
            poll_input(input);
            present_screen(picture_.pixels, picture_.palette);
            SDL_Delay(20);
        }
    }

    void expect_picture(const Capture& c) {
        ASSERT_EQ(c.w, kScreenW);
        ASSERT_EQ(c.h, kScreenH);
        int wrong = 0;
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x)
                if (!(c.at(x, y) == picture_.colour(x, y)) && ++wrong < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y;
        EXPECT_EQ(wrong, 0);
    }

    test::TempDir dir_;
    Picture picture_;
    Capture capture_;
};

class Z8_PRESENT_SUITE : public PresentFixture {};

TEST_F(Z8_PRESENT_SUITE, ShowsExactPaletteColoursLetterboxed) {
    struct Case {
        int w, h;          // window size, 0 for the size at start
        int bar_x, bar_y;  // width of the left bar, height of the top bar
    };
    // Resizing needs a real window system; the offscreen driver keeps its surface size.
    bool can_resize = std::string(SDL_GetCurrentVideoDriver()) != "offscreen";
    for (Case c : {Case{0, 0, 0, 0}, Case{1000, 480, 180, 0}, Case{640, 960, 0, 240}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        if (c.w) {
            if (!can_resize) continue;
            resize(c.w, c.h);
        }
        request_glshot();
        ASSERT_TRUE(present_screen(picture_.pixels, picture_.palette));
        expect_picture(capture_);
        // The picture sits at the letterbox; the bars around it are black.
        EXPECT_EQ(capture_.full_at(c.bar_x + 5, c.bar_y + 5), picture_.colour(5, 5));
        EXPECT_EQ(capture_.full_at(c.bar_x + 639, c.bar_y + 479), picture_.colour(639, 479));
        if (c.bar_x) {
            EXPECT_EQ(capture_.full_at(c.bar_x - 1, 100), (Rgb{0, 0, 0}));
            EXPECT_EQ(capture_.full_at(c.bar_x + 640, 100), (Rgb{0, 0, 0}));
            EXPECT_EQ(capture_.full_at(capture_.full_w - 1, 100), (Rgb{0, 0, 0}));
        }
        if (c.bar_y) {
            EXPECT_EQ(capture_.full_at(100, c.bar_y - 1), (Rgb{0, 0, 0}));
            EXPECT_EQ(capture_.full_at(100, c.bar_y + 480), (Rgb{0, 0, 0}));
            EXPECT_EQ(capture_.full_at(100, 0), (Rgb{0, 0, 0}));
        }
    }
}

// The 3D picture (here a green clear inside a 3D viewport) shows only through colour 255.
TEST_F(Z8_PRESENT_SUITE, OverlayShowsThreeDOnlyThroughTransparentColour) {
    bool can_resize = std::string(SDL_GetCurrentVideoDriver()) != "offscreen";
    if (can_resize) resize(1000, 480);
    const Rgb green{0, 255, 0};
    // The viewport covers screen columns 80..559, rows 60..299: blocks 1..6 of rows 1..4.
    ASSERT_TRUE(begin_3d_frame());
    ASSERT_TRUE(set_3d_viewport(80, 60, 480, 240));
    gl().glClearColor(0, 1, 0, 1);
    gl().glClear(GL_COLOR_BUFFER_BIT);
    request_glshot();
    ASSERT_TRUE(present_overlay(picture_.pixels, picture_.palette, kSeeThrough));
    finish_frame();
    ASSERT_EQ(capture_.w, kScreenW);
    for (int y = 0; y < kScreenH; y += 3)
        for (int x = 0; x < kScreenW; x += 3) {
            Rgb want = picture_.colour(x, y);
            if (Picture::index_at(x, y) == kSeeThrough) {
                bool inside = x >= 80 && x < 560 && y >= 60 && y < 300;
                want = inside ? green : Rgb{0, 0, 0};
            }
            ASSERT_EQ(capture_.at(x, y), want) << x << "," << y;
        }
}

// A race's overlay changes a little from frame to frame, and only what changed is converted and
// only the parts that hold something are drawn: every frame must still show exactly its picture.
TEST_F(Z8_PRESENT_SUITE, OverlayFollowsEveryChangeExactly) {
    const Rgb green{0, 255, 0};
    std::vector<uint8_t> hud(static_cast<size_t>(kScreenW) * kScreenH, kSeeThrough);
    auto box = [&](int x0, int y0, int x1, int y1, uint8_t colour) {
        for (int y = y0; y < y1; ++y) std::fill_n(hud.begin() + y * kScreenW + x0, x1 - x0, colour);
    };
    auto palette = picture_.palette;
    auto expect_frame = [&](const char* what) {
        ASSERT_TRUE(begin_3d_frame());
        ASSERT_TRUE(set_3d_viewport(0, 0, kScreenW, kScreenH));
        gl().glClearColor(0, 1, 0, 1);
        gl().glClear(GL_COLOR_BUFFER_BIT);
        request_glshot();
        ASSERT_TRUE(present_overlay(hud, palette, kSeeThrough));
        finish_frame();
        ASSERT_EQ(capture_.w, kScreenW) << what;
        int wrong = 0;
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x) {
                const uint8_t i = hud[static_cast<size_t>(y) * kScreenW + x];
                const Rgb want = i == kSeeThrough
                                     ? green
                                     : Rgb{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
                if (!(capture_.at(x, y) == want) && ++wrong < 4)
                    ADD_FAILURE() << what << ": pixel " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0) << what;
    };
    expect_frame("all transparent");
    box(8, 4, 90, 22, 3);                // a clock, across tile edges
    box(0, 300, kScreenW, kScreenH, 7);  // a dashboard
    box(639, 0, 640, 1, 0);              // one black pixel in a corner
    expect_frame("first picture");
    box(8, 4, 90, 22, kSeeThrough);  // the clock moves and changes
    box(17, 5, 33, 21, 5);
    box(200, 150, 201, 151, 9);  // a pixel alone in the middle of a tile
    expect_frame("some rows changed");
    box(20, 8, 30, 12, 3);  // the clock and the dashboard's gauge, the rows between them kept
    box(300, 400, 340, 470, 2);
    expect_frame("rows at the top and the bottom changed");
    expect_frame("nothing changed");
    palette[3 * 5] = 255, palette[3 * 5 + 1] = 255, palette[3 * 5 + 2] = 255;
    expect_frame("another palette");
    box(0, 300, kScreenW, kScreenH, kSeeThrough);  // the dashboard goes
    box(639, 0, 640, 1, kSeeThrough);
    expect_frame("rows cleared");
}

// At 1920x1080 the layer's pixels are 2.25 screen pixels wide. Columns of one-pixel stripes
// show how each mode spends them: nearest in uneven runs of 2 and 3, whole multiples in runs of
// 2 in a smaller box, sharp as evenly weighted stripes with at most a blended pixel at each edge.
TEST_F(Z8_PRESENT_SUITE, ScalingModesAtFullHd) {
    if (std::string(SDL_GetCurrentVideoDriver()) == "offscreen") GTEST_SKIP() << "cannot resize";
    Picture stripes;
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x) stripes.pixels[y * kScreenW + x] = (x & 1) ? 1 : 0;
    stripes.palette[0] = stripes.palette[1] = stripes.palette[2] = 0;
    stripes.palette[3] = stripes.palette[4] = stripes.palette[5] = 255;
    picture_ = stripes;
    resize(1920, 1080);
    struct Case {
        Scaling mode;
        int box_w;
        double least, most;  // bounds of the stripes' weights in screen pixels
        bool reached;          // both bounds are met by some stripe
    };
    for (Case c : {Case{Scaling::nearest, 1440, 2, 3, true}, Case{Scaling::integer, 1280, 2, 2, true},
                   Case{Scaling::sharp, 1440, 2.2, 2.3, false}}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
        set_scaling(c.mode);
        settle();
        request_glshot();
        ASSERT_TRUE(present_screen(stripes.pixels, stripes.palette));
        ASSERT_EQ(capture_.w, c.box_w);
        // Each white stripe's weight: the sum of its brightness between two pure black pixels.
        std::vector<double> weights;
        double sum = 0;
        bool inside = false, black = false;
        for (int x = 0; x < capture_.w; ++x) {
            const int v = capture_.at(x, capture_.h / 2).r;
            if (v == 0) {
                if (inside && !black) weights.push_back(sum);
                sum = 0;
                inside = black = true;  // the first stripe may be cut by the box's edge
            } else {
                sum += v / 255.0;
                black = false;
            }
        }
        ASSERT_GT(weights.size(), 300u);
        const auto [least, most] = std::minmax_element(weights.begin(), weights.end());
        EXPECT_GE(*least, c.least - 0.01);
        EXPECT_LE(*most, c.most + 0.01);
        if (c.reached) {
            EXPECT_LE(*least, c.least + 0.01);
            EXPECT_GE(*most, c.most - 0.01);
        }
    }
    set_scaling(Scaling::nearest);
}

TEST_F(Z8_PRESENT_SUITE, WindowFollowsScale) {
    platform_shutdown();  // the fixture's window
    struct Case {
        unsigned scale;
        int w, h;
    };
    for (Case c : {Case{0, 640, 480}, Case{2, 1280, 960}}) {
        auto error = platform_init("Z8 Avire test", c.scale, "", false);
        ASSERT_FALSE(error) << *error;
        EXPECT_EQ(drawable_size(), std::pair(c.w, c.h)) << "scale " << c.scale;
        EXPECT_NE(sdl_handle(), nullptr);
        platform_shutdown();
        EXPECT_FALSE(has_window());
    }
}

}  // namespace
}  // namespace z8
