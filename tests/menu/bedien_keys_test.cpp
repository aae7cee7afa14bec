// The controls screen's key names, the choice of a held key and the duplicate check.
#include <gtest/gtest.h>

#include <set>

#include "menu/m_bedien.h"

namespace z8 {
namespace {

TEST(KeyNames, EachCodeShowsItsNameAndUnknownCodesShowTheBlankEntry) {
    struct Case {
        int32_t code;
        std::string_view name;
    };
    const Case cases[] = {
        {65, " A "},    {90, " Z "},    {96, "NUMPAD 0"}, {105, "NUMPAD 9"}, {38, "Omhoog"},
        {40, "Omlaag"}, {39, "Rechts"}, {37, "Links"},    {32, "SPACE"},     {13, "ENTER"},
        {-1, "   "},    {0, "   "},     {48, "   "},      {27, "   "},       {106, "   "},
    };
    for (const auto& c : cases) EXPECT_EQ(key_name(c.code), c.name) << c.code;
    // No code appears twice, so a box's key always names one entry.
    std::set<int32_t> codes;
    for (const auto& k : kKeyNames) EXPECT_TRUE(codes.insert(k.code).second) << k.name;
}

// Keys "held" for held_key_entry.
std::set<int> g_held;
bool fake_held(int vk) {
    return g_held.count(vk) > 0;
}

TEST(KeyNames, TheFirstHeldEntryInTableOrderIsTakenAndTheBlankEntryNever) {
    struct Case {
        std::set<int> held;
        int entry;
    };
    const Case cases[] = {
        {{}, -1},        {{-1}, -1},  // the blank entry stands for no key
        {{27}, -1},                   // Escape is no key of the table
        {{65}, 1},                    // A
        {{13, 90}, 26},               // Z comes before ENTER
        {{13, 32}, 41},               // SPACE before ENTER
        {{37, 38}, 37},               // Omhoog before Links
        {{105, 96}, 27},              // keypad 0 before keypad 9
    };
    for (const auto& c : cases) {
        g_held = c.held;
        EXPECT_EQ(held_key_entry(fake_held), c.entry);
    }
    g_held.clear();
}

TEST(KeyNames, ADuplicateIsAKeyHeldByAnotherBox) {
    const std::array<int32_t, kAssignedBoxes> keys{65, 66, -1, -1};
    EXPECT_EQ(box_holding(keys, 2, 65), 0);
    EXPECT_EQ(box_holding(keys, 2, 66), 1);
    EXPECT_EQ(box_holding(keys, 2, 67), -1);
    EXPECT_EQ(box_holding(keys, 0, 65), -1);  // the box itself does not count
    // Unassigned boxes hold -1, which no chosen key has.
    EXPECT_EQ(box_holding(keys, 0, 13), -1);
}

}  // namespace
}  // namespace z8
