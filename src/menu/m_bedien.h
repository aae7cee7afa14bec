// The controls screen: input device and key assignment.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "menu/mod.h"

namespace z8 {

void run_controls_screen(Menu& menu);

// The key-name table: what a key box shows for a key code (Windows virtual-key numbers).
struct KeyName {
    std::string_view name;
    int32_t code;
};
inline constexpr std::array<KeyName, 43> kKeyNames{{
    {"   ", -1},       {" A ", 65},       {" B ", 66},       {" C ", 67},       {" D ", 68},
    {" E ", 69},       {" F ", 70},       {" G ", 71},       {" H ", 72},       {" I ", 73},
    {" J ", 74},       {" K ", 75},       {" L ", 76},       {" M ", 77},       {" N ", 78},
    {" O ", 79},       {" P ", 80},       {" Q ", 81},       {" R ", 82},       {" S ", 83},
    {" T ", 84},       {" U ", 85},       {" V ", 86},       {" W ", 87},       {" X ", 88},
    {" Y ", 89},       {" Z ", 90},       {"NUMPAD 0", 96},  {"NUMPAD 1", 97},  {"NUMPAD 2", 98},
    {"NUMPAD 3", 99},  {"NUMPAD 4", 100}, {"NUMPAD 5", 101}, {"NUMPAD 6", 102}, {"NUMPAD 7", 103},
    {"NUMPAD 8", 104}, {"NUMPAD 9", 105}, {"Omhoog", 38},    {"Omlaag", 40},    {"Rechts", 39},
    {"Links", 37},     {"SPACE", 32},     {"ENTER", 13},
}};

// The car-action boxes: name and rectangle; the screen draws and assigns the first four.
struct CarActionBox {
    std::string_view name;
    int32_t x1, y1, x2, y2;
};
inline constexpr std::array<CarActionBox, 6> kCarActionBoxes{{
    {"LINKS", 359, 181, 455, 215},
    {"RECHTS", 492, 181, 588, 215},
    {"GAS", 492, 291, 588, 325},
    {"REM", 359, 291, 455, 325},
    {"TOETER", 477, 212, 573, 246},
    {"AKTIE", 303, 212, 399, 246},
}};
inline constexpr int kAssignedBoxes = 4;

// The name of the first entry with this code; the blank first entry when none has it.
std::string_view key_name(int32_t code);

// The first entry of 1-42 (in table order) whose key `held` reports down; none: -1.
int held_key_entry(bool (*held)(int vk));

// The index of a box other than `box` that already holds `code`, or -1.
int box_holding(const std::array<int32_t, kAssignedBoxes>& keys, int box, int32_t code);

}  // namespace z8
