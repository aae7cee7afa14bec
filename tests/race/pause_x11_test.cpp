// P pauses and resumes a race, pressed and released on a real (X server) keyboard.
#include <gtest/gtest.h>

#include <memory>

#include "demo_disc.h"
#include "platform/clock.h"
#include "platform/sys.h"
#include "race/mod.h"
#include "race/race.h"
#include "support/temp_dir.h"
#include "support/x_keyboard.h"
#include "xvga/fileio.h"
#include "xvga/inifile.h"

namespace z8 {
namespace {

// Real key events from an X server travel through the platform's input polling into a headless
// race, whose state is checked after every tick. The race runs on a stepped clock, while waiting
// for a key event takes real time and runs no race ticks. Without a usable X server the test is
// skipped.
constexpr unsigned long kKeysymP = 0x70;
// The game's own number for the key that the X server knows by the keysym above.
constexpr int kKeyP = 80;

TEST(RacePause, PPausesAndPResumesOncePerPress) {
    test::XKeyboard x;
    if (auto skip = x.start_game_window()) GTEST_SKIP() << *skip;
    test::TempDir save;
    set_save_dir(save.path());
    {
        SteppedClock clock{0, 1000000};
        ScopedClock scoped(clock);
        RaceInfo info = race_info_defaults();
        save_race_info(info);
        auto race = set_up_headless_race(test::demo_disc(), info, 3, nullptr);
        ASSERT_TRUE(race);
        RaceContext& ctx = *race;
        auto tick = [&] {
            InputSnapshot in;
            poll_input(in);
            headless_tick(ctx, clock, read_race_keys(in));
        };
        // Presses or releases P and waits until the game sees it.
        auto p_key = [&](bool down) {
            x.key(kKeysymP, down);
            // Waits at most 100 * 10 ms, about a second, for the event to arrive; polling is what
            // updates the held state.
            for (int i = 0; i < 100 && key_held(kKeyP) != down; ++i) {
                InputSnapshot in;
                poll_input(in);
                SDL_Delay(10);
            }
            ASSERT_EQ(key_held(kKeyP), down);
        };
        for (int i = 0; i < 1000 && ctx.status.state != RaceState::Racing; ++i) tick();
        ASSERT_EQ(ctx.status.state, RaceState::Racing);

        struct Step {
            bool p_down;
            RaceState state;  // after each of the ticks with P so
        };
        const Step steps[] = {{true, RaceState::Paused}, {false, RaceState::Paused},
                              {true, RaceState::Racing}, {false, RaceState::Racing},
                              {true, RaceState::Paused}, {false, RaceState::Paused},
                              {true, RaceState::Racing}};
        int n = 0;
        for (const Step& s : steps) {
            p_key(s.p_down);
            // Ten ticks per step show that a held key counts once: if each tick toggled, the
            // second would already undo the first.
            for (int i = 0; i < 10; ++i) {
                tick();
                EXPECT_EQ(ctx.status.state, s.state) << "step " << n << ", tick " << i;
            }
            ++n;
        }
        // The last step leaves P down, so it is released on the X server too.
        p_key(false);
    }
    // The block above has ended, so the race and the scoped clock are gone before the platform
    // shuts down.
    platform_shutdown();
}

}  // namespace
}  // namespace z8
