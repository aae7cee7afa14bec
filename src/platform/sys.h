// The program's one window: SDL start-up, the letterboxed presentation of the indexed screen,
// the 3D frame hooks of the race, events, held keys and the test script player.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace z8 {

inline constexpr int kScreenW = 640;
inline constexpr int kScreenH = 480;

// ---- Window and presentation -------------------------------------------------------------

// platform_init's error text when no display is found.
inline constexpr char kNoDisplayText[] = "No display found to open the game window on.";
// The line on stderr when the display goes away while the game runs; it then exits at once.
inline constexpr char kDisplayLostText[] = "display: the connection to the display was lost";
inline constexpr int kDisplayLostExitCode = 1;

// Starts SDL and opens the window "title" of (scale x 640) x (scale x 480) pixels (scale 0 counts
// as 1) with an OpenGL 2.1 compatibility context. script_path, when not empty, names a test
// script played by poll_input. headless: start no window at all (the --screenshot mode); every
// other operation then reports that no window exists. fullscreen: start in borderless
// full-screen desktop mode (F11 or Alt+Enter switch back and forth at any time).
// Unless SDL_VIDEODRIVER names a driver, only drivers that show a window are tried: without a
// display it fails with kNoDisplayText rather than run in a window nobody sees.
// Returns nothing on success, else the text to show the user.
std::optional<std::string> platform_init(const std::string& title, unsigned scale,
                                         const std::string& script_path, bool headless,
                                         bool fullscreen = false);

// The window's scale for an asked one (0 taken as 1): at most what fits the desktop of
// desktop_w x desktop_h, never below 1. An unknown desktop (a size of 0) allows up to
// kMaxScaleUnknownDesktop, so a mistyped scale cannot cost gigabytes of window.
inline constexpr int kMaxScaleUnknownDesktop = 4;
int window_scale(unsigned asked, int desktop_w, int desktop_h);

// Closes the window and the GL context and lets SDL go (once no sdl_handle() is held).
void platform_shutdown();

// True while a window exists (false before platform_init, when headless, after shutdown).
bool has_window();

// Shows a full indexed picture: 307,200 palette indices (rows from the top) and a 768-byte
// palette of 8-bit RGB triples, letterboxed, then swaps. False when no window exists.
bool present_screen(std::span<const uint8_t> pixels, std::span<const uint8_t> palette);

// True when a window exists and the picture it shows needs drawing again although the screen
// did not change: after it was exposed, resized or restored, or for a pending glshot.
bool window_wants_frame();

// Race frame: whole-drawable viewport, no scissor, clear to opaque black, depth cleared.
bool begin_3d_frame();

// Viewport and scissor on the window pixels that show the screen rectangle (x, y, w, h),
// given in screen coordinates with y downwards.
bool set_3d_viewport(int x, int y, int w, int h);

// Lays the indexed picture over the current frame; pixels of transparent_index stay see-through.
// Does not swap.
bool present_overlay(std::span<const uint8_t> pixels, std::span<const uint8_t> palette,
                     uint8_t transparent_index);

// Converts indexed pixels through the palette into RGBA (R in the low byte), as many pixels as
// both hold; a transparent index gets alpha 0.
void convert_indexed(std::span<const uint8_t> pixels, std::span<const uint8_t> palette,
                     std::optional<uint8_t> transparent, std::span<uint32_t> rgba);

// present_screen without clearing and swapping: converts, uploads and draws the texture.
bool upload_screen(std::span<const uint8_t> pixels, std::span<const uint8_t> palette);

// Writes a pending glshot, then swaps.
void finish_frame();

// Receives the window as shown (3D and overlay, the bars included), RGB rows from the top,
// for the frame after the player pressed F12.
using ScreenshotSink = std::function<void(std::vector<uint8_t> rgb, int width, int height)>;
void set_screenshot_sink(ScreenshotSink sink);

