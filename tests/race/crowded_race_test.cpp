// A race with far more traffic than the golden replays hold: the collision partners looked up
// by where they stand must give the same race, tick by tick, as testing every partner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo/race_data.h"
#include "demo_race.h"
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
}

}  // namespace
}  // namespace z8
