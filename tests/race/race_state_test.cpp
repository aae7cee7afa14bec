// The race state machine: requests, entry actions, the clocks and the standings.
#include "race/race_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "race/mod.h"
#include "race/race.h"

namespace z8 {
namespace {

// Gives a race under way with 600 seconds left. The stamp is set to now so that the next
// tick_race_clock counts from there: racing(100) and then a tick at 101 cost one second.
RaceStatus racing(int64_t now) {
    RaceStatus s;
    s.state = RaceState::Racing;
    s.running = s.controls = true;
    s.remaining = 600;
    s.clock_stamp = now;
    return s;
}

TEST(RaceStateRequests, FollowTheRules) {
    struct Case {
        RaceState from, requested, after;
    };
    // Racing takes the fine, the pause and the end. Countdown, Finished, Fined and Paused hold
    // their state against the requests made here, so a message on show is not replaced by the next
    // one, while Ended is taken even from Intro.
    const Case cases[] = {
        {RaceState::Racing, RaceState::Fined, RaceState::Fined},
        {RaceState::Racing, RaceState::Paused, RaceState::Paused},
        {RaceState::Racing, RaceState::Ended, RaceState::Ended},
        {RaceState::Countdown, RaceState::Fined, RaceState::Countdown},
        {RaceState::Finished, RaceState::TimeUp, RaceState::Finished},
        {RaceState::Fined, RaceState::OutOfFuel, RaceState::Fined},
        {RaceState::Intro, RaceState::Ended, RaceState::Ended},
        {RaceState::Ended, RaceState::Ended, RaceState::Ended},
        {RaceState::Paused, RaceState::Fined, RaceState::Paused},
    };
    for (const Case& c : cases) {
        RaceStatus s = racing(0);
        s.state = c.from;
        set_race_state(s, c.requested, 0);
        EXPECT_EQ(s.state, c.after)
            << static_cast<int>(c.from) << " " << static_cast<int>(c.requested);
    }
}

// Each request moves one step along 250, 500, 800, 1200, 1500, 2000. The sixth reaches the top and
// the seventh and eighth stay there, so fine_step ends at 5 and not at 7.
TEST(RaceStateRequests, FinesEscalateAndASecondFineRaisesTheShownOne) {
    RaceStatus s = racing(0);
    StateEffects fx = set_race_state(s, RaceState::Fined, 0);
    EXPECT_EQ(s.fine, 250);
    ASSERT_EQ(fx.sound_count, 1);
    EXPECT_STREQ(fx.sounds[0], "sp_p5.wav");
    EXPECT_TRUE(s.controls);                 // a fine leaves the controls
    set_race_state(s, RaceState::Fined, 0);  // while shown: raised, no new state
    EXPECT_EQ(s.state, RaceState::Fined);
    EXPECT_EQ(s.fine, 500);
    for (int32_t expected : {800, 1200, 1500, 2000, 2000, 2000}) {
        set_race_state(s, RaceState::Fined, 0);
        EXPECT_EQ(s.fine, expected);
    }
    EXPECT_EQ(s.fine_step, 5);
}

TEST(RaceStateRequests, EntryActions) {
    RaceStatus s = racing(0);
    StateEffects fx = set_race_state(s, RaceState::OutOfFuel, 5);
    EXPECT_TRUE(fx.stop_player);
    EXPECT_FALSE(s.controls);
    // The timer holds a length and not an end time: the state is entered at second 5 and the value
    // is still 7.
    EXPECT_EQ(s.timer.seconds, 7);
    s = racing(0);
    set_race_state(s, RaceState::Bankrupt, 0);
    EXPECT_EQ(s.timer.seconds, 12);
    EXPECT_FALSE(s.controls);
    EXPECT_TRUE(s.running);
    s = racing(0);
    set_race_state(s, RaceState::Paused, 0);
    EXPECT_FALSE(s.running);
    EXPECT_FALSE(s.controls);
}

TEST(RaceClock, CountsWholeSecondsAndRunsOut) {
    RaceStatus s = racing(100);
    s.remaining = 3;
    EXPECT_EQ(tick_race_clock(s, 101).sound_count, 0);
    EXPECT_EQ(s.remaining, 2);
    s.running = false;  // stopped: the stamp follows the clock
    tick_race_clock(s, 150);
    EXPECT_EQ(s.remaining, 2);
    s.running = true;
    // Three seconds have passed since the stamp at 150 with two left. The remainder stops at 0
    // instead of going to -1, and the same call enters TimeUp and returns its effects.
    StateEffects fx = tick_race_clock(s, 153);
    EXPECT_EQ(s.remaining, 0);
    EXPECT_EQ(s.state, RaceState::TimeUp);
    EXPECT_EQ(s.ended_by, kEndTime);
    EXPECT_TRUE(fx.stop_player);
    ASSERT_EQ(fx.sound_count, 1);
    EXPECT_STREQ(fx.sounds[0], "sp_p8.wav");
    // Run out once: later ticks change nothing.
    s.state = RaceState::Racing;
    tick_race_clock(s, 160);
    EXPECT_EQ(s.state, RaceState::Racing);
}

TEST(RaceClock, RunningOutDuringTheFinishUndoesTheFinish) {
    RaceStatus s = racing(0);
    s.remaining = 5;
    cross_finish(s);
    // cross_finish is given no time, so this call at second 0 fixes the start of the finish
    // display, which lasts until second 10.
    run_state(s, {}, 0);  // first finish tick
    EXPECT_FALSE(s.controls);
    EXPECT_TRUE(s.running);  // the clock goes on during the finish display
    // Six seconds pass with five left. TimeUp cannot replace Finished, as the request table shows,
    // so the loss appears in finished_ok and ended_by instead.
    tick_race_clock(s, 6);
    EXPECT_FALSE(s.finished_ok);
    EXPECT_EQ(s.ended_by, kEndTime);
    EXPECT_EQ(s.state, RaceState::Finished);  // stays until its timer or a key
    run_state(s, {}, 9);
    EXPECT_EQ(s.state, RaceState::Finished);
    run_state(s, {}, 10);
    EXPECT_EQ(s.state, RaceState::Ended);
}

TEST(StateMachine, IntroDescendsThenCountsDown) {
    // A default RaceStatus begins in Intro. The time passed in stays 0 until the countdown, so the
    // descent moves on by calls and not by seconds.
    RaceStatus s;
    StateEffects fx = run_state(s, {}, 0);
    ASSERT_TRUE(fx.camera);
    EXPECT_EQ(fx.camera->height, 340.0f);
    EXPECT_EQ(fx.car_shown, std::optional<bool>(true));
    int ticks = 1;
    while (s.state == RaceState::Intro) fx = run_state(s, {}, 0), ++ticks;
    EXPECT_EQ(ticks, 35);
    EXPECT_EQ(fx.camera, std::optional<CameraPreset>(kCameraInCar));
    EXPECT_EQ(fx.car_shown, std::optional<bool>(false));

    // Countdown: one light a second, "set" three times, "go", then racing.
    std::string heard;
    int64_t now = 1000;
    // Time goes up one second per call. The limit of 12 calls ends the loop if the countdown gets
    // stuck, and the state check below then fails.
    for (int i = 0; i < 12 && s.state == RaceState::Countdown; ++i, ++now) {
        fx = run_state(s, {true, false}, now);  // Enter does nothing here
        for (int k = 0; k < fx.sound_count; ++k) heard += std::string(fx.sounds[k]) + " ";
    }
    EXPECT_EQ(heard, "set.wav set.wav set.wav go.wav ");
    EXPECT_EQ(s.state, RaceState::Racing);
    EXPECT_EQ(s.countdown, 4);
    EXPECT_TRUE(s.running);
    EXPECT_TRUE(s.controls);
}

TEST(StateMachine, FineTakesMoneyAndCanBankrupt) {
    RaceStatus s = racing(0);
    s.money = 600;
    set_race_state(s, RaceState::Fined, 0);
    // The fine came at second 0 and is shown for 7 seconds, so 6 is still inside it. At 7 racing
    // resumes and 250 of the 600 is gone.
    run_state(s, {}, 6);
    EXPECT_EQ(s.state, RaceState::Fined);
    run_state(s, {}, 7);
    EXPECT_EQ(s.state, RaceState::Racing);
    EXPECT_EQ(s.money, 350);

    // The step is kept from the first fine, so this one costs 500 against 350 left. The money
    // stops at 0 rather than -150, and the message leads to Bankrupt instead of back to Racing.
    set_race_state(s, RaceState::Fined, 7);            // 500 now
    StateEffects fx = run_state(s, {true, false}, 7);  // Enter skips the message
    EXPECT_EQ(s.state, RaceState::Bankrupt);
    EXPECT_EQ(s.money, 0);
    EXPECT_EQ(s.ended_by, kEndMoney);
    EXPECT_FALSE(s.controls);
    ASSERT_EQ(fx.sound_count, 1);
    EXPECT_STREQ(fx.sounds[0], "sp_p7.wav");
    // Bankrupt was entered at 7 and lasts 12 seconds, so it holds at 18 and ends at 19.
    run_state(s, {}, 18);
    EXPECT_EQ(s.state, RaceState::Bankrupt);
    run_state(s, {}, 19);
    EXPECT_EQ(s.state, RaceState::Ended);
}

TEST(StateMachine, PauseKeepsTheRemainingTime) {
    RaceStatus s = racing(0);
    // The pause comes before the clock's tick at 10, so the ten seconds since the stamp at 0 are
    // not taken off: that tick finds the clock stopped.
    set_race_state(s, RaceState::Paused, 10);
    tick_race_clock(s, 10);
    for (int64_t t = 11; t < 70; ++t) {
        tick_race_clock(s, t);
        run_state(s, {}, t);
    }
    EXPECT_EQ(s.state, RaceState::Paused);
    run_state(s, {false, true}, 70);
    EXPECT_EQ(s.state, RaceState::Racing);
    // The last tick while paused was at 69. If resuming left the stamp there, this tick would take
    // a second off and leave 599.
    tick_race_clock(s, 70);
    EXPECT_EQ(s.remaining, 600);
}

TEST(StateMachine, EscapeAndFinish) {
    RaceStatus s = racing(0);
    s.finished_ok = true;
    abort_race(s);
    EXPECT_EQ(s.state, RaceState::Ended);
    EXPECT_FALSE(s.finished_ok);
    EXPECT_EQ(s.ended_by, kEndAborted);
}

TEST(Standings, FinishOrderThenProgress) {
    struct Case {
        std::array<int32_t, 6> progress;
        // When true the greater progress leads, when false the smaller.
        bool forward;
        // 0 means not across the line; a place given here outranks progress. Going backward, car 3
        // at 60 with place 2 stays ahead of car 4 at 50.
        std::array<int32_t, 6> finished;  // places of the cars that crossed the line
        // Without strict, equal cars share a place that depends on the direction: the two at 300
        // are second and third going forward and share 3, but fourth and fifth going backward and
        // share 4. With strict the lower index goes first, giving 2 and 3, or 4 and 5.
        bool strict;
        std::array<int32_t, 6> expected;
    };
    constexpr std::array<int32_t, 6> kNone{};
    const Case cases[] = {
        {{600, 500, 400, 300, 200, 100}, true, kNone, false, {1, 2, 3, 4, 5, 6}},
        {{600, 500, 400, 300, 200, 100}, false, kNone, false, {6, 5, 4, 3, 2, 1}},
        {{100, 300, 300, 50, 700, 200}, true, kNone, false, {5, 3, 3, 6, 1, 4}},  // ties share
        {{100, 300, 300, 50, 700, 200}, false, kNone, false, {2, 4, 4, 1, 6, 3}},
        {{5, 5, 5, 5, 5, 5}, true, kNone, false, {6, 6, 6, 6, 6, 6}},
        {{100, 300, 300, 50, 700, 200}, true, kNone, true, {5, 2, 3, 6, 1, 4}},
        {{100, 300, 300, 50, 700, 200}, false, kNone, true, {2, 4, 5, 1, 6, 3}},
        {{5, 5, 5, 5, 5, 5}, true, kNone, true, {1, 2, 3, 4, 5, 6}},
        // Racer 3 crossed the line first and stands past it; racer 1, further on, second.
        {{100, 900, 300, 880, 50, 200}, true, {0, 2, 0, 1, 0, 0}, false, {5, 2, 3, 1, 6, 4}},
        {{100, 900, 300, 880, 50, 200}, true, {0, 2, 0, 1, 0, 0}, true, {5, 2, 3, 1, 6, 4}},
        {{700, 40, 300, 60, 50, 200}, false, {0, 1, 0, 2, 0, 0}, true, {6, 1, 5, 2, 3, 4}},
        {{700, 40, 300, 300, 50, 200}, false, {0, 1, 0, 0, 0, 0}, false, {6, 1, 4, 4, 2, 3}},
    };
    for (const Case& c : cases) {
        const auto got = rank_cars(c.progress, c.finished, c.forward, c.strict);
        EXPECT_EQ(got, c.expected) << "forward " << c.forward << " strict " << c.strict;
        // Shared places leave gaps, so the check for a permutation of 1 to 6 holds for strict
        // results only.
        if (!c.strict) continue;
        std::array<int32_t, 6> sorted = got;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));
    }
}

