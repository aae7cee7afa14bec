// The forms, button sets, animations and help lists of every menu screen. Rows follow the
// screens' layout tables one to one.
#include <array>

#include "menu/forms.h"

namespace z8 {
namespace {

using B = ButtonSet;
using A = AreaButtonSet;
constexpr int32_t kPush = kPushButton;
constexpr int32_t kArea = kAreaButton;

// ---- Button sets: state anim, width, height, focus anim, frame, hotkey --------------------

constexpr ButtonDef kMmButtons[] = {
    {18, -1, -1, -1, 0, 'H'}, {19, -1, -1, -1, 0, 'E'}, {20, -1, -1, 32, 0, 'S'},
    {21, -1, -1, 33, 0, 'B'}, {22, -1, -1, 34, 0, 'O'}, {24, -1, -1, 36, 0, 'C'},
    {23, -1, -1, 35, 0, 'P'}, {25, -1, -1, 37, 0, 'N'},
};
// A row's position is the index that button_id takes, so inserting or moving a row redirects every
// form row that refers to this set. Row 0 leads through state animation 6 to sprites {253, 254,
// 253, 252}: normal shows 253, armed 254, greyed 253 again and focused 252.
constexpr ButtonDef kMstButtons[] = {
    {6, -1, -1, -1, 0, 'S'},
    {7, -1, -1, -1, 0, 'V'},
    {9, -1, -1, -1, 0, 'H'},
    {8, -1, -1, -1, 0, 'E'},
};
// Focus animations 44 and 45 begin with sprites 197 and 166, the same ones that state animations
// 40 and 41 show for kFocused, so the running animation starts from the still focused picture. Row
// 3 is the button that only kMc places.
constexpr ButtonDef kMcButtons[] = {
    {40, -1, -1, 44, 0, 'O'},
    {41, -1, -1, 45, 0, 'A'},
    {50, -1, -1, -1, 0, 'H'},
    {49, -1, -1, -1, 0, 'I'},
};
// These animations have their own numbers but hold the same sprites as those of the first three
// rows of kMcButtons: 60 equals 40, 61 equals 41, 62 equals 50, 65 equals 44 and 66 equals 45. New
// artwork for one set has to be entered in both places if they are to stay alike.
constexpr ButtonDef kMoButtons[] = {
    {60, -1, -1, 65, 0, 'O'},
    {61, -1, -1, 66, 0, 'A'},
    {62, -1, -1, -1, 0, 'H'},
};
constexpr ButtonDef kMsButtons[] = {{78, -1, -1, -1, 0, 'T'}};
// State animation 75 is {251, 251, 250, 250}: normal and armed look the same, so a press is
// visible only as a change from the focused picture.
constexpr ButtonDef kMdsButtons[] = {{75, -1, -1, -1, 0, 'V'}};
constexpr ButtonDef kMnsButtons[] = {
    {1, -1, -1, -1, 0, 'S'},
    {2, -1, -1, -1, 0, 'V'},
    {4, -1, -1, -1, 0, 'A'},
    {3, -1, -1, -1, 0, 'H'},
};
// Animations 76 and 77, here and in the next set, list the same four sprites under separate
// numbers.
constexpr ButtonDef kMdtButtons[] = {{76, -1, -1, -1, 0, 'V'}};
constexpr ButtonDef kMdcButtons[] = {{77, -1, -1, -1, 0, 'V'}};
constexpr ButtonDef kReqwButtons[] = {{16, -1, -1, -1, 0, 'O'}};
constexpr ButtonDef kReqvButtons[] = {
    {13, -1, -1, -1, 0, 'J'},
    {14, -1, -1, -1, 0, 'N'},
};
constexpr ButtonDef kReqiButtons[] = {
    {10, -1, -1, -1, 0, 'O'},
    {11, -1, -1, -1, 0, 'A'},
};

// ---- Area-button sets: width, height, anim, frame, hotkey ----------------------------------

constexpr AreaButtonDef kListRows[] = {
    {505, 24, -1, 0, '0'}, {505, 24, -1, 0, '1'}, {505, 24, -1, 0, '2'}, {505, 24, -1, 0, '3'},
    {505, 24, -1, 0, '4'}, {505, 24, -1, 0, '5'}, {505, 24, -1, 0, '6'}, {505, 24, -1, 0, '7'},
    {505, 24, -1, 0, '8'}, {505, 24, -1, 0, '9'},
};
// The widths go with the x positions in kMc and kMcB; changing one without the other moves the
// borders between neighbouring choices.
constexpr AreaButtonDef kMcAreabuttons[] = {
    {116, 23, -1, 0, 'K'},
    {74, 23, -1, 0, 'J'},
    {60, 23, -1, 0, 'S'},
};
// Rows 3 to 12 have consecutive hotkey codes, from '`' up to 'i'. The lower-case 'a' of row 4
// stands beside the 'A' of button 1 on the same form, so folding the case of hotkeys would make
// the two collide.
constexpr AreaButtonDef kMoAreabuttons[] = {
    {145, 25, -1, 0, '1'},  // 0
    {103, 25, -1, 0, '2'},  // 1
    {105, 25, -1, 0, '3'},  // 2
    {60, 22, -1, 0, '`'},   // 3
    {60, 22, -1, 0, 'a'},   // 4
    {110, 22, -1, 0, 'b'},  // 5
    {110, 22, -1, 0, 'c'},  // 6
    {110, 22, -1, 0, 'd'},  // 7
    {110, 22, -1, 0, 'e'},  // 8
    {80, 22, -1, 0, 'f'},   // 9
    {80, 22, -1, 0, 'g'},   // 10
    {80, 22, -1, 0, 'h'},   // 11
    {80, 22, -1, 0, 'i'},   // 12
    {1, 1, -1, 0, '{'},     // 13: stands in for a choice the display mode does not offer
    {23, 22, -1, 0, 'z'},   // 14
    {23, 22, -1, 0, 'y'},   // 15
    {23, 22, -1, 0, 'x'},   // 16
    {23, 22, -1, 0, 'w'},   // 17
};
// The sizes leave small gaps between the seven areas placed by kMs: the first spans x 38 to 113
// and the second starts at 116.
constexpr AreaButtonDef kMsAreabuttons[] = {
    {76, 24, -1, 0, '0'}, {79, 24, -1, 0, '1'}, {79, 24, -1, 0, '2'}, {79, 24, -1, 0, '3'},
    {79, 24, -1, 0, '4'}, {79, 24, -1, 0, '5'}, {79, 24, -1, 0, '6'},
};

// The default text has 6 characters, well within the maximum length of 23. A longer default must
// still fit that limit.
constexpr EditBoxDef kReqiEditBox[] = {{"Speler", 200, 27, 23}};

// ---- Forms: id, x, y, type, initial state ------------------------------------------------

constexpr Control kMm[] = {
    {button_id(B::MmButtons, 0), 528, 27, kPush, 3},
    {button_id(B::MmButtons, 1), 9, 27, kPush, 3},
    {button_id(B::MmButtons, 2), 0, 124, kPush, 1},
    {button_id(B::MmButtons, 3), 0, 176, kPush, 3},
    {button_id(B::MmButtons, 4), 0, 228, kPush, 3},
    {button_id(B::MmButtons, 5), 0, 278, kPush, 3},
    {button_id(B::MmButtons, 6), 0, 331, kPush, 3},
    {button_id(B::MmButtons, 7), 0, 382, kPush, 3},
    kFormEnd,
};

// The step of 24 equals the row height in kListRows, so rows touch without gap or overlap. Row 0
// starts at y 141; row 9 starts at 141 + 24 * 9 = 357 and ends just before 381, above the buttons
// at 413. Change the step and the height together.
#define Z8_LIST_ROW(set, k) \
    { area_id(set, k), 66, 141 + 24 * (k), kArea, 3 }
// Ten rows are written out to match the ten entries of kListRows. An eleventh would need an entry
// there as well, or its id would point past the table.
#define Z8_LIST_ROWS(set)                                                                   \
    Z8_LIST_ROW(set, 0), Z8_LIST_ROW(set, 1), Z8_LIST_ROW(set, 2), Z8_LIST_ROW(set, 3),     \
        Z8_LIST_ROW(set, 4), Z8_LIST_ROW(set, 5), Z8_LIST_ROW(set, 6), Z8_LIST_ROW(set, 7), \
        Z8_LIST_ROW(set, 8), Z8_LIST_ROW(set, 9)

// The buttons take controls 0 to 3 and the list rows controls 4 to 13, so the list row is the
// control index minus 4: control 9 is row 5. Adding a button before the rows shifts that offset
// and the control numbers in kMstHelp.
constexpr Control kMst[] = {
    {button_id(B::MstButtons, 0), 111, 413, kPush, 1},
    {button_id(B::MstButtons, 1), 390, 413, kPush, 3},
    {button_id(B::MstButtons, 2), 528, 27, kPush, 3},
    {button_id(B::MstButtons, 3), 9, 27, kPush, 3},
    Z8_LIST_ROWS(A::MstAreabuttons),
    kFormEnd,
};

// With four buttons first, as in kMst, the list rows are again controls 4 to 13, and the same
// subtraction gives the row in both forms.
constexpr Control kMns[] = {
    {button_id(B::MnsButtons, 0), 80, 413, kPush, 1},
    {button_id(B::MnsButtons, 1), 252, 413, kPush, 3},
    {button_id(B::MnsButtons, 2), 425, 413, kPush, 3},
    {button_id(B::MnsButtons, 3), 528, 27, kPush, 3},
    Z8_LIST_ROWS(A::MnsAreabuttons),
    kFormEnd,
};

#undef Z8_LIST_ROWS
#undef Z8_LIST_ROW

// McButtons 3 comes last, as control 6, so that controls 0 to 5 mean the same here as in kMcB. The
// areas overlap slightly: the first covers x 313 to 428 and the second starts at 428, so that
// column goes to the second when both are enabled, because hit_test takes the last match.
constexpr Control kMc[] = {
    {button_id(B::McButtons, 0), 0, 331, kPush, 1},
    {button_id(B::McButtons, 1), 0, 382, kPush, 3},
    {button_id(B::McButtons, 2), 528, 27, kPush, 3},
    {area_id(A::McAreabuttons, 0), 313, 132, kArea, 0},
    {area_id(A::McAreabuttons, 1), 428, 132, kArea, 0},
    {area_id(A::McAreabuttons, 2), 500, 132, kArea, 0},
    {button_id(B::McButtons, 3), 361, 382, kPush, 3},
    kFormEnd,
};

// Leaving out the last row of kMc changes no other control index. The three areas differ from kMc
// only in their initial states, 4, 3 and 3 in place of 0.
constexpr Control kMcB[] = {
    {button_id(B::McButtons, 0), 0, 331, kPush, 1},
    {button_id(B::McButtons, 1), 0, 382, kPush, 3},
    {button_id(B::McButtons, 2), 528, 27, kPush, 3},
    {area_id(A::McAreabuttons, 0), 313, 132, kArea, 4},
    {area_id(A::McAreabuttons, 1), 428, 132, kArea, 3},
    {area_id(A::McAreabuttons, 2), 500, 132, kArea, 3},
    kFormEnd,
};

// The options forms differ only in which choices are replaced by the 1x1 area 13 at (0, 0).
constexpr Control kMoHead[] = {
    {button_id(B::MoButtons, 0), 0, 331, kPush, 1},
    {button_id(B::MoButtons, 1), 0, 382, kPush, 3},
    {button_id(B::MoButtons, 2), 528, 27, kPush, 3},
};
// Fills a slot in the list rather than shortening it, so the controls after it keep their index in
// each display mode. Several slots may share this one definition.
constexpr Control kNoChoice = {area_id(A::MoAreabuttons, 13), 0, 0, kArea, 0};

// All three options forms have 20 controls. Controls 3 to 15 are area index + 3, and controls 16
// to 19 are area index + 2, because area 13 has no place of its own: area 11 is control 14, and
// area 14 is control 16. Here controls 12 and 13 are the filled slots, for areas 9 and 10.
constexpr Control kMoA[] = {
    kMoHead[0],
    kMoHead[1],
    kMoHead[2],
    {area_id(A::MoAreabuttons, 0), 226, 120, kArea, 3},
    {area_id(A::MoAreabuttons, 1), 370, 120, kArea, 3},
    {area_id(A::MoAreabuttons, 2), 475, 120, kArea, 3},
    {area_id(A::MoAreabuttons, 3), 330, 165, kArea, 0},
    {area_id(A::MoAreabuttons, 4), 330, 185, kArea, 0},
    {area_id(A::MoAreabuttons, 5), 330, 246, kArea, 0},
    {area_id(A::MoAreabuttons, 6), 330, 267, kArea, 0},
    {area_id(A::MoAreabuttons, 7), 330, 288, kArea, 0},
    {area_id(A::MoAreabuttons, 8), 330, 309, kArea, 0},
    kNoChoice,
    kNoChoice,
    {area_id(A::MoAreabuttons, 11), 330, 357, kArea, 0},
    {area_id(A::MoAreabuttons, 12), 330, 378, kArea, 0},
    {area_id(A::MoAreabuttons, 14), 18, 155, kArea, 0},
    {area_id(A::MoAreabuttons, 15), 173, 155, kArea, 0},
    {area_id(A::MoAreabuttons, 16), 18, 225, kArea, 0},
    {area_id(A::MoAreabuttons, 17), 173, 225, kArea, 0},
    kFormEnd,
};

// Controls 6, 7, 14 and 15 are the filled slots here, standing for areas 3, 4, 11 and 12.
constexpr Control kMoB[] = {
    kMoHead[0],
    kMoHead[1],
    kMoHead[2],
    {area_id(A::MoAreabuttons, 0), 226, 120, kArea, 3},
    {area_id(A::MoAreabuttons, 1), 370, 120, kArea, 3},
    {area_id(A::MoAreabuttons, 2), 475, 120, kArea, 3},
    kNoChoice,
    kNoChoice,
    {area_id(A::MoAreabuttons, 5), 330, 246, kArea, 0},
    {area_id(A::MoAreabuttons, 6), 330, 267, kArea, 0},
    {area_id(A::MoAreabuttons, 7), 330, 288, kArea, 0},
    {area_id(A::MoAreabuttons, 8), 330, 309, kArea, 0},
    {area_id(A::MoAreabuttons, 9), 533, 357, kArea, 0},
    {area_id(A::MoAreabuttons, 10), 533, 378, kArea, 0},
    kNoChoice,
    kNoChoice,
    {area_id(A::MoAreabuttons, 14), 18, 155, kArea, 0},
    {area_id(A::MoAreabuttons, 15), 173, 155, kArea, 0},
    {area_id(A::MoAreabuttons, 16), 18, 225, kArea, 0},
    {area_id(A::MoAreabuttons, 17), 173, 225, kArea, 0},
    kFormEnd,
};

// This form offers all the choices, so it shows the full index order. Areas 9 and 10 share their y
// positions, 357 and 378, with areas 11 and 12 but start at x 533, clear of the 80 pixels that
// those take from x 330.
constexpr Control kMoC[] = {
    kMoHead[0],
    kMoHead[1],
    kMoHead[2],
    {area_id(A::MoAreabuttons, 0), 226, 120, kArea, 3},
    {area_id(A::MoAreabuttons, 1), 370, 120, kArea, 3},
    {area_id(A::MoAreabuttons, 2), 475, 120, kArea, 3},
    {area_id(A::MoAreabuttons, 3), 330, 165, kArea, 0},
    {area_id(A::MoAreabuttons, 4), 330, 185, kArea, 0},
    {area_id(A::MoAreabuttons, 5), 330, 246, kArea, 0},
    {area_id(A::MoAreabuttons, 6), 330, 267, kArea, 0},
    {area_id(A::MoAreabuttons, 7), 330, 288, kArea, 0},
    {area_id(A::MoAreabuttons, 8), 330, 309, kArea, 0},
    {area_id(A::MoAreabuttons, 9), 533, 357, kArea, 0},
    {area_id(A::MoAreabuttons, 10), 533, 378, kArea, 0},
    {area_id(A::MoAreabuttons, 11), 330, 357, kArea, 0},
    {area_id(A::MoAreabuttons, 12), 330, 378, kArea, 0},
    {area_id(A::MoAreabuttons, 14), 18, 155, kArea, 0},
    {area_id(A::MoAreabuttons, 15), 173, 155, kArea, 0},
    {area_id(A::MoAreabuttons, 16), 18, 225, kArea, 0},
    {area_id(A::MoAreabuttons, 17), 173, 225, kArea, 0},
    kFormEnd,
};

// The button is control 0, so the area index is the control index minus 1: control 7 is area 6.
constexpr Control kMs[] = {
    {button_id(B::MsButtons, 0), 217, 433, kPush, 1},
    {area_id(A::MsAreabuttons, 0), 38, 120, kArea, 3},
    {area_id(A::MsAreabuttons, 1), 116, 120, kArea, 3},
    {area_id(A::MsAreabuttons, 2), 197, 120, kArea, 3},
    {area_id(A::MsAreabuttons, 3), 279, 120, kArea, 3},
    {area_id(A::MsAreabuttons, 4), 360, 120, kArea, 3},
    {area_id(A::MsAreabuttons, 5), 442, 120, kArea, 3},
    {area_id(A::MsAreabuttons, 6), 522, 120, kArea, 3},
    kFormEnd,
};

constexpr Control kMds[] = {{button_id(B::MdsButtons, 0), 217, 433, kPush, 1}, kFormEnd};
constexpr Control kMdt[] = {{button_id(B::MdtButtons, 0), 213, 391, kPush, 1}, kFormEnd};
constexpr Control kMdc[] = {{button_id(B::MdcButtons, 0), 213, 391, kPush, 1}, kFormEnd};
constexpr Control kReqw[] = {{button_id(B::ReqwButtons, 0), 266, 307, kPush, 1}, kFormEnd};
// Control 0 is the 'J' answer and control 1 the 'N' answer; code that reads the result depends on
// this order.
constexpr Control kReqv[] = {
    {button_id(B::ReqvButtons, 0), 193, 307, kPush, 1},
    {button_id(B::ReqvButtons, 1), 345, 307, kPush, 3},
    kFormEnd,
};
// The edit box is control 2. Its type, kEditBox, is 0 and does not end the list; the end is marked
// by -1, which is also the default type of a Control, so a row that omits its type would cut the
// form short.
constexpr Control kReqi[] = {
    {button_id(B::ReqiButtons, 0), 193, 307, kPush, 1},
    {button_id(B::ReqiButtons, 1), 345, 307, kPush, 3},
    {edit_id(EditBoxSet::ReqiEditBox, 0), 176, 237, kEditBox, 1},
    kFormEnd,
};

// ---- Help lists: sample, control ----------------------------------------------------------

constexpr HelpEntry kMmHelp[] = {
    {"MM_00.wav", 2}, {"MM_01.wav", 3}, {"MM_02.wav", 4},  {"MM_05.wav", 5},
    {"MM_04.wav", 6}, {"MM_03.wav", 7}, {"MNS_05.wav", 1}, {"", -1},
};
// The control numbers are positions in kMst, not button indexes of a set. Control 2 and the list
// rows have no entry.
constexpr HelpEntry kMstHelp[] = {
    {"MNS_03.wav", 0}, {"MNS_04.wav", 1}, {"MNS_05.wav", 3}, {"", -1}};
// Controls 0 and 1 share their samples with kMstHelp, so replacing one of those recordings changes
// both screens.
constexpr HelpEntry kMnsHelp[] = {
    {"MNS_03.wav", 0}, {"MNS_04.wav", 1}, {"MNS_06.wav", 2}, {"", -1}};
// Sample numbers do not follow control order: control 5 uses MC_02. Controls 2 and 6 have no
// entry.
constexpr HelpEntry kMcJoystickHelp[] = {
    {"MC_00.wav", 0}, {"MC_01.wav", 1}, {"MC_03.wav", 3},
    {"MC_04.wav", 4}, {"MC_02.wav", 5}, {"", -1},
};
// Lists control 3 but not 4 and 5, although kMcB still contains those two areas.
constexpr HelpEntry kMcNoJoystickHelp[] = {
    {"MC_00.wav", 0}, {"MC_01.wav", 1}, {"MC_03.wav", 3}, {"", -1}};
// Names only controls 0 to 5, which are identical in kMoA, kMoB and kMoC, so one list serves the
// three display modes.
constexpr HelpEntry kMoHelp[] = {
    {"MO_00.wav", 0}, {"MO_01.wav", 1}, {"MO_04.wav", 3},
    {"MO_02.wav", 4}, {"MO_03.wav", 5}, {"", -1},
};

// ---- Animation frame lists (sprite numbers) -----------------------------------------------

// A run a..b of sprite numbers, then the extra ones.
constexpr FrameList run(int a, int b, std::initializer_list<int> extra = {}) {
    // Starts with count 0 and zeroed sprites; entries from count onward stay 0 and are not frames.
    FrameList f;
    // The end b is included, and count serves as both the write position and the length. The run
    // and the extras together must not exceed kMaxAnimFrames: run(141, 148, {147}) gives 8 + 1 = 9
    // frames and fills the array exactly. If a is greater than b, the run adds nothing.
    for (int n = a; n <= b; ++n)
        f.sprites[static_cast<size_t>(f.count++)] = static_cast<int16_t>(n);
    // Extras go after the run, in the order given: run(159, 165, {157}) plays 159 to 165 and then
    // 157, 8 frames in all.
    for (int n : extra) f.sprites[static_cast<size_t>(f.count++)] = static_cast<int16_t>(n);
    return f;
}
constexpr FrameList of(std::initializer_list<int> sprites) {
    FrameList f;
    // Repeated numbers are kept as separate frames, which matters for state animations, where
    // position selects the state.
    for (int n : sprites) f.sprites[static_cast<size_t>(f.count++)] = static_cast<int16_t>(n);
    return f;
}

}  // namespace

// The position in this list is the animation number used by the button tables. constinit forces
// evaluation at compile time, so a list longer than kMaxAnimFrames fails to build instead of
// writing past its array. Too few entries would still compile and leave empty lists at the end, so
// keep the numbering intact and never remove a line from the middle.
constinit const std::array<FrameList, kAnimCount> kFrameLists = {
    of({268, 267}),                      // 0
    of({253, 254, 253, 252}),            // 1
    of({256, 257, 256, 255}),            // 2
    of({265, 266, 265, 264}),            // 3
    of({259, 260, 259, 258}),            // 4
    of({268, 267}),                      // 5
    of({253, 254, 253, 252}),            // 6
    of({256, 257, 256, 255}),            // 7
    of({262, 263, 262, 261}),            // 8
    of({265, 266, 265, 264}),            // 9
    of({279, 280, 279, 278}),            // 10
    of({276, 277, 276, 275}),            // 11
    of({282}),                           // 12
    of({270, 271, 270, 269}),            // 13
    of({273, 274, 273, 272}),            // 14
    of({282}),                           // 15
    of({279, 280, 279, 278}),            // 16
    of({281}),                           // 17
    of({39, 40, 39, 38}),                // 18
    of({36, 37, 36, 35}),                // 19
    of({157, 158, 157, 141}),            // 20
    of({26, 27, 26, 10}),                // 21
    of({82, 83, 82, 66}),                // 22
    of({57, 58, 57, 41}),                // 23
    of({107, 108, 107, 91}),             // 24
    of({132, 133, 132, 116}),            // 25
    run(159, 165, {157}),                // 26
    run(28, 34, {26}),                   // 27
    run(84, 90, {82}),                   // 28
    run(59, 65, {57}),                   // 29
    run(109, 115, {107}),                // 30
    run(134, 140, {132}),                // 31
    run(141, 148, {147}),                // 32
    run(10, 17, {16}),                   // 33
    run(66, 73, {72}),                   // 34
    run(41, 48, {47}),                   // 35
    run(91, 98, {97}),                   // 36
    run(116, 123, {122}),                // 37
    run(1, 6),                           // 38
    run(222, 229),                       // 39
    of({213, 214, 213, 197}),            // 40
    of({182, 183, 182, 166}),            // 41
    run(215, 221, {213}),                // 42
    run(184, 190, {182}),                // 43
    run(197, 204, {203}),                // 44
    run(166, 173, {172}),                // 45
    of({231, 231, 231, 231, 231}),       // 46
    of({232, 232, 232, 232, 232}),       // 47
    of({233, 233, 233, 233, 233}),       // 48
    of({195, 196, 195, 194}),            // 49
    of({39, 40, 39, 38}),                // 50
    of({193, 191, 192, 237}),            // 51
    of({230}),                           // 52
    of({297, 298, 299}),                 // 53
    of({318, 319}),                      // 54
    of({320, 320, 320, 320, 322}),       // 55
    of({321, 321, 321, 321, 323}),       // 56
    of({324, 325, 324, 324}),            // 57
    of({326, 327, 326, 326}),            // 58
    of({300, 301}),                      // 59
    of({213, 214, 213, 197}),            // 60
    of({182, 183, 182, 166}),            // 61
    of({39, 40, 39, 38}),                // 62
    run(215, 221, {213}),                // 63
    run(184, 190, {182}),                // 64
    run(197, 204, {203}),                // 65
    run(166, 173, {172}),                // 66
    run(302, 306),                       // 67
    of({307, 308, 309}),                 // 68
    of({310, 311, 312}),                 // 69
    of({313, 311, 312}),                 // 70
    of({317, 316, 314, 315}),            // 71
    of({285, 283, 286, 284}),            // 72
    of({294, 291, 295, 292, 296, 293}),  // 73
    of({289, 287, 290, 288}),            // 74
    of({251, 251, 250, 250}),            // 75
    of({329, 329, 328, 328}),            // 76
    of({329, 329, 328, 328}),            // 77
    of({239, 240, 239, 238}),            // 78
    of({39, 40, 39, 38}),                // 79
    run(242, 247, {241}),                // 80
    of({248, 249}),                      // 81
};

namespace {
// Gives animation n the frame list n from its first frame. The count of 0 is provisional; the
// initialiser of kAnims fills it in.
constexpr std::array<Anim, kAnimCount> make_anims() {
    std::array<Anim, kAnimCount> a{};
    for (int n = 0; n < kAnimCount; ++n) a[static_cast<size_t>(n)] = {n, 0, 0};
    return a;
}
}  // namespace

const std::array<Anim, kAnimCount> kAnims = [] {
    std::array<Anim, kAnimCount> a = make_anims();
    // Taking the length from the frame list keeps the two tables in step when a list is edited:
    // animation 32 becomes {32, 0, 9}. kFrameLists has to be initialised before this reads it,
    // which constinit ensures.
    for (size_t n = 0; n < a.size(); ++n) a[n].count = kFrameLists[n].count;
    return a;
}();

// These spans refer to the static arrays above without copying them. Their size includes the
// kFormEnd row, so kFormMm has size 9 for 8 controls, and a loop over a form has to stop at
// kEndOfForm rather than treat the last element as a control.
const std::span<const Control> kFormMm = kMm;
const std::span<const Control> kFormMst = kMst;
const std::span<const Control> kFormMns = kMns;
const std::span<const Control> kFormMc = kMc;
const std::span<const Control> kFormMcB = kMcB;
const std::span<const Control> kFormMoA = kMoA;
const std::span<const Control> kFormMoB = kMoB;
const std::span<const Control> kFormMoC = kMoC;
const std::span<const Control> kFormMs = kMs;
const std::span<const Control> kFormMds = kMds;
const std::span<const Control> kFormMdt = kMdt;
const std::span<const Control> kFormMdc = kMdc;
const std::span<const Control> kFormReqw = kReqw;
const std::span<const Control> kFormReqv = kReqv;
const std::span<const Control> kFormReqi = kReqi;

// The size of a help list also counts its closing entry: kHelpMm has 8 elements for 7 samples. The
// empty sample name in that entry is not meant to be played.
const std::span<const HelpEntry> kHelpMm = kMmHelp;
const std::span<const HelpEntry> kHelpMst = kMstHelp;
const std::span<const HelpEntry> kHelpMns = kMnsHelp;
const std::span<const HelpEntry> kHelpMcJoystick = kMcJoystickHelp;
const std::span<const HelpEntry> kHelpMcNoJoystick = kMcNoJoystickHelp;
const std::span<const HelpEntry> kHelpMo = kMoHelp;

std::span<const ButtonDef> button_table(ButtonSet set) {
    // Without a default case, a compiler that checks enum switches can report a new ButtonSet
    // value that has no table here.
    switch (set) {
        case B::MmButtons:
            return kMmButtons;
        case B::MstButtons:
            return kMstButtons;
        case B::McButtons:
            return kMcButtons;
        case B::MoButtons:
            return kMoButtons;
        case B::MsButtons:
            return kMsButtons;
        case B::MdsButtons:
            return kMdsButtons;
        case B::MnsButtons:
            return kMnsButtons;
        case B::MdtButtons:
            return kMdtButtons;
        case B::MdcButtons:
            return kMdcButtons;
        case B::ReqwButtons:
            return kReqwButtons;
        case B::ReqvButtons:
            return kReqvButtons;
        case B::ReqiButtons:
            return kReqiButtons;
    }
    // Reached only with a value outside the enum, such as a bad set byte cast from a ControlId.
    // The empty span has no row 0, so it must not be indexed.
    return {};
}

std::span<const AreaButtonDef> area_button_table(AreaButtonSet set) {
    switch (set) {
        case A::MstAreabuttons:
            // MstAreabuttons and MnsAreabuttons share kListRows, so an edit to a row's size or
            // hotkey affects both screens.
            return kListRows;
        case A::McAreabuttons:
            return kMcAreabuttons;
        case A::MoAreabuttons:
            return kMoAreabuttons;
        case A::MsAreabuttons:
            return kMsAreabuttons;
        case A::MnsAreabuttons:
            return kListRows;
    }
    return {};
}

// The argument is ignored because there is only one set. A second EditBoxSet value would need a
// switch like those above, or it would get the table of the first.
std::span<const EditBoxDef> edit_box_table(EditBoxSet) {
    return kReqiEditBox;
}

}  // namespace z8
