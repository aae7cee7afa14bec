// The menus' held-key seam, polling and presenting.
#include "menu/menu_util.h"

#include "gfx/screen.h"
#include "platform/clock.h"

namespace z8 {
namespace {

KeyHeldQuery g_key_held = key_held;

}  // namespace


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
    game_clock().sleep_ms(10);
}

void wait_step() {
    menu_present();
    game_clock().sleep_ms(5);
}

}  // namespace z8
