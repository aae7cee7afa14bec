// Small services of the menus: held-key questions (a seam tests can replace), polling and
// presenting.
#pragma once

#include <cstdint>

#include "platform/sys.h"

namespace z8 {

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