// Called after every buffer swap; tests use it to see how steadily the window is shown.
using FrameObserver = std::function<void()>;
void set_frame_observer(FrameObserver observer);

// Size of the window's drawable in pixels; (0, 0) without a window.
std::pair<int, int> drawable_size();

// The letterbox rectangle (GL's bottom-left origin) that shows 640x480 in a w x h drawable.
struct Letterbox {
    int x, y, w, h;
};
Letterbox letterbox(int w, int h);

// How the 640x480 layer (menus, movies, the race's overlay) fills the window: nearest
// neighbour to the largest 4:3 box, whole multiples only, or a whole-multiple prescale then
// linear filtering to the largest 4:3 box, which keeps pixels even without blurring them.
enum class Scaling { nearest, integer, sharp };
void set_scaling(Scaling mode);

// Where the layer is shown in a w x h drawable: the letterbox, or for `integer` the largest
// whole multiple of 640x480 that fits (the letterbox when not even one does).
Letterbox screen_box(int w, int h, Scaling mode);
// How many times the layer's texture repeats each pixel across and down before it is
// filtered into the box: the whole part of the box's scale for `sharp`, else 1.
int prescale_factor(const Letterbox& box, Scaling mode);
// Repeats every pixel of `rows` (640 wide) k times across and every row k times down;
// `out` holds 640 * k * k pixels for each row.
void prescale_rows(std::span<const uint32_t> rows, int k, std::span<uint32_t> out);

// Keeps SDL initialised while held; the sound system starts its audio subsystem under it.
struct SdlHandle {
    SdlHandle();
    ~SdlHandle();
    SdlHandle(const SdlHandle&) = delete;
    SdlHandle& operator=(const SdlHandle&) = delete;
};
// The running SDL context, none in the headless mode or without platform_init.
std::shared_ptr<SdlHandle> sdl_handle();

// True when the joystick subsystem started (and a window exists).
bool joysticks_available();

// A made-up joystick for tests (SDL's virtual joystick: a wheel with two axes, four buttons),
// attached as SDL's next joystick. With Z8_VIRTUAL_JOYSTICK=1 one is attached when the window opens, so
// that the race finds it at its set-up; the script's "stick X Y" and "unplug" move and remove
// it. Moving a removed stick plugs it in again. Only joystick events are made up: the joystick
// back end reads it as it reads a real pad.
bool attach_virtual_joystick();
void move_virtual_joystick(int16_t x, int16_t y);  // SDL axis values, centre 0
void detach_virtual_joystick();

// ---- Game controllers ----------------------------------------------------------------------

// A device SDL recognises as a game controller (its built-in mappings, SDL_GAMECONTROLLERCONFIG,
// gamecontrollerdb.txt in the user data folder) is read by its standard buttons and axes; the
// joystick back end leaves such devices to this and reads only the others.
// Buttons and axes in SDL's order, named as SDL names them.
enum class PadButton {
    a,
    b,
    x,
    y,
    back,
    guide,
    start,
    leftstick,
    rightstick,
    leftshoulder,
    rightshoulder,
    dpup,
    dpdown,
    dpleft,
    dpright,
    count
};
enum class PadAxis { leftx, lefty, rightx, righty, lefttrigger, righttrigger, count };

struct PadReading {
    bool present = false;
    int32_t id = -1;  // SDL's instance id
    std::string name;
    std::array<int16_t, static_cast<size_t>(PadAxis::count)> axes{};  // triggers 0..32767
    uint32_t buttons = 0;                                             // bit of each PadButton
    bool held(PadButton b) const { return (buttons >> static_cast<int>(b)) & 1; }
    int16_t axis(PadAxis a) const { return axes[static_cast<size_t>(a)]; }
};

// The pad in use: of the game controllers attached, the one plugged in first. Opens pads
// plugged in since the last call and lets go of pulled ones; nothing without a window.
PadReading read_pad();

