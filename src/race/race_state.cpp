// The race state machine and its clocks.
#include "race/race_state.h"

#include <algorithm>

namespace z8 {
namespace {

// A range test on the enum values: the states with a case in enter must stay declared between
// Fined and Paused.
bool has_entry_actions(RaceState s) {
    const int32_t v = static_cast<int32_t>(s);
    return v >= static_cast<int32_t>(RaceState::Fined) &&
           v <= static_cast<int32_t>(RaceState::Paused);
}

// Changes the status directly but only collects sounds and the player stop in fx, which the caller
// must apply. It runs for a newly entered state and also when set_race_state repeats the current
// one.
void enter(RaceStatus& s, RaceState r, int64_t now, StateEffects& fx) {
    switch (r) {
        case RaceState::Fined:
            // The step goes 0, 1, 2, 3, 4, 5 and then stays at 5, so from the sixth fine on the
            // last amount is charged. The money is taken later, when run_state leaves Fined.
            s.fine = kFines[static_cast<size_t>(std::clamp(s.fine_step, 0, 5))];
            // Fines escalate to the last amount and stay there.
            s.fine_step = std::min(s.fine_step, 4) + 1;
            s.timer.set(7, now);
            fx.announce("sp_p5.wav");
            break;
        case RaceState::TimeUp:
        case RaceState::OutOfFuel:
            fx.stop_player = true;
            s.timer.set(7, now);
            s.controls = false;
            break;
        case RaceState::Bankrupt:
            s.timer.set(12, now);
            s.controls = false;
            break;
        case RaceState::Paused:
            // With running off, tick_race_clock moves its stamp along without using up time.
            s.running = false;
            s.controls = false;
            break;
        default:
            break;
    }
}

// Sounds are appended and a stop is kept once set, while a camera or visibility in `from` replaces
// the one already there.
void merge(StateEffects& into, const StateEffects& from) {
    for (int i = 0; i < from.sound_count; ++i) into.announce(from.sounds[static_cast<size_t>(i)]);
    into.stop_player |= from.stop_player;
    if (from.car_shown) into.car_shown = from.car_shown;
    if (from.camera) into.camera = from.camera;
}

}  // namespace

// A new state is accepted while Racing; Ended is accepted from other states too. Any other request
// leaves the state as it is and repeats its entry actions, so a request during Fined restarts the
// timer and sets the next fine.
StateEffects set_race_state(RaceStatus& s, RaceState r, int64_t now) {
    StateEffects fx;
    if (s.state != RaceState::Racing && r != RaceState::Ended) {
        if (has_entry_actions(s.state)) enter(s, s.state, now, fx);
        return fx;
    }
    if (r == RaceState::Ended && s.state == RaceState::Ended) return fx;
    s.state = r;
    enter(s, r, now, fx);
    return fx;
}

StateEffects tick_race_clock(RaceStatus& s, int64_t now) {
    StateEffects fx;
    if (!s.running) {
        // Keeping the stamp current means the first running tick subtracts just the time since the
        // last call, not the whole intro or pause.
        s.clock_stamp = now;
        return fx;
    }
    // Zero marks the limit as used up, which keeps the time-up branch from firing again on later
    // ticks.
    if (s.remaining == 0) return fx;
    s.remaining -= static_cast<int32_t>(now - s.clock_stamp);
    s.clock_stamp = now;
    if (s.remaining <= 0) {
        s.ended_by = kEndTime;
        s.finished_ok = false;
        fx = set_race_state(s, RaceState::TimeUp, now);
        // The subtraction can overshoot: 30 left and 33 elapsed gives -3, which is set to 0 for
        // the test above. The sound is added after fx has been assigned, or it would be lost.
        s.remaining = 0;
        fx.announce("sp_p8.wav");
    }
    return fx;
}

// Call this once per tick: the intro and the finish animation advance per call, while the other
// waits go by the timer.
StateEffects run_state(RaceStatus& s, const StateKeys& keys, int64_t now) {
    StateEffects fx;
    switch (s.state) {
        case RaceState::Intro:
            if (!s.intro_started) {
                s.intro_started = true;
                s.intro_height = kIntroHeight - 10.0f;
                fx.car_shown = true;
            } else {
                s.intro_height -= 10.0f;
            }
            // At the bottom of the descent the car is hidden and the view moves inside it. Until
            // then the camera is set anew at the lower height on each call.
            if (s.intro_height <= 0.0f) {
                fx.car_shown = false;
                fx.camera = kCameraInCar;
                s.state = RaceState::Countdown;
            } else {
                fx.camera = CameraPreset{1, s.intro_height, -31.0f};
            }
            break;
        case RaceState::Countdown:
            if (!s.countdown_started) {
                s.countdown_started = true;
                s.countdown = 0;
                s.timer.set(1, now);
            }
            if (s.timer.tick(now)) {
                // The values 0, 1 and 2 play "set.wav" and 3 plays "go.wav"; at 4, one interval
                // after "go", clock and controls are released.
                const int32_t old = s.countdown;
                if (old == 4) {
                    s.running = true;
                    s.controls = true;
                    s.state = RaceState::Racing;
                } else {
                    ++s.countdown;
                    fx.announce(old == 3 ? "go.wav" : "set.wav");
                    s.timer.set(1, now);
                }
            }
            break;
        case RaceState::Finished:
            // The first call only sets things up, so a confirm key still held on crossing the line
            // does not skip the finish on that same call.
            if (!s.finish_started) {
                s.finish_started = true;
                fx.stop_player = true;
                s.controls = false;
                s.timer.set(10, now);
                s.anim = 0;
            } else {
                s.anim = (s.anim + 1) % kFinishFrames;
                if (s.timer.tick(now) || keys.confirm) s.state = RaceState::Ended;
            }
            break;
        case RaceState::Fined:
            if (s.timer.tick(now) || keys.confirm) {
                // The state must be Racing again before the money is checked, since set_race_state
                // would refuse Bankrupt from Fined and repeat the fine. Controls are also restored
                // first, so that entering Bankrupt can take them away again.
                s.state = RaceState::Racing;
                s.running = true;
                s.controls = true;
                s.money -= s.fine;
                // Exactly 0 left lets the race go on. With 100 in hand and a fine of 150 the
                // balance is -50, which ends in Bankrupt with the money shown as 0.
                if (s.money < 0) {
                    s.ended_by = kEndMoney;
                    s.finished_ok = false;
                    merge(fx, set_race_state(s, RaceState::Bankrupt, now));
                    fx.announce("sp_p7.wav");
                    s.money = 0;
                }
            }
            break;
        case RaceState::TimeUp:
        case RaceState::OutOfFuel:
            // Unlike a fine or bankruptcy, this wait cannot be cut short with confirm.
            if (s.timer.tick(now)) s.state = RaceState::Ended;
            break;
        case RaceState::Bankrupt:
            if (s.timer.tick(now) || keys.confirm) s.state = RaceState::Ended;
            break;
        case RaceState::Paused:
            if (keys.pause || keys.confirm) {
                // The pause does not count against the time limit.
                s.clock_stamp = now;
                s.state = RaceState::Racing;
                s.running = true;
                s.controls = true;
            }
            break;
        case RaceState::Racing:
        case RaceState::Ended:
            break;
    }
    return fx;
}

// Sets the state directly, so it works from whatever state holds; the stop, timer and animation
// are set up by the next run_state.
void cross_finish(RaceStatus& s) {
    s.state = RaceState::Finished;
    s.finished_ok = true;
}

void abort_race(RaceStatus& s) {
    s.ended_by = kEndAborted;
    s.finished_ok = false;
    s.state = RaceState::Ended;
}

// Finished cars keep their places and the rest fill the ones behind. On a backward stage progress
// falls as a car advances, so less progress is better there.
std::array<int32_t, 6> rank_cars(const std::array<int32_t, 6>& progress,
                                 const std::array<int32_t, 6>& finish_place, bool forward,
                                 bool strict) {
    std::array<int32_t, 6> position{};
    int32_t finished = 0;
    for (size_t c = 0; c < 6; ++c)
        if (finish_place[c] > 0) position[c] = finish_place[c], ++finished;
    // Equal progress shares a place as the game had it: the worse one on a forward stage, the
    // better one on a backward stage.
    for (size_t c = 0; c < 6; ++c) {
        if (finish_place[c] > 0) continue;
        int32_t lower = 0;  // unfinished cars with less progress (or, strict, the same but
                            // yielding to the lower car number)
        for (size_t o = 0; o < 6; ++o) {
            if (o == c || finish_place[o] > 0) continue;
            // In strict mode the lower car number wins a tie in both directions: forward it counts
            // the other car as behind it, backward the higher number counts the lower one as
            // ahead.
            const bool tie_yields =
                strict && progress[o] == progress[c] && (forward ? o > c : o < c);
            if (progress[o] < progress[c] || tie_yields) ++lower;
        }
        // With two cars finished, the leader of the other four gets 3 either way: forward it has
        // three cars below it (6 - 3), backward none (2 + 0 + 1).
        position[c] = forward ? 6 - lower : finished + lower + 1;
    }
    return position;
}

}  // namespace z8
