// Spoken help: the screen is shaded, and one control after another stands out while its
// explanation plays.
#include "menu/help.h"

#include <cstdio>

#include "gfx/screen.h"
#include "menu/menu_util.h"
#include "menu/mod.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "xvga/sound.h"

namespace z8 {
namespace {

// Plays a spoken tour of the open form. play_help keeps a clear copy of page 0 in page 1, then for
// each entry shades page 0, brings one control back unshaded and presents it while the sample
// sounds. At the end page 1 restores page 0. Stop keys are waited out before and after, so the
// press that started the help does not end it, nor the ending press act on the form.
bool stop_key_held(const Menu& menu) {
    for (int32_t key : menu.stop_keys.codes())
        if (menu_key_held(key)) return true;
    return false;
}

void wait_stop_keys_released(Menu& menu) {
    while (stop_key_held(menu) && !poll(menu)) wait_step();
}

// Shows control i over the shaded screen.
void show_control(Menu& menu, int i) {
    const Control& c = menu.form.controls[static_cast<size_t>(i)];
    if (c.type == kPushButton) {
        const int32_t st = menu.form.state[static_cast<size_t>(i)];
        draw_button(menu, i, st == 1 || st == 4 ? kArmed : kNormal);
        return;
    }
    const Size s = control_size(menu, c.id);
    // Clipped to the screen: c.x = -10 with width 50 copies columns 0 to 40, and a control wholly
    // outside gives an empty range and is skipped.
    const int x0 = std::clamp(c.x, 0, kScreenW), x1 = std::clamp(c.x + s.width, 0, kScreenW);
    const int y0 = std::clamp(c.y, 0, kScreenH), y1 = std::clamp(c.y + s.height, 0, kScreenH);
    auto page = screen().lock();
    if (x0 < x1 && y0 < y1) copy_rect(page->pages[1], page->pages[0], x0, x1, y0, y1);
}

}  // namespace

void shade_page0() {
    auto s = screen().lock();
    Page& p = screen_page(*s, 0);
    // The same pixels are cleared on each call, so shading again only darkens the control shown
    // last.
    for (int y = 0; y < kScreenH; ++y)
        for (int x = y & 1; x < kScreenW; x += 2) p[static_cast<size_t>(y * kScreenW + x)] = 0;
}

void play_help(Menu& menu, std::span<const HelpEntry> list) {
    if (!menu.form.open || menu.form.controls.empty()) {
        log_line("play_help: empty form");
        return;
    }
    wait_stop_keys_released(menu);
    {
        auto s = screen().lock();
        copy_rect(s->pages[0], s->pages[1], 0, kScreenW, 0, kScreenH);
    }
    int channel = -1;
    bool stopped = false;
    for (const HelpEntry& entry : list) {
        // -1 ends the list early; other numbers outside the form are logged and skipped.
        if (entry.control == -1 || stopped) break;
        shade_page0();
        if (entry.control < 0 || entry.control >= static_cast<int>(menu.form.controls.size())) {
            log_line("play_help: illegal control " + std::to_string(entry.control));
            continue;
        }
        play_click(menu, channel, entry.sample);
        show_control(menu, entry.control);
        menu_present();
        // If no channel was given, the wait is skipped and the next entry follows at once.
        while (channel >= 0 && is_sound_playing(channel)) {
            game_clock().sleep_ms(10);
            if (poll(menu) || stop_key_held(menu)) {
                stopped = true;
                break;
            }
            menu_present();
        }
    }
    if (channel >= 0) stop_sound(channel);
    {
        auto s = screen().lock();
        copy_rect(s->pages[1], s->pages[0], 0, kScreenW, 0, kScreenH);
    }
    menu_present();
    wait_stop_keys_released(menu);
    redraw_controls(menu, true);
}

}  // namespace z8
