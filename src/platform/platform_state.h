// The Platform record shared by the window, input and script files of the platform layer.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/single.h"
#include "platform/sys.h"

namespace z8 {

struct ScriptHold {
    int scancode = 0;
    uint32_t end = 0;
};

struct ScriptState {
    std::vector<std::string> lines;
    size_t next = 0;
    uint32_t next_time = 0;
    int key_scancode = 0;
    uint32_t key_release = 0;
    bool alt = false;
    bool shift = false;
    std::vector<ScriptHold> holds;  // at most kMaxHolds
};

inline constexpr size_t kMaxHolds = 4;

// A rectangle of the 640x480 screen, in pixels, y downwards.
struct ScreenRect {
    int x0, y0, x1, y1;
    bool operator==(const ScreenRect&) const = default;
};

// The race's overlay as it was last uploaded: its picture, and the rectangles of it that hold
// anything but the transparent colour (in tiles of kOverlayTile pixels), the only parts drawn.
inline constexpr int kOverlayTile = 16;
struct OverlayState {
    unsigned texture = 0;
    bool uploaded = false;
    std::vector<uint8_t> pixels;  // 640 x 480 indices, allocated once
    std::array<uint8_t, 768> palette{};
    uint8_t transparent = 0;
    std::vector<uint8_t> opaque_tiles;  // one flag a tile, rows from the top
    std::vector<ScreenRect> rects;
    std::vector<std::pair<int, int>> runs;  // the rows changed in the last frame, kept for reuse
};

struct Platform {
    std::shared_ptr<SdlHandle> sdl;
    SDL_Window* window = nullptr;  // null: no window (not started, headless, shut down)
    SDL_GLContext context = nullptr;
    bool joysticks = false;
    SDL_Joystick* virtual_stick = nullptr;  // the tests' made-up stick, opened while attached
    std::vector<SDL_Joystick*> virtual_pads;  // the tests' made-up game controllers, oldest first
    // The game controllers opened, in the order they were plugged in.
    std::vector<std::pair<SDL_JoystickID, SDL_GameController*>> pads;
    bool pad_pulled = false;  // the pad in use went away since pad_pulled_out last said so
    bool rumble = true;
    uint32_t rumble_until = 0;  // now_ms() when the running effect ends
    int16_t menu_stick = 0;     // the left stick's last menu step: -1 up, 1 down, 0 centred
    unsigned screen_texture = 0;
    std::vector<uint32_t> rgba;  // 640 x 480 RGBA staging buffer
    std::vector<uint32_t> scaled;  // rows of the staging buffer prescaled for upload
    Scaling scaling = Scaling::nearest;
    int texture_scale = 1;  // the prescale the layer's textures have now
    bool texture_linear = false;
    OverlayState overlay;
    ScriptState script;
    std::optional<std::string> pending_glshot;
    bool screenshot_wanted = false;  // F12 went down
    // Set by window events after which the shown picture may be gone or misplaced (exposed,
    // resized, restored) and by 3D frames; cleared by present_screen.
    bool frame_wanted = true;
    int mouse_x = 0;
    int mouse_y = 0;
    bool mouse_held = false;
    bool focused = true;       // no focus loss seen since the last focus gain
    bool away_since_asked = false;
    std::optional<bool> focus_change;  // to tell the focus observer after the poll
    std::optional<bool> fullscreen_change;
};

Single<Platform>& platform_slot();

// A larger prescale would cost tens of megabytes for a picture linear filtering already
// shows sharply (4 fills a 4K screen).
inline constexpr int kMaxPrescale = 4;


// One script step; collects the paths of "shot" lines.
void run_script_step(Platform& p, std::vector<std::string>& shots);
// A test script longer than this is no test script.
inline constexpr uint64_t kMaxScriptBytes = uint64_t{16} << 20;
ScriptState read_script(const std::string& path);

// Performs a pending glshot and swaps; the body of finish_frame.
void finish_frame_locked(Platform& p);

void toggle_fullscreen(Platform& p);

// Fills `runs` with the runs [first, end) of rows of a 640x480 picture that differ from the
// overlay as last uploaded, top to bottom: the one run [0, 480) when everything is to be
// converted anew (nothing uploaded yet, another palette or transparent colour), none when the
// picture is the same.
void overlay_changed_runs(const OverlayState& o, std::span<const uint8_t> pixels,
                          std::span<const uint8_t> palette, uint8_t transparent,
                          std::vector<std::pair<int, int>>& runs);

// Sets the flag of each tile in the tile rows that hold pixel rows [first, end): whether any of
// its pixels is not `transparent`.
void mark_opaque_tiles(std::span<const uint8_t> pixels, uint8_t transparent, int first, int end,
                       std::vector<uint8_t>& opaque_tiles);

// The rectangles that cover every tile of kOverlayTile x kOverlayTile pixels holding a pixel
// other than `transparent`: runs of such tiles in a tile row, joined with the run of the same
// columns in the rows above.
std::vector<ScreenRect> overlay_rects(std::span<const uint8_t> opaque_tiles);

// On the X11 driver: a broken connection to the X server ends the process at once with
// kDisplayLostText on stderr and kDisplayLostExitCode.
void end_on_display_loss();

// The virtual stick of sys.h on the locked platform.
bool attach_virtual_stick(Platform& p);
void move_virtual_stick(Platform& p, int16_t x, int16_t y);
void detach_virtual_stick(Platform& p);
bool attach_virtual_pad(Platform& p);
void set_virtual_pad_axis(Platform& p, PadAxis axis, int16_t value);
void set_virtual_pad_button(Platform& p, PadButton button, bool down);
void detach_virtual_pad(Platform& p);
// Closes the opened game controllers and pulls out the made-up ones.
void release_pads(Platform& p);
// The duration of the rumble request being made, for the made-up pad's line; none between
// requests (SDL's own stop at an effect's end is no request).
void set_virtual_rumble_ms(std::optional<uint32_t> ms);

// Opens the game controllers plugged in and closes the pulled ones (flagging pad_pulled when
// it was the one in use).
void refresh_pads(Platform& p);
// A game controller's event as a menu key in `s`: the D-pad and the left stick move the focus,
// A is Enter, B is Escape.
struct InputSnapshot;
void pad_event_to_key(Platform& p, const SDL_Event& e, InputSnapshot& s);

}  // namespace z8