// The race loop's pacing on a stepped clock: every tick takes 5 ms of work, one tick stalls.
// Up to 200 ms behind, the ticks after the stall run without sleeping until they are back on
// the 33 ms beat; further behind, the beat restarts after the stall and no tick is skipped over.
TEST(FramePacing, ThirtyThreeMsTicksAndNoCatchUpAfterLongStalls) {
    struct Case {
        uint32_t stall_ms;
        int catch_up_ticks;  // ticks after the stall that did not sleep
    };
    // A normal tick works 5 ms of its 33, so each tick without sleep wins back 28. A 150 ms stall
    // ends 117 ms late; the next ticks end 89, 61, 33 and 5 late, which makes four, and the fifth
    // sleeps. 233 ms ends exactly 200 late and takes seven; 234 is 201 late and restarts the beat.
    const Case cases[] = {{5, 0}, {150, 4}, {233, 7}, {234, 0}, {1000, 0}};
    for (const Case& c : cases) {
        SteppedClock clock;
        FramePacer pacer;
        pacer.start(clock.now_ms());
        std::vector<uint32_t> starts;
        int catch_up = 0;
        for (int tick = 0; tick < 20; ++tick) {
            starts.push_back(clock.peek_ms());
            clock.advance(tick == 3 ? c.stall_ms : 5);
            const uint32_t wait = pacer.after_tick(clock.now_ms());
            if (tick > 3 && wait == 0) ++catch_up;
            clock.sleep_ms(wait);
        }
        EXPECT_EQ(catch_up, c.catch_up_ticks) << c.stall_ms;
        for (int tick = 1; tick <= 3; ++tick) EXPECT_EQ(starts[tick] - starts[tick - 1], 33u);
        // The last ticks are back on a 33 ms beat.
        EXPECT_EQ(starts[19] - starts[18], 33u) << c.stall_ms;
        // After a restart the beat holds from the first tick on; while catching up, these two
        // starts are 5 ms apart.
        if (c.stall_ms > 233) {
            EXPECT_EQ(starts[5] - starts[4], 33u) << c.stall_ms;
        }
    }
}

}  // namespace
}  // namespace z8
