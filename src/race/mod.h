// One race from the hand-off record to its result: set-up in the game's order, the 33 ms tick,
// frame pacing and the write-back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "race/race_state.h"
#include "race/replay.h"
#include "xvga/game_context.h"

namespace z8 {

struct RaceContext;
struct RcsArchive;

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

// Set-up steps 1 to 19 from the hand-off record `info` (the caller reads it). Without graphics
// no texture is loaded and nothing is drawn, so the simulation can run without a window.
// Returns the reason when the race cannot start.
std::optional<std::string> setup_race(RaceContext& ctx, RaceInfo& info, bool graphics,
                                      const char* autopilot);

// A race set up without a window, as tests, benchmarks and fuzzing run it: the context on the
// RCS of `data_dir` (or on `archive`), its generator seeded with `seed`, set up from `info`.
// Null when the race cannot start, with the reason in `refused` (empty: it is on stderr).
std::unique_ptr<RaceContext> set_up_headless_race(const std::filesystem::path& data_dir,
                                                  RaceInfo& info, uint32_t seed,
                                                  const char* autopilot,
                                                  std::string* refused = nullptr,
                                                  std::shared_ptr<const RcsArchive> archive = {});

// Places a car on the start grid (grid position 1..6 behind `start_chunk`); slot 0 first
// creates the player's car.
void set_object3d_matrix(RaceContext& ctx, int32_t slot, int32_t position, int32_t start_chunk);

// The keys of a tick from the platform: held keys and the key pressed in this poll.
struct InputSnapshot;
RaceKeys read_race_keys(const InputSnapshot& in);

// What a tick takes in from the player, read once at its start: `keys`, and the driving input
// from the keys, pads or joystick when the player drives (not the autopilot, not a replay).
TickInput live_tick_input(const RaceContext& ctx, const RaceKeys& keys);

// One tick (everything but polling and pacing) on the input read at its start; draws only
// when `draw` is set.
void race_tick(RaceContext& ctx, const TickInput& live, bool draw);

// One tick of a race without a window, then the tick's 33 ms on `clock`.
class SteppedClock;
void headless_tick(RaceContext& ctx, SteppedClock& clock, const RaceKeys& keys = {});

// The result into the record and INFIO.INI.
void write_result(RaceContext& ctx, RaceInfo& info);
// The result into the record only.
void fill_result(RaceContext& ctx, RaceInfo& info);
// "race: finished {f}, position {p}, time {t} s" and a line end: a race's result on stdout.
std::string result_line(const RaceInfo& info);

}  // namespace z8
