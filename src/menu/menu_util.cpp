// The menus' clock and held-key seams, polling and presenting.
#include "menu/menu_util.h"

#include <chrono>
#include <thread>

#include "gfx/screen.h"

namespace z8 {
namespace {

uint32_t steady_now_ms() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

void thread_sleep_ms(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

MenuClock g_clock{steady_now_ms, thread_sleep_ms};
KeyHeldQuery g_key_held = key_held;

}  // namespace

MenuClock real_menu_clock() {
    return {steady_now_ms, thread_sleep_ms};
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
    present();
}

void idle_step() {
    menu_present();
    menu_sleep(10);
}

}  // namespace z8
