// One race from the hand-off record to its result: set-up in the game's order, the 33 ms tick,
// frame pacing and the write-back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "race/race_state.h"
#include "xvga/game_context.h"

namespace z8 {

struct RaceContext;

// How races are run, from the command line and the environment (read once, in main).
struct RaceOptions {
    std::optional<std::string> autopilot;  // J8_AUTOPILOT: the computer drives (its fuel rule)
    std::filesystem::path record_path;     // --record: each race's input into this file
};

// Runs one race on the hand-off record of `game` (INFIO.INI is read and written back).
// 0 when the race ran, 1 when it could not start (no OpenGL, missing archives, a road the
// race cannot use: the reason is on stderr).
int start_race(GameContext& game, const RaceOptions& options = {});

// Plays a recorded race back in the window, with its pictures and sounds, and says on stdout
// whether it came out the same: "replay: same result" (0) or "replay: differs from second N"
// (1). Nothing is saved. 1 as well when the race could not start or the window was closed.
struct RaceRecording;
int replay_race(GameContext& game, const RaceRecording& recording);

// The wall-clock second of the game's clock.
int64_t race_now();

// What a state change asks of the camera, the player's car and the sounds.
void apply_state_effects(RaceContext& ctx, const StateEffects& fx);

// Set-up steps 1 to 19 from the hand-off record `info` (the caller reads it). Without graphics
// no texture is loaded and nothing is drawn, so the simulation can run without a window.
// Returns the reason when the race cannot start.
std::optional<std::string> setup_race(RaceContext& ctx, RaceInfo& info, bool graphics,
                                      const char* autopilot);

// Places a car on the start grid (grid position 1..6 behind `start_chunk`); slot 0 first
// creates the player's car.
void set_object3d_matrix(RaceContext& ctx, int32_t slot, int32_t position, int32_t start_chunk);

// The keys the tick looks at, read once per tick.
struct RaceKeys {
    bool quit = false;
    bool escape = false, pause = false, confirm = false;
    bool f1 = false, f2 = false, f5 = false, high_view = false;
    // The player looked away from the window, or pulled out the pad: pause as P does.
    bool away = false;
};

// The keys of a tick from the platform: held keys and the key pressed in this poll.
struct InputSnapshot;
RaceKeys read_race_keys(const InputSnapshot& in);

// One tick (everything but polling and pacing); draws only when `draw` is set.
void race_tick(RaceContext& ctx, const RaceKeys& keys, bool draw);

// The result into the record and INFIO.INI.
void write_result(RaceContext& ctx, RaceInfo& info);
// The result into the record only.
void fill_result(RaceContext& ctx, RaceInfo& info);
// "race: finished {f}, position {p}, time {t} s" and a line end: a race's result on stdout.
std::string result_line(const RaceInfo& info);

// 33 ms a tick; more than 200 ms behind, the target restarts from now instead of catching up.
struct FramePacer {
    uint32_t target = 0;
    void start(uint32_t now) { target = now; }
    // The milliseconds to sleep after a tick that ended at `now`.
    uint32_t after_tick(uint32_t now);
};

}  // namespace z8
