// Small services of the menus: the one clock they read (a seam tests can step), held-key
// questions (a seam too), polling and presenting.
#pragma once

#include <cstdint>

#include "platform/sys.h"

namespace z8 {

// The menus' clock: milliseconds since start, and a sleep that advances it. By default the
// program's one clock (game_clock), so a stepped clock steps the menus too.
struct MenuClock {
    uint32_t (*now_ms)() = nullptr;
    void (*sleep_ms)(uint32_t ms) = nullptr;
};
// The default: game_clock's time and sleep.
MenuClock default_menu_clock();
// Replaces the clock; returns the one it replaced.
MenuClock set_menu_clock(MenuClock clock);
uint32_t menu_now_ms();
void menu_sleep(uint32_t ms);

// Whether a key (Windows virtual-key code) is held; key_held of the platform unless replaced.
using KeyHeldQuery = bool (*)(int vk);
KeyHeldQuery set_key_held_query(KeyHeldQuery query);
bool menu_key_held(int vk);

inline constexpr int kKeyTab = 9;
inline constexpr int kKeySpace = 32;

// Polls the platform's input into `snapshot`; true when a quit was requested.
bool menu_poll(InputSnapshot& snapshot);
// Presents page 0 with the palette when they or the window changed since the last time.
void menu_present();
// Presents and sleeps 10 ms: the idle step of every menu loop.
void idle_step();
// Presents and sleeps 5 ms: the step of every wait (a sound, a key or button release), so the
// window keeps being shown while the menus wait and does not look frozen.
void wait_step();

}  // namespace z8
