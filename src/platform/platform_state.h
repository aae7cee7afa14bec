// The Platform record shared by the window, input and script files of the platform layer.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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

struct Platform {
    std::shared_ptr<SdlHandle> sdl;
    SDL_Window* window = nullptr;  // null: no window (not started, headless, shut down)
    SDL_GLContext context = nullptr;
    bool joysticks = false;
    SDL_Joystick* virtual_stick = nullptr;  // the tests' made-up stick, opened while attached
    unsigned screen_texture = 0;
    std::vector<uint32_t> rgba;  // 640 x 480 RGBA staging buffer
    ScriptState script;
    std::optional<std::string> pending_glshot;
    int mouse_x = 0;
    int mouse_y = 0;
    bool mouse_held = false;
};

Single<Platform>& platform_slot();

// Milliseconds of a monotonic clock counted from the first call.
uint32_t now_ms();

// One script step; collects the paths of "shot" lines.
void run_script_step(Platform& p, std::vector<std::string>& shots);
// A test script longer than this is no test script.
inline constexpr uint64_t kMaxScriptBytes = uint64_t{16} << 20;
ScriptState read_script(const std::string& path);

// Performs a pending glshot and swaps; the body of finish_frame.
void finish_frame_locked(Platform& p);

void toggle_fullscreen(Platform& p);

// On the X11 driver: a broken connection to the X server ends the process at once with
// kDisplayLostText on stderr and kDisplayLostExitCode.
void end_on_display_loss();

// The virtual stick of sys.h on the locked platform.
bool attach_virtual_stick(Platform& p);
void move_virtual_stick(Platform& p, int16_t x, int16_t y);
void detach_virtual_stick(Platform& p);

}  // namespace z8
