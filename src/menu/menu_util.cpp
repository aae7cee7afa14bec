// The menus' clock and held-key seams, polling and presenting.
#include "menu/menu_util.h"

#include "gfx/screen.h"
#include "platform/clock.h"

namespace z8 {
namespace {

uint32_t game_now_ms() {
    return game_clock().now_ms();
}

void game_sleep_ms(uint32_t ms) {
    game_clock().sleep_ms(ms);
}

MenuClock g_clock{game_now_ms, game_sleep_ms};
KeyHeldQuery g_key_held = key_held;

}  // namespace

MenuClock default_menu_clock() {
    return {game_now_ms, game_sleep_ms};
}

MenuClock set_menu_clock(MenuClock clock) {
    MenuClock old = g_clock;
    g_clock = clock;
    return old;
}

uint32_t menu_now_ms() {
    return g_clock.now_ms();
}

void menu_sleep(uint32_t ms) {
    g_clock.sleep_ms(ms);
}

KeyHeldQuery set_key_held_query(KeyHeldQuery query) {
    KeyHeldQuery old = g_key_held;
    g_key_held = query;
    return old;
}

bool menu_key_held(int vk) {
    return g_key_held(vk);
}

bool menu_poll(InputSnapshot& snapshot) {
    return poll_input(snapshot);
}

void menu_present() {
    present_if_changed();
}

void idle_step() {
    menu_present();
    menu_sleep(10);
}

void wait_step() {
    menu_present();
    menu_sleep(5);
}

}  // namespace z8
