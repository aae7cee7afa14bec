// The form engine with a made-up sprite set, a stepped clock and made-up held keys: the hit
// test, the order in which one snapshot is handled, text entry, the focus animation, the
// requesters' answers and the help walk.
#include "menu/forms.h"

#include <gtest/gtest.h>

#include <set>

#include "gfx/screen.h"
#include "menu/help.h"
#include "menu/menu_util.h"
#include "menu/mod.h"
#include "platform/clock.h"
#include "res/archive.h"
#include "xvga/font.h"
#include "xvga/font_fixture.h"

namespace z8 {
namespace {

std::set<int> g_held;

// The menus' time stands still unless a test moves it or a menu sleeps.
struct StillClock : Clock {
    uint32_t now = 1000;
    uint32_t now_ms() override { return now; }
    uint32_t peek_ms() const override { return now; }
    int64_t wall_seconds() override { return 1000000; }
    void sleep_ms(uint32_t ms) override { now += ms; }
};
StillClock g_clock;
bool fake_held(int vk) {
    return g_held.count(vk) > 0;
}

// Every sprite is a 100 x 40 block of one colour (its number), reference point in the middle;
// sprites past `count` are missing.
std::shared_ptr<SpriteArchive> block_sprites(size_t count) {
    auto set = std::make_shared<SpriteArchive>();
    for (size_t n = 1; n <= count; ++n) {
        Sprite s;
        s.width = 100;
        s.height = 40;
        s.x = 50;
        s.y = 20;
        s.pixels = std::vector<uint8_t>(100 * 40, static_cast<uint8_t>(n % 250));
        set->sprites.push_back(std::move(s));
    }
    return set;
}

InputSnapshot mouse(int x, int y, bool pressed, bool down, bool released) {
    InputSnapshot s;
    s.mouse_x = x;
    s.mouse_y = y;
    s.mouse_pressed = pressed;
    s.mouse_down = down;
    s.mouse_released = released;
    return s;
}
InputSnapshot key(int32_t code) {
    InputSnapshot s;
    s.mouse_x = -10;
    s.mouse_y = -10;
    s.key = code;
    return s;
}
InputSnapshot typed(std::string text, int32_t backspaces = 0) {
    InputSnapshot s = key(0);
    s.text = std::move(text);
    s.backspaces = backspaces;
    return s;
}

uint8_t pixel(int page, int x, int y) {
    auto s = screen().lock();
    return screen_page(*s, page)[static_cast<size_t>(y * kScreenW + x)];
}

class Forms : public ::testing::Test {
  protected:
    void SetUp() override {
        set_clock(&g_clock);
        old_keys_ = set_key_held_query(fake_held);
        g_held.clear();
        {
            auto s = screen().lock();
            for (Page& p : s->pages) clear_page(p, 0);
        }
        menu_ = Menu::create();
        menu_->sprites = block_sprites(340);
    }
    void TearDown() override {
        set_clock(nullptr);
        set_key_held_query(old_keys_);
    }
    int32_t handle(const InputSnapshot& s) { return handle_form_event(*menu_, s); }

