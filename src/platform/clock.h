// The one clock of the program: menus, movies, wipes, the race, the race view, the test script,
// a pad's rumble and (under a stepped clock) the voices read time here,
// so a test can put a stepped clock in its place and replay a run exactly.
#pragma once

#include <cstdint>

namespace z8 {

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds of a monotonic clock.
    virtual uint32_t now_ms() = 0;
    // What now_ms() would return, without moving a clock that steps on reads: for observers
    // (the sound layer) that must not change the time the program sees.
    virtual uint32_t peek_ms() const = 0;
    // Whole seconds since 1970 (the race's clocks and its random seed), 1 when unavailable.
    virtual int64_t wall_seconds() = 0;
    virtual void sleep_ms(uint32_t ms) = 0;
};

// The clock in use: the system's, unless a test installed its own.
Clock& game_clock();

// Installs `c` as the clock (not owned; it must outlive its use); null restores the system's.
void set_clock(Clock* c);

// Whether the system's clock is the one in use: time passes on its own, as for the audio device.
bool system_clock_in_use();

// A clock that moves only when told to: sleeping advances it, and every now_ms() read may add a
// fixed step (so a loop that only reads the time still sees it pass).
class SteppedClock : public Clock {
  public:
    explicit SteppedClock(uint32_t step_per_read_ms = 0, int64_t wall_start = 1000000)
        : step_(step_per_read_ms), wall_start_(wall_start) {}
    uint32_t now_ms() override {
        const uint32_t t = ms_;
        ms_ += step_;
        return t;
    }
    int64_t wall_seconds() override { return wall_start_ + ms_ / 1000; }
    void sleep_ms(uint32_t ms) override { ms_ += ms; }
    void advance(uint32_t ms) { ms_ += ms; }
    uint32_t peek_ms() const override { return ms_; }

  private:
    uint32_t ms_ = 0;
    uint32_t step_;
    int64_t wall_start_;
};

// The test seam of the program itself: J8_CLOCK=stepped runs the game on a SteppedClock (1 ms a
// read, starting at wall second 1000000), so a race runs as fast as it can draw, its pacing,
// time limits and random seed follow simulated time, and a run with the same input replays.
// Any other value (or none) keeps the system's clock. Returns whether the stepped clock is in.
bool install_clock_from_environment(const char* j8_clock);

// Installs a clock for the lifetime of a scope.
class ScopedClock {
  public:
    explicit ScopedClock(Clock& c) { set_clock(&c); }
    ~ScopedClock() { set_clock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace z8
