// A race with far more traffic than the golden replays hold: the collision partners looked up
// by where they stand must give the same race, tick by tick, as testing every partner, and the
// lane scan's marks of the cells that hold a car must follow the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo/race_data.h"
#include "demo_race.h"
#include "race/opponent.h"
#include "race/replay.h"
#include "support/temp_dir.h"

namespace z8 {
namespace {

constexpr int kTicks = 400;
// Seven of every eight places the civilians take on the first stage: queues of woken cars
// beyond the driven range, and knocks among them.
constexpr int kCivilians = 800;

class CrowdedRace : public test::DemoRace {
  protected:
    struct Run {
        std::vector<uint64_t> hashes;  // after each tick
        size_t most_driven = 0;
        int unmarked = 0;  // cells whose mark for the lane scan disagrees with the grid, all ticks
    };

    Run run(bool all_pairs) {
        clock_ = SteppedClock{0, 1000000};
        const std::string demo_ini = demo::j8_ini_text();
        std::string ini = demo_ini;
        ini.replace(ini.find("CIVIL0=100"), 10, "CIVIL0=" + std::to_string(kCivilians));
        test::write_file(test::demo_disc() / "J8.INI", ini);
        auto ctx = start_demo_race(0, 7, "fast");
        test::write_file(test::demo_disc() / "J8.INI", demo_ini);
        Run r;
        if (!ctx) return r;
        EXPECT_EQ(ctx->civil_count, kCivilians);
        ctx->traffic.all_pairs = all_pairs;
        for (int k = 0; k < kTicks; ++k) {
            tick(*ctx);
            r.hashes.push_back(race_hash(*ctx));
            r.most_driven = std::max(r.most_driven, ctx->traffic.near.size());
            const Traffic& t = ctx->traffic;
            for (int32_t ch = 0; ch < t.chunk_count; ++ch)
                for (int32_t lane = 0; lane < kGridCells; ++lane)
                    r.unmarked += (t.cell_at(ch, lane) >= 0) !=
                                  (((t.taken[static_cast<size_t>(ch)] >> lane) & 1) != 0);
        }
        return r;
    }
};

TEST_F(CrowdedRace, PartnersByPlaceCollideAsEveryPartnerDoes) {
    const Run every = run(true);
    const Run by_place = run(false);
    ASSERT_EQ(every.hashes.size(), static_cast<size_t>(kTicks));
    ASSERT_EQ(by_place.hashes.size(), every.hashes.size());
    const auto [a, b] =
        std::mismatch(every.hashes.begin(), every.hashes.end(), by_place.hashes.begin());
    EXPECT_EQ(a, every.hashes.end()) << "the races part at tick " << a - every.hashes.begin();
    // Queues of woken cars formed far beyond the driven range (some 80 cars near the player).
    EXPECT_GT(every.most_driven, 200u);
    // Cars leaving and entering cells by the thousand: the lane scan's marks of the cells that
    // hold a car follow the grid.
    EXPECT_EQ(by_place.unmarked, 0);
}

}  // namespace
}  // namespace z8