    std::unique_ptr<Menu> menu_;
    KeyHeldQuery old_keys_ = nullptr;
};

TEST_F(Forms, HitTestTakesTheLastEnabledControlUnderThePoint) {
    // Buttons are 100 x 40 from their sprites; the list rows 505 x 24.
    const Control overlapping[] = {
        {button_id(ButtonSet::MstButtons, 0), 100, 100, kPushButton, 1},
        {button_id(ButtonSet::MstButtons, 1), 150, 110, kPushButton, 3},
        {area_id(AreaButtonSet::MstAreabuttons, 0), 0, 300, kAreaButton, 3},
        {button_id(ButtonSet::MstButtons, 2), 0, 310, kPushButton, 2},  // disabled
        kFormEnd,
    };
    open_form(*menu_, overlapping);
    struct Case {
        int x, y, hit;
    } cases[] = {
        {100, 100, 0}, {199, 139, 1},  {149, 120, 0},  {150, 110, 1},  // the later one wins
        {200, 120, 1}, {250, 120, -1},                                 // right edge excluded
        {99, 100, -1}, {100, 99, -1},  {150, 150, -1},                 // outside
        {10, 320, 2},  {504, 323, 2},  {505, 323, -1}, {10, 324, -1},  // disabled never hits
    };
    for (const Case& c : cases) EXPECT_EQ(hit_test(*menu_, c.x, c.y), c.hit) << c.x << "," << c.y;

    // A button whose sprite is missing keeps its -1 size and has no hit box.
    menu_ = Menu::create();
    menu_->sprites = block_sprites(5);
    open_form(*menu_, overlapping);
    EXPECT_EQ(hit_test(*menu_, 120, 120), -1);
    EXPECT_EQ(menu_->data.button(overlapping[0].id).width, -1);
}

TEST_F(Forms, PushButtonsNeedThePressAreaButtonsOnlyTheRelease) {
    open_form(*menu_, kFormMst);  // buttons 0-3 at (111, 413), (390, 413)...; rows 4-13
    struct Step {
        InputSnapshot in;
        int32_t result;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"press and release on it",
         {{mouse(120, 420, 1, 1, 0), -1}, {mouse(120, 420, 0, 0, 1), 0}}},
        {"one poll with both", {{mouse(400, 420, 1, 0, 1), 1}}},
        {"press elsewhere, release on it",
         {{mouse(5, 5, 1, 1, 0), -1}, {mouse(120, 420, 0, 0, 1), -1}}},
        {"press elsewhere, drag onto it, release",
         {{mouse(5, 5, 1, 1, 0), -1},
          {mouse(120, 420, 0, 1, 0), -1},
          {mouse(120, 420, 0, 0, 1), -1}}},
        {"press on a row, drag onto it, release",
         {{mouse(70, 142, 1, 1, 0), -1},
          {mouse(120, 420, 0, 1, 0), -1},
          {mouse(120, 420, 0, 0, 1), -1}}},
        {"press on it, release on another",
         {{mouse(120, 420, 1, 1, 0), -1}, {mouse(400, 420, 0, 0, 1), -1}}},
        {"press elsewhere, release on a row",
         {{mouse(5, 5, 1, 1, 0), -1}, {mouse(100, 141 + 24 * 3, 0, 0, 1), 7}}},
        {"press on a button, release on a row",
         {{mouse(120, 420, 1, 1, 0), -1}, {mouse(70, 142, 0, 0, 1), 4}}},
        {"release over nothing", {{mouse(120, 420, 1, 1, 0), -1}, {mouse(5, 5, 0, 0, 1), -1}}},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(handle(c.steps[i].in), c.steps[i].result) << c.what << " step " << i;
        EXPECT_EQ(menu_->form.armed, -1) << c.what;
    }
    // Holding the button down arms it (drawn in its armed look); a press takes the focus, a
    // row does not.
    handle(mouse(400, 420, 1, 1, 0));
    EXPECT_EQ(menu_->form.armed, 1);
    EXPECT_EQ(menu_->form.focus, 1);
    EXPECT_EQ(menu_->form.drawn[1], kArmed);
    handle(mouse(400, 420, 0, 0, 0));  // let go outside a release event: disarmed
    EXPECT_EQ(menu_->form.armed, -1);
    handle(mouse(70, 142, 1, 1, 0));
    EXPECT_EQ(menu_->form.focus, 1);
    EXPECT_EQ(menu_->form.armed, -1);
}

TEST_F(Forms, KeysGiveTheirResults) {
    open_form(*menu_, kFormMm);
    ASSERT_EQ(menu_->form.focus, 2);
    struct Case {
        int32_t key;
        std::set<int> held;
        int32_t result;
    } cases[] = {
        {kKeyEnter, {}, 2},
        {kKeySpace, {}, 2},
        {kKeyEscape, {}, kEscape},
        {kKeyUp, {}, kCursorUp},
        {kKeyDown, {}, kCursorDown},
        {kKeyLeft, {}, kCursorLeft},
        {kKeyRight, {}, kCursorRight},
        {'s', {}, -1},
        {'s', {18}, 2},
        {'S', {18}, 2},
        {'h', {18}, 0},
        {'n', {18}, 7},
        {'x', {18}, -1},
        {'b', {18, 16}, 3},
    };
    for (const Case& c : cases) {
        g_held = c.held;
        EXPECT_EQ(handle(key(c.key)), c.result) << c.key;
    }
    g_held.clear();
    // A button released in the same poll wins over the key.
    InputSnapshot both = mouse(10, 30, 1, 0, 1);
    both.key = kKeyEscape;
    EXPECT_EQ(handle(both), 1);
    // A disabled button cannot be reached by its hotkey; a quit beats everything.
    menu_->form.state[7] = kDisabled;
    g_held = {18};
    EXPECT_EQ(handle(key('n')), -1);
    InputSnapshot quit = key(kKeyEnter);
    quit.quit = 1;
    EXPECT_EQ(handle(quit), kQuit);
    drop_form(*menu_);
    EXPECT_EQ(handle(key(kKeyEnter)), -1);
}

TEST_F(Forms, TabWrapsOverPushButtonsAndSkipsAreasAndDisabledOnes) {
    open_form(*menu_, kFormMst);
    ASSERT_EQ(menu_->form.focus, 0);
    std::vector<int> forward;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(handle(key(kKeyTab)), -1);
        forward.push_back(menu_->form.focus);
    }
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 3, 0, 1}));
    g_held = {16};
    std::vector<int> backward;
    for (int i = 0; i < 3; ++i) {
        handle(key(kKeyTab));
        backward.push_back(menu_->form.focus);
    }
    EXPECT_EQ(backward, (std::vector<int>{0, 3, 2}));
    menu_->form.state[1] = kDisabled;
    handle(key(kKeyTab));
    EXPECT_EQ(menu_->form.focus, 0);
    // A form of areas only has nothing to focus.
    const Control rows[] = {{area_id(AreaButtonSet::MsAreabuttons, 0), 0, 0, kAreaButton, 3},
                            kFormEnd};
    open_form(*menu_, rows);
    EXPECT_EQ(handle(key(kKeyTab)), -1);
    EXPECT_EQ(menu_->form.focus, -1);
}

