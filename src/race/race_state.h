// The race's state machine, its clock and message timer, and the standings: the rules that say
// what a tick of each state does. Sounds, the camera and the player's car are told what to do
// through StateEffects, so the rules can be run and tested on their own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace z8 {

enum class RaceState : int32_t {
    Racing = 0,
    Intro = 1,
    Countdown = 2,
    Finished = 3,
    Fined = 4,
    TimeUp = 5,
    Bankrupt = 6,
    OutOfFuel = 7,
    Ended = 8,
    Paused = 9,
};

// Why a race ended early, as written to EINDE_DOOR.
enum EndReason : int16_t { kEndAborted = 0, kEndFuel = 1, kEndMoney = 2, kEndTime = 3 };

inline constexpr std::array<int32_t, 6> kFines = {250, 500, 800, 1200, 1500, 2000};
inline constexpr int32_t kStartFuel = 300;
inline constexpr int32_t kFinishFrames = 16;

// Whole wall-clock seconds counted down from a stamp: setting it to 1 s can run out at the next
// tick when that falls in the next second.
struct MessageTimer {
    int32_t seconds = 0;
    int64_t stamp = 0;
    void set(int32_t s, int64_t now) { seconds = s, stamp = now; }
    // Counts the seconds since the stamp off; true when run out.
    bool tick(int64_t now) {
        seconds -= static_cast<int32_t>(now - stamp);
        stamp = now;
        return seconds <= 0;
    }
};

struct CameraPreset {
    int32_t mode;
    float height, offset;
    bool operator==(const CameraPreset&) const = default;
};
inline constexpr CameraPreset kCameraBehind{1, 15.0f, -31.0f};
inline constexpr CameraPreset kCameraInCar{2, 7.0f, -4.0f};
inline constexpr CameraPreset kCameraHigh{4, 511.0f, -31.0f};
inline constexpr float kIntroHeight = 350.0f;

// What a state change or a state's tick asks of the rest of the race.
struct StateEffects {
    std::array<const char*, 2> sounds{};  // announcements, in order
    int sound_count = 0;
    bool stop_player = false;       // shown speed and the player's car speed 0
    std::optional<bool> car_shown;  // the player's body drawn or not
    std::optional<CameraPreset> camera;
    void announce(const char* name) {
        if (sound_count < static_cast<int>(sounds.size())) sounds[sound_count++] = name;
    }
};

struct RaceStatus {
    RaceState state = RaceState::Intro;
    int32_t money = 1000;
    int32_t fuel = kStartFuel;
    int32_t remaining = 0;  // seconds of the time limit left
    int64_t clock_stamp = 0;
    int32_t fine = 0;
    int32_t fine_step = 0;
    MessageTimer timer;
    int32_t countdown = 0;
    int32_t anim = 0;  // frame of the finish animation
    float intro_height = kIntroHeight;
    bool running = false;      // the race clock runs
    bool controls = false;     // the player's input is obeyed
    bool finished_ok = false;  // crossed the finish line (and not undone since)
    bool intro_started = false, countdown_started = false, finish_started = false;
    int16_t ended_by = kEndAborted;
};

// One each for the player (0) and the racers (1..5).
struct FinishRecord {
    int32_t finish_seconds = 0;  // 0 while not finished
    int64_t start_stamp = 0;     // wall-clock second of the set-up
    int32_t finish_position = 1;
};

// The only way other parts change the state (a fine, running out of fuel or time, bankruptcy,
// pause). A request while not Racing repeats the current state's entry actions for states 4..9,
// so a second fine while one is shown raises it.
StateEffects set_race_state(RaceStatus& s, RaceState requested, int64_t now);

// The race clock of one tick; a time limit that runs out ends the race as not finished.
StateEffects tick_race_clock(RaceStatus& s, int64_t now);

// Keys the state machine looks at, as held this tick.
struct StateKeys {
    bool confirm = false;  // Enter or Space
    bool pause = false;    // P went down this tick
};

// One tick of the current state.
StateEffects run_state(RaceStatus& s, const StateKeys& keys, int64_t now);

// The finish line crossed by the player (not while Finished or Ended).
void cross_finish(RaceStatus& s);

// Escape while racing.
void abort_race(RaceStatus& s);

// Positions 1..6 of cars 0..5: the cars that crossed the finish line first, in the order they
// crossed it (`finish_place` 1..6, 0 while still racing), then the others by road progress.
// Equal progress shares a position; with `strict` it goes to the lower car number instead, so
// the positions are 1..6 each once. A finished car stops past the line and may be passed
// there: going by progress alone gave two racers the same place and nobody the one above.
std::array<int32_t, 6> rank_cars(const std::array<int32_t, 6>& progress,
                                 const std::array<int32_t, 6>& finish_place, bool forward,
                                 bool strict);

}  // namespace z8
