// A race's input tick by tick: recorded while the race is driven, played back to drive the
// same race again (same seed, same stepped clock: same cars and result), and its text file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "race/player.h"
#include "xvga/race_info.h"

namespace z8 {

// The keys the tick looks at, read once per tick.
struct RaceKeys {
    bool quit = false;
    bool escape = false, pause = false, confirm = false;
    bool f1 = false, f2 = false, f5 = false, high_view = false;
    // The player looked away from the window, or pulled out the pad: pause as P does.
    bool away = false;
};

// What the race took in one tick: the driving input (none while the player has no control),
// the keys the tick looked at, and the race's second (counted from the set-up) the tick ran in;
// none when a test feeds ticks without it (the tick then reads the clock).
struct TickInput {
    DriveInput drive;
    RaceKeys keys;
    std::optional<int32_t> second = std::nullopt;
};
// The same driving input and keys (the second aside).
bool same_input(const TickInput& a, const TickInput& b);

// The world's hash taken when the race's second changed, after `ticks` ticks: a replay that
// departs from its recording is caught within a second of race time.
struct Checkpoint {
    size_t ticks = 0;
    uint64_t hash = 0;
    bool operator==(const Checkpoint&) const = default;
};

// Records or replays; off in a normal race.
class InputTape {
  public:
    void record() {
        mode_ = Mode::record;
        ticks_.clear();
        checkpoints_.clear();
    }
    void replay(std::vector<TickInput> ticks, std::vector<Checkpoint> expected = {}) {
        mode_ = Mode::replay;
        ticks_ = std::move(ticks);
        checkpoints_ = std::move(expected);
        next_ = 0;
        next_checkpoint_ = 0;
        collect_ = checkpoints_.empty();
        departed_.reset();
    }
    // While replaying: one more tick at the tape's end, for a driver that decides as the race
    // goes (a test's simulated player).
    void feed(const TickInput& t) {
        if (mode_ == Mode::replay) ticks_.push_back(t);
    }
    bool replaying() const { return mode_ == Mode::replay; }
    // At the start of a tick: the keys it uses (the recorded ones when replaying, which past the
    // end of the tape are none).
    RaceKeys begin_tick(const RaceKeys& live);
    // The driving input of the current tick: `live` when not replaying.
    DriveInput drive(const DriveInput& live);
    // The race's second of the current tick: the recorded one when replaying a tick that has
    // it, else `live`, which the tape then keeps with the tick.
    int32_t second(int32_t live);
    // Whether the current tick is the first of a new second (a checkpoint is due).
    bool new_second() const;
    // The world's hash before the current tick: kept when recording (or replaying a tape that
    // came without them), compared when replaying.
    void checkpoint(uint64_t hash);
    // The first second whose checkpoint a replay did not meet.
    std::optional<int32_t> departed() const { return departed_; }
    const std::vector<TickInput>& ticks() const { return ticks_; }
    const std::vector<Checkpoint>& checkpoints() const { return checkpoints_; }

  private:
    enum class Mode { off, record, replay };
    // The tick being recorded or replayed, if any.
    TickInput* current();
    Mode mode_ = Mode::off;
    std::vector<TickInput> ticks_;
    std::vector<Checkpoint> checkpoints_;
    size_t next_ = 0;  // the tick being replayed + 1
    size_t next_checkpoint_ = 0;
    bool collect_ = false;  // replaying a tape without checkpoints (fed by a test): they are kept
    std::optional<int32_t> departed_;
};

struct RaceRecording {
    uint32_t seed = 0;      // the race generator's state before the set-up
    int32_t stage = 0;      // 0..5
    std::string autopilot;  // J8_AUTOPILOT of the race (its fuel rule), empty when unset
    // What the race read from its hand-off record and that changes what happens in it; a
    // recording without them stands for the record's defaults.
    std::optional<int32_t> money;
    std::optional<std::array<int16_t, 6>> grid;  // the player's place, then racers 1..5
    std::optional<int16_t> horizon, detail, control;
    std::vector<TickInput> ticks;
    std::vector<Checkpoint> checkpoints;
    std::optional<uint64_t> final_hash;  // race_hash at the end
};

// The hand-off record the recorded race was set up from: the defaults with what it carries.
RaceInfo recorded_race_info(const RaceRecording& r);
// What a recording carries of the record `info` that a race is set up from.
void record_race_info(RaceRecording& r, const RaceInfo& info);
// The race's second of tick `k` of a recording that does not carry its seconds: the ticks
// came 33 ms apart from the set-up.
int32_t derived_second(size_t k);

// A longer recording (about nine hours of racing) is refused rather than held.
inline constexpr size_t kMaxRecordedTicks = size_t{1} << 20;

// The text form:
//   z8avire race recording 1
//   seed 4242
//   stage 0
//   autopilot fast          (optional)
//   money 1000              (optional, and the four below: what the hand-off record said)
//   grid 6 1 2 3 4 5
//   horizon 0
//   detail 1
//   control 0
//   clock SECOND            (optional) the race's second of the ticks that follow
//   COUNT FLAGS [wWHEEL]    COUNT ticks alike; FLAGS "-" or letters of "lrab" (left, right,
//                           accelerate, brake) and "epc125hqo" (Escape, P, confirm, F1, F2, F5,
//                           the high view, quit, the window out of focus or the pad pulled
//                           out); WHEEL 0..28 when a steering wheel steered
//   hash HASH               (optional) the world's hash after the ticks so far
//   end HASH                (optional, last) 16 hex digits of race_hash
std::string format_recording(const RaceRecording& r);

struct RecordingRead {
    std::optional<RaceRecording> recording;
    std::string error;  // "line N: what", when there is no recording
};
RecordingRead parse_recording(std::span<const uint8_t> text);

struct RaceWorld;
// Cars (place, speed, heading, chunk, lane), the race state, money, fuel, time left, fine and
// the generator: equal for the same race.
uint64_t race_hash(const RaceWorld& world);

}  // namespace z8