TEST_F(Forms, NameBoxReplacesTheDefaultAndTakesTwentyThreeAllowedCharacters) {
    open_form(*menu_, kFormReqi);
    set_focus(*menu_, 2);
    EXPECT_EQ(get_edit_box_text(*menu_, 2), "Speler");
    struct Case {
        const char* what;
        InputSnapshot in;
        std::string text;
    } cases[] = {
        {"first text replaces", typed("Jan"), "Jan"},
        {"more text appends", typed(" de"), "Jan de"},
        {"backspaces", typed("", 2), "Jan "},
        {"too many backspaces", typed("", 9), ""},
        {"disallowed characters", typed("A\xe9@#B_\"c"), "ABc"},
        {"the 24th character is refused", typed("defghijklmnopqrstuvwxyz"),
         "ABcdefghijklmnopqrstuvw"},
    };
    for (const Case& c : cases) {
        handle(c.in);
        EXPECT_EQ(get_edit_box_text(*menu_, 2), c.text) << c.what;
    }
    EXPECT_EQ(handle(key(kKeyEnter)), kEnterElsewhere);
    EXPECT_EQ(handle(key(kKeySpace)), -1);  // an ordinary key in the box

    // A backspace as the first key clears the default too.
    open_form(*menu_, kFormReqi);
    set_focus(*menu_, 2);
    handle(typed("", 1));
    EXPECT_EQ(get_edit_box_text(*menu_, 2), "");
}

