// The menus' held-key seam, polling and presenting.
#include "menu/menu_util.h"

#include <utility>

#include "gfx/screen.h"
#include "platform/clock.h"
#include "platform/single.h"

namespace z8 {
namespace {

// The held-key query the menus use: the platform's, or a test's (main thread only).
struct HeldQuery {
    KeyHeldQuery query = key_held;
};
Single<HeldQuery>& held_query() {
    static Single<HeldQuery> slot;
    return slot;
}

}  // namespace


KeyHeldQuery set_key_held_query(KeyHeldQuery query) {
    return std::exchange(held_query().lock()->query, query);
}

bool menu_key_held(int vk) {
    return held_query().get().query(vk);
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