// True once after the pad in use was pulled out (the race pauses on it).
bool pad_pulled_out();

// Asks the pad in use to rumble (motor strengths 0..65535) unless one effect still runs or
// rumble is off; a pad without rumble is not asked.
void rumble_pad(uint16_t low, uint16_t high, uint32_t ms);
// Whether the pad rumbles at all (a port setting); on by default.
void set_rumble_enabled(bool on);

// Mappings for pads SDL does not know from gamecontrollerdb.txt in the user data folder, when
// there is one. Left to the program (not the window's start), as SDL creates that folder.
void add_user_pad_mappings();
// Adds the SDL game-controller mappings of a file (gamecontrollerdb.txt's format); a file that
// cannot be read is reported on stderr.
void add_pad_mappings(const std::string& path);

// The SDL name of a button or axis ("a", "dpleft", "righttrigger"), nothing when unknown.
std::optional<PadButton> pad_button_named(std::string_view name);
std::optional<PadAxis> pad_axis_named(std::string_view name);

// The tests' made-up game controller (SDL's virtual joystick with the game-controller type,
// 6 axes, 15 buttons and rumble, which writes "pad rumble LOW HIGH MS" on stderr for every
// request). With Z8_VIRTUAL_JOYSTICK=controller one is attached when the window opens. Each
// attach plugs in one more; moves go to the one plugged in last, detach pulls out the one
// plugged in first. Axis values are SDL's: sticks -32768..32767, triggers 0..32767.
bool attach_virtual_pad();
void set_virtual_pad_axis(PadAxis axis, int16_t value);
void set_virtual_pad_button(PadButton button, bool down);
void detach_virtual_pad();

// ---- The desktop ---------------------------------------------------------------------------

// The window's icon: size x size RGBA pixels, rows from the top. Nothing without a window.
void set_window_icon(std::span<const uint8_t> rgba, int size);

// Called with the new state after F11 or Alt+Enter switched full screen on or off.
using FullscreenObserver = std::function<void(bool fullscreen)>;
void set_fullscreen_observer(FullscreenObserver observer);

// Looking away: the window lost the keyboard focus, was minimised or hidden. The observer is
// called from poll_input, with the platform released, with false when the player looks away
// and true when the window has the focus again.
using FocusObserver = std::function<void(bool focused)>;
void set_focus_observer(FocusObserver observer);

// True when the window lost the focus or was minimised since the last call, or has not got the
// focus back since. The race pauses on it.
bool window_away();

// Whether looking away counts (a port setting): when off, window_away is always false and the
// focus observer is not called. On by default.
void set_look_away_enabled(bool on);

// The mouse cursor over the window: hidden while a race runs.
void set_cursor_visible(bool visible);

// ---- Events and input --------------------------------------------------------------------

// Key codes of InputSnapshot::key besides ASCII 1..127.
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyUp = 256;
inline constexpr int kKeyDown = 257;
inline constexpr int kKeyLeft = 258;
inline constexpr int kKeyRight = 259;
// Shift+Tab as one code: a pad moves the focus back without a Shift to hold.
inline constexpr int kKeyBackTab = 260;

// The input of one poll, filled by poll_input.
struct InputSnapshot {
    std::string text;     // typed characters, Latin-1, at most 31 bytes
    int32_t mouse_x = 0;  // screen coordinates; outside 0..639 / 0..479 over the bars
    int32_t mouse_y = 0;
    int32_t key = 0;         // last key pressed during the poll, 0 if none
    int32_t backspaces = 0;  // Backspace presses during the poll
    uint8_t mouse_down = 0;  // left button held
    uint8_t mouse_pressed = 0;
    uint8_t mouse_released = 0;
    uint8_t quit = 0;
    bool key_from_pad = false;  // `key` came from a game controller's button or stick
};

// Runs the script, takes all pending events into snapshot and returns the quit flag (set by
// closing the window or the script's quit; never cleared).
bool poll_input(InputSnapshot& snapshot);