TEST_F(Forms, FocusAnimationStepsOncePerPollAfterSixtyFiveMilliseconds) {
    open_form(*menu_, kFormMm);
    const ButtonDef& start = menu_->data.button(kFormMm[2].id);
    const uint32_t opened = g_clock.now;
    struct Case {
        uint32_t at;
        int frame;
    } cases[] = {{opened + 65, 0},  {opened + 66, 1},   {opened + 66, 1},  {opened + 100, 1},
                 {opened + 132, 2}, {opened + 1000, 3}, {opened + 1000, 3}};
    for (const Case& c : cases) {
        g_clock.now = c.at;
        handle(key(0));
        EXPECT_EQ(start.frame, c.frame) << c.at;
    }
    // Frame 2 of animation 32 (sprite 143) is on the screen at the button's place.
    EXPECT_EQ(pixel(0, 10, 130), 143);
    // Nine frames, then back to the first.
    for (int i = 0; i < 6; ++i) {
        g_clock.now += 70;
        handle(key(0));
    }
    EXPECT_EQ(start.frame, 0);
    // Buttons without a focus animation never step.
    set_focus(*menu_, 0);
    g_clock.now += 500;
    handle(key(0));
    EXPECT_EQ(menu_->data.button(kFormMm[0].id).frame, 0);
}

TEST_F(Forms, OpeningDrawsEveryButtonInItsState) {
    open_form(*menu_, kFormReqv);
    // "J" focused (frame 3 of animation 13: sprite 269), "N" normal (sprite 273), each centred
    // on its 100 x 40 box.
    EXPECT_EQ(pixel(0, 193, 307), 269 % 250);
    EXPECT_EQ(pixel(0, 444, 346), 273 % 250);
    EXPECT_EQ(pixel(0, 192, 307), 0);
    menu_->form.state[1] = kDisabled;
    redraw_controls(*menu_, false);
    EXPECT_EQ(pixel(0, 345, 307), 273 % 250);  // frame 2 of 14 is sprite 273 too
    EXPECT_EQ(menu_->form.drawn[1], kGreyed);
    EXPECT_EQ(menu_->form.drawn[0], kFocused);
}

TEST_F(Forms, AnimationFramesOutOfRangeFallBackToTheFirst) {
    struct Case {
        int anim, frame, sprite;
        bool logged;
    } cases[] = {{38, 0, 1, false},   {38, 5, 6, false},   {38, 6, 1, true},
                 {32, 8, 147, false}, {32, -1, 141, true}, {81, 1, 249, false}};
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(get_control_image_index(*menu_, c.anim, c.frame), c.sprite);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, c.logged ? "get_control_image_index: anim " + std::to_string(c.anim) +
                                      " has no frame " + std::to_string(c.frame) + "\n"
                                : "");
    }
    // Every animation has frames, and every frame is a sprite of the menu archive.
    for (int a = 0; a < kAnimCount; ++a) {
        ASSERT_GT(kAnims[static_cast<size_t>(a)].count, 0) << a;
        for (int f = 0; f < kAnims[static_cast<size_t>(a)].count; ++f)
            EXPECT_GE(get_control_image_index(*menu_, a, f), 1) << a << " " << f;
    }
}

TEST_F(Forms, HelpWalksToTheEndMarkerAndRestoresTheScreen) {
    testing::internal::CaptureStderr();
    play_help(*menu_, kHelpMm);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "play_help: empty form\n");

    {
        auto s = screen().lock();
        for (Page& p : s->pages) clear_page(p, 7);
    }
    open_form(*menu_, kFormMst);
    const HelpEntry list[] = {{"a.wav", 0}, {"b.wav", 14}, {"c.wav", -3},
                              {"d.wav", 3}, {"", -1},      {"e.wav", 99}};
    testing::internal::CaptureStderr();
    play_help(*menu_, list);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "play_help: illegal control 14\nplay_help: illegal control -3\n");
    // Page 0 is as it was: no checkerboard left, the buttons drawn again.
    EXPECT_EQ(pixel(0, 1, 0), 7);
    EXPECT_EQ(pixel(0, 0, 0), 7);
    EXPECT_EQ(pixel(0, 111, 413), 252 % 250);  // button 0 focused (frame 3 of animation 6)
}

TEST_F(Forms, ShadeIsACheckerboard) {
    clear_page(screen().lock()->pages[0], 9);
    shade_page0();
    for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {1, 1}, {639, 479}, {3, 5}})
        EXPECT_EQ(pixel(0, x, y), 0) << x << "," << y;
    for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {638, 479}, {639, 478}})
        EXPECT_EQ(pixel(0, x, y), 9) << x << "," << y;
}

