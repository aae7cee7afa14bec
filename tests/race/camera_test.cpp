// The camera's pitch table and its smoothing.
#include "race/camera.h"

#include <gtest/gtest.h>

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
    // A quarter of the way from the in-car place to the chase place (z - 31).
    EXPECT_NEAR(cam.position[2], before + (-169.0f - before) * 0.25f, 1e-3f);
    EXPECT_NEAR(cam.pitch, -38.0f / 3.0f, 1e-4f);
    for (int i = 0; i < 60; ++i) step_camera(cam, car);
    EXPECT_NEAR(cam.position[2], -169.0f, 1e-2f);
    EXPECT_NEAR(cam.pitch, -38.0f, 1e-2f);
}

TEST(CameraDeath, UnknownMode) {
    RaceCamera cam;
    cam.mode = 3;
    EXPECT_EXIT(step_camera(cam, CameraSubject{}), testing::ExitedWithCode(101),
                "unknown camera position 3");
}

}  // namespace
}  // namespace z8