// The quit flag alone.
bool quit_requested();

// True while the key with Windows virtual-key code vk is down (13 Enter, 16 Shift, 17 Ctrl,
// 18 Alt, 27 Escape, 32 space, 37..40 arrows, 48..57 digits, 65..90 letters, 96..105 keypad
// digits, 112..123 F1..F12, 8 Backspace, 9 Tab).
bool key_held(int vk);
// The virtual-key codes key_held and the saved key assignments use.
inline constexpr int kVkEnter = 13, kVkShift = 16, kVkCtrl = 17, kVkAlt = 18, kVkEscape = 27,
                     kVkSpace = 32, kVkO = 79, kVkP = 80, kVkZ = 90, kVkF1 = 112, kVkF2 = 113,
                     kVkF5 = 116, kVkF12 = 123;

// Starts or stops SDL's text input; edit boxes switch it on while they have the focus.
void set_text_input(bool on);

// The function that writes the indexed screen for the script's "shot FILE" (main registers
// save_screen_png of gfx/png.h).
using ScreenshotHandler = std::function<void(const std::string& path)>;
void set_screenshot_handler(ScreenshotHandler handler);

// The function that writes an RGB picture (rows from the top, 3 bytes a pixel) for the script's
// "glshot FILE"; gfx/png.h's install_png_writers registers save_rgb_png. Errors are dropped.
using RgbImageWriter = std::function<void(const std::string& path, std::span<const uint8_t> rgb,
                                          int width, int height)>;
void set_glshot_writer(RgbImageWriter writer);

// Reads a test script (called by platform_init when a script path is given). A script is UTF-8
// text, one command a line; empty lines and lines beginning with "#" are skipped. Lines run from
// the first poll_input on, each as soon as the previous one allows:
//   key [alt+|shift+]NAME  press and release a key (Alt or Shift stays "held" for key_held(18)
//                    or key_held(16) until the next key line without it); the next line runs
//                    50 ms later
//   wait MS          the next line runs MS milliseconds later
//   hold NAME MS     key_held reports the key as down for MS milliseconds (at most 4 at once)
//   text TEXT        type TEXT (Latin-1 characters reach InputSnapshot::text)
//   click X Y        left click at window position (X, Y); the next line runs 50 ms later
//   press X Y        left button down at (X, Y); release X Y: up; move X Y: the mouse moves
//                    there (each like click for timing)
//   shot FILE        write the indexed screen as PNG (the screenshot handler)
//   glshot FILE      write the window's picture as PNG at the next finished frame
//   quit             close the window
//   stick X Y        move the virtual joystick's axes to X and Y (-32768..32767), plugging it in
//                    when it is not attached
//   unplug           remove the virtual joystick, or without one the virtual game controller
//                    plugged in first
//   plug             plug in one more virtual game controller
//   padaxis NAME V   move an axis of the game controller plugged in last to V (sticks
//                    -32768..32767, triggers 0..32767); NAME is SDL's: leftx, lefty, rightx,
//                    righty, lefttrigger, righttrigger
//   padbutton NAME 0|1  release or press a button of it; NAME is SDL's: a, b, x, y, back,
//                    guide, start, leftstick, rightstick, leftshoulder, rightshoulder, dpup,
//                    dpdown, dpleft, dpright
// NAME: up, down, left, right, enter, space, tab, escape, backspace, f1..f12, or a word whose
// first character is the key (a, 1, ...). Unknown commands and names are ignored.
void load_script(const std::string& path);

// Windows virtual-key code to SDL scancode, 0 when the key has none.
int vk_to_scancode(int vk);

// Key code of InputSnapshot::key for an SDL key code.
int32_t key_code_for(int32_t sdl_keycode);

// Maps a position in a drawable of w x h pixels to screen coordinates.
std::pair<int, int> window_to_screen(int mx, int my, int w, int h, Scaling mode);

}  // namespace z8