TEST(FormTables, ShapesOfTheForms) {
    struct Case {
        std::span<const Control> form;
        size_t controls;
        int first_focus;
    } cases[] = {{kFormMm, 8, 2},   {kFormMst, 14, 0}, {kFormMns, 14, 0}, {kFormMc, 7, 0},
                 {kFormMcB, 6, 0},  {kFormMoA, 20, 0}, {kFormMoB, 20, 0}, {kFormMoC, 20, 0},
                 {kFormMs, 8, 0},   {kFormMds, 1, 0},  {kFormMdt, 1, 0},  {kFormMdc, 1, 0},
                 {kFormReqw, 1, 0}, {kFormReqv, 2, 0}, {kFormReqi, 3, 0}};
    auto menu = Menu::create();
    for (const Case& c : cases) {
        EXPECT_EQ(c.form.size(), c.controls + 1);
        EXPECT_EQ(c.form.back().type, kEndOfForm);
        open_form(*menu, c.form);
        EXPECT_EQ(menu->form.focus, c.first_focus);
    }
    // The options variants hide the choices their display mode lacks behind the 1x1 area 13.
    const ControlId none = area_id(AreaButtonSet::MoAreabuttons, 13);
    auto hidden = [&](std::span<const Control> f) {
        std::vector<int> v;
        for (size_t i = 0; i + 1 < f.size(); ++i)
            if (f[i].id == none) v.push_back(static_cast<int>(i));
        return v;
    };
    EXPECT_EQ(hidden(kFormMoA), (std::vector<int>{12, 13}));
    EXPECT_EQ(hidden(kFormMoB), (std::vector<int>{6, 7, 14, 15}));
    EXPECT_EQ(hidden(kFormMoC), (std::vector<int>{}));
    EXPECT_EQ(control_id_name(kFormMm[2].id), "Button(MmButtons, 2)");
    EXPECT_EQ(control_id_name(kFormMst[4].id), "AreaButton(MstAreabuttons, 0)");
    EXPECT_EQ(control_id_name(kFormReqi[2].id), "EditBox(ReqiEditBox, 0)");
}

// The name's edit box measures and draws its text in the style its form was opened with, not
// in the font and colours of the text drawn before it.
TEST_F(Forms, EditBoxDrawsInTheStyleOfItsForm) {
    if (!std::filesystem::exists(test::kLatoBlack)) GTEST_SKIP() << "needs fonts-lato";
    test::TempDir fonts;
    fonts.put(test::kLatoBlack, "ariblk.ttf");
    set_font_dir(fonts.path());
    ASSERT_EQ(load_font(1, "Arial Black", 13), kFontLoaded);
    ASSERT_EQ(load_font(2, "Arial Black", 23), kFontLoaded);
    Palette pal;
    pal.rgb[3 * 1] = 255;                                            // 1: red, the focused box
    pal.rgb[3 * 2] = pal.rgb[3 * 2 + 1] = pal.rgb[3 * 2 + 2] = 255;  // 2: white
    set_palette(pal);
    const TextStyle name{2, 0x000000, 0xF0FAFA, kFontOpaque};
    const TextStyle other{1, 0xFFFFFF, 0x0000FF, kFontTransparent};
    ASSERT_NE(text_width(name, "Speler"), text_width(other, "Speler"));
    {
        auto s = screen().lock();
        draw_text(s->pages[0], s->palette, other, 10, 10, "Speler");
    }

    g_clock.now = 1000;  // the cursor shows
    open_form(*menu_, kFormReqi, name);
    set_focus(*menu_, 2);
    // The default waits to be replaced: white over its width, then the cursor, then the red box.
    const int x = kFormReqi[2].x + 1, y = kFormReqi[2].y + 2;
    const int width = *text_width(name, "Speler");
    EXPECT_EQ(pixel(0, x + width, y), 2);      // the cursor
    EXPECT_EQ(pixel(0, x + width + 1, y), 1);  // the box
    int text = 0;                              // red letters on the white mark
    for (int c = x; c < x + width; ++c)
        for (int r = y; r < y + 20; ++r) text += pixel(0, c, r) == 1;
    EXPECT_GT(text, 0);
    unload_fonts();
    set_font_dir(std::nullopt);
}

}  // namespace
}  // namespace z8
