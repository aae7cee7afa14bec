// The race view's flight: four chunks a second, the restart at C - 2, and the camera's place.
#include <gtest/gtest.h>

#include "race/race_view.h"
#include "race_fixtures.h"

namespace z8::test {
namespace {

TEST(Flight, FourChunksASecondAndTheRestart) {
    Flight f;
    EXPECT_EQ(f.advance(24250, 100), 97);  // 24.25 s on a road of 100 chunks
    EXPECT_FLOAT_EQ(f.t, 97);
    EXPECT_EQ(f.advance(249, 100), 97);
    EXPECT_EQ(f.advance(1, 100), 0);  // 24.5 s: chunk 98 = C - 2, start again
    EXPECT_EQ(f.t, 0);
    // In steps of a frame the same.
    Flight g;
    int32_t o = 0;
    for (int i = 0; i < 60; ++i) o = g.advance(16, 100);
    EXPECT_EQ(o, 3);
    // Too short a road to fly: stays at chunk 0.
    Flight h;
    EXPECT_EQ(h.advance(5000, 2), 0);
    EXPECT_EQ(h.advance(5000, 1), 0);
}

TEST(Flight, CameraAboveTheRoadToItsSide) {
    Pools pools = make_pools(1, 1, 1, 1000, 1);
    Road road;
    // Along +x, rising 6 units a chunk: l = (0, 0, -1).
    std::vector<SliceSpec> s;
    for (int i = 0; i < 5; ++i) s.push_back({100.0f + 60 * i, 500, 6.0f * i, 4, {}});
    ASSERT_TRUE(build_road(road, pools, road_file(s), "t.trk", 0, 0));
    const ViewCamera cam = race_view_camera(road, 2, 2.5f);
    EXPECT_NEAR(cam.x, 100 + 150, 1e-3);
    EXPECT_NEAR(cam.y, 15 + 25, 1e-3);
    EXPECT_NEAR(cam.z, 500 - 60, 1e-3);
    EXPECT_FLOAT_EQ(cam.translation[12], -cam.x);
    EXPECT_FLOAT_EQ(cam.translation[14], -cam.z);
    // The road's direction (+x) is straight ahead (+z) in the camera's view, tilted down a little.
    const Mat4& m = cam.rotation;
    const float ahead_x = m[0], ahead_y = m[1], ahead_z = m[2];  // image of (1, 0, 0)
    EXPECT_NEAR(ahead_x, 0, 1e-3);
    EXPECT_GT(ahead_y, 0.1f);  // 20 units of 1024 below the horizon
    EXPECT_GT(ahead_z, 0.98f);
}

}  // namespace
}  // namespace z8::test
