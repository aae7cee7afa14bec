// A race's input tick by tick: recorded while the race is driven, played back to drive the
// same race again (same seed, same stepped clock: same cars and result), and its text file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "race/mod.h"
#include "race/player.h"

namespace z8 {

// What the race took in one tick: the driving input (none while the player has no control)
// and the keys the tick looked at.
struct TickInput {
    DriveInput drive;
    RaceKeys keys;
};
bool same_input(const TickInput& a, const TickInput& b);

// Records or replays; off in a normal race.
class InputTape {
  public:
    void record() {
        mode_ = Mode::record;
        ticks_.clear();
    }
    void replay(std::vector<TickInput> ticks) {
        mode_ = Mode::replay;
        ticks_ = std::move(ticks);
        next_ = 0;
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
    const std::vector<TickInput>& ticks() const { return ticks_; }

  private:
    enum class Mode { off, record, replay };
    Mode mode_ = Mode::off;
    std::vector<TickInput> ticks_;
    size_t next_ = 0;  // the tick being replayed + 1
};

struct RaceRecording {
    uint32_t seed = 0;      // the race generator's state before the set-up
    int32_t stage = 0;      // 0..5
    std::string autopilot;  // J8_AUTOPILOT of the race (its fuel rule), empty when unset
    std::vector<TickInput> ticks;
    std::optional<uint64_t> final_hash;  // race_hash at the end
};

// A longer recording (about nine hours of racing) is refused rather than held.
inline constexpr size_t kMaxRecordedTicks = size_t{1} << 20;

// The text form:
//   z8avire race recording 1
//   seed 4242
//   stage 0
//   autopilot fast          (optional)
//   COUNT FLAGS [wWHEEL]    COUNT ticks alike; FLAGS "-" or letters of "lrab" (left, right,
//                           accelerate, brake) and "epc125hq" (Escape, P, confirm, F1, F2, F5,
//                           the high view, quit); WHEEL 0..28 when a steering wheel steered
//   end HASH                (optional, last) 16 hex digits of race_hash
std::string format_recording(const RaceRecording& r);

struct RecordingRead {
    std::optional<RaceRecording> recording;
    std::string error;  // "line N: what", when there is no recording
};
RecordingRead parse_recording(std::span<const uint8_t> text);

struct RaceContext;
// Cars (place, speed, heading, chunk, lane), the race state, money, fuel, time left, fine and
// the generator: equal for the same race.
uint64_t race_hash(const RaceContext& ctx);

}  // namespace z8
