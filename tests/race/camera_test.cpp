// The camera's pitch table and its smoothing.
#include "race/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "race/opponent.h"
#include "race/race.h"
#include "race/saturate.h"
#include "race/scene.h"
#include "race/statobj.h"

namespace z8 {
namespace {

TEST(CameraPitch, TableValues) {
    const auto& t = camera_pitch_table();
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[15], -38);
    EXPECT_EQ(t[350], -227);
    EXPECT_EQ(t[999], -245);
}

TEST(Camera, InCarIsImmediateBehindSlides) {
    RaceCamera cam;
    cam.mode = 2, cam.height = 7, cam.offset = -4;
    const CameraSubject car{100, 10, 200, 0, 12.7f, -3.2f};
    EXPECT_FALSE(step_camera(cam, car));
    // Heading 0 looks along +z (cos(256) = 0, sin(256) = 1): 4 behind is z - 4.
    EXPECT_NEAR(cam.position[0], -100.0f, 1e-3f);
    EXPECT_NEAR(cam.position[1], -17.0f, 1e-3f);
    EXPECT_NEAR(cam.position[2], -196.0f, 1e-3f);
    EXPECT_EQ(cam.view_pitch, -12);
    EXPECT_EQ(cam.view_roll, -3);

    cam.mode = 1, cam.height = 15, cam.offset = -31;
    const float before = cam.position[2];
    EXPECT_TRUE(step_camera(cam, car));
    // A quarter of the way from the in-car place to the chase place (z - 31 - the trail).
    const float chase = -(200.0f - 31.0f - kChaseTrail);
    EXPECT_NEAR(cam.position[2], before + (chase - before) * 0.25f, 1e-3f);
    EXPECT_NEAR(cam.pitch, -38.0f / 3.0f, 1e-4f);
    for (int i = 0; i < 60; ++i) step_camera(cam, car);
    EXPECT_NEAR(cam.position[2], chase, 1e-2f);
    EXPECT_NEAR(cam.pitch, -38.0f, 1e-2f);
}

TEST(Saturate, ConversionsAndAngleSums) {
    constexpr int32_t kMax = INT32_MAX;
    const struct {
        double v;
        int32_t want;
    } cases[] = {{NAN, 0},       {INFINITY, kMax},       {-INFINITY, -kMax},         {1e30, kMax},
                 {-1e30, -kMax}, {-2147483648.0, -kMax}, {2147483646.9, 2147483646}, {-2.9, -2},
                 {12.7, 12}};
    for (const auto& c : cases) EXPECT_EQ(sat_i32(c.v), c.want) << c.v;
    EXPECT_EQ(angle_sum(kMax, 1) & 0x3ff, (static_cast<int64_t>(kMax) + 1) & 0x3ff);
    EXPECT_EQ(angle_sum(INT32_MIN, -256) & 0x3ff, 768);
    EXPECT_EQ(angle_sum(100, -356), -256);
}

// Road angles a damaged road gives (NaN, infinite, huge) move the camera without undefined
// behaviour (the sanitizer build checks), and the view angles stay negatable.
TEST(Camera, AWreckedSubjectIsFollowedWithoutOverflow) {
    for (const float v : {NAN, INFINITY, -INFINITY, 3e38f, -3e9f}) {
        for (const int mode : {1, 2}) {
            RaceCamera cam;
            cam.mode = mode, cam.height = 15, cam.offset = -31;
            const CameraSubject car{0, 0, 0, INT32_MAX - 100, v, v};
            for (int i = 0; i < 5; ++i) step_camera(cam, car);
            EXPECT_NE(cam.view_pitch, INT32_MIN) << v;
            EXPECT_NE(cam.view_roll, INT32_MIN) << v;
        }
    }
}

// Behind a car that drives straight on at any speed, or is knocked back, the camera keeps the
// same distance (the game's camera trailed further behind the faster the car went).
TEST(Camera, BehindKeepsItsDistanceAtAnySpeed) {
    RaceCamera cam;
    cam.mode = 1, cam.height = 15, cam.offset = -31;
    CameraSubject car{0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 60; ++i) step_camera(cam, car);  // settled behind the standing car
    for (const float speed : {15.0f, 4.0f, -6.0f, 0.0f}) {
        for (int i = 0; i < 20; ++i) {
            car.z += speed;
            step_camera(cam, car);
            EXPECT_NEAR(-cam.position[2], car.z - 31.0f - kChaseTrail, 1e-2f) << speed;
            EXPECT_NEAR(-cam.position[0], 0.0f, 1e-3f);
        }
    }
}

// A car body the camera has come into is left out of the picture; one beside or ahead of the
// camera, or below the high view, is drawn.
TEST(Camera, ACarTheCameraIsInsideIsNotDrawn) {
    RaceContext ctx({}, nullptr);
    Car car;
    car.x = 100, car.y = 0, car.z = 200, car.heading = 0;
    // 20 wide, 40 long.
    const float cx[4] = {-10, 10, 10, -10}, cz[4] = {-20, -20, 20, 20};
    for (int k = 0; k < 4; ++k)
        car.footprint.corner_x[k] = cx[k], car.footprint.corner_z[k] = cz[k];
    update_corners(car);
    struct Case {
        float x, y, z;
        bool inside;
    };
    const Case cases[] = {{100, 7, 200, true},   {108, 7, 218, true},  {100, 7, 223, true},
                          {100, 7, 230, false},  {115, 7, 200, false}, {100, 511, 200, false},
                          {100, -20, 200, false}};
    for (const Case& c : cases) {
        ctx.camera.position = {-c.x, -c.y, -c.z};
        EXPECT_EQ(camera_inside_car(ctx, car), c.inside) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(CameraDeath, UnknownMode) {
    RaceCamera cam;
    cam.mode = 3;
    EXPECT_EXIT(step_camera(cam, CameraSubject{}), testing::ExitedWithCode(101),
                "unknown camera position 3");
}

}  // namespace
}  // namespace z8
