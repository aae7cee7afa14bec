// Matrices, the projection and the mesh container, without a window.
#include <gtest/gtest.h>

#include <cmath>

#include "race/render.h"
#include "race/weg.h"
#include "race_fixtures.h"

namespace z8::test {
namespace {

std::array<float, 4> transform_point(const Mat4& m, std::array<float, 4> v) {
    std::array<float, 4> r{};
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 4; ++k) r[row] += m[k * 4 + row] * v[k];
    }
    return r;
}

TEST(Matrices, RotationsTurnTheAxes) {
    struct Case {
        void (*rotate)(Mat4&, int32_t);
        int32_t angle;
        std::array<float, 4> in, out;
    } cases[] = {
        {rotate_y, 256, {1, 0, 0, 0}, {0, 0, -1, 0}},  // x becomes -z
        {rotate_y, 256, {0, 0, 1, 0}, {1, 0, 0, 0}},
        {rotate_y, 512 + 1024, {1, 0, 0, 0}, {-1, 0, 0, 0}},
        {rotate_x, 256, {0, 1, 0, 0}, {0, 0, 1, 0}},
        {rotate_z, 256, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {rotate_z, -256, {1, 0, 0, 0}, {0, -1, 0, 0}},
    };
    for (const Case& c : cases) {
        Mat4 m = identity_matrix();
        c.rotate(m, c.angle);
        const auto r = transform_point(m, c.in);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i], c.out[i], 1e-5) << c.angle << " " << i;
    }
    Mat4 a = identity_matrix(), b = identity_matrix();
    rotate_y(a, 1024 + 100);
    rotate_y(b, 100);
    EXPECT_EQ(a, b);
    Mat4 zero = identity_matrix();
    rotate_x(zero, 1024);
    EXPECT_EQ(zero, identity_matrix());
}

TEST(Matrices, MultiplicationOrder) {
    // translation x rotation: rotate first, then move.
    Mat4 m = translation_matrix(10, 0, 0);
    rotate_y(m, 256);
    const auto p = transform_point(m, {1, 0, 0, 1});
    EXPECT_NEAR(p[0], 10, 1e-5);
    EXPECT_NEAR(p[2], -1, 1e-5);
}

TEST(Projection, NearPlaneAtOneAndNoFarPlane) {
    const float aspect = 640.0f / 300.0f;
    const Mat4 p = projection_matrix(aspect);
    auto ndc = [&](float x, float y, float z) {
        const auto c = transform_point(p, {x, y, z, 1});
        return std::array<float, 3>{c[0] / c[3], c[1] / c[3], c[2] / c[3]};
    };
    EXPECT_FLOAT_EQ(ndc(0, 0, 1)[2], -1);                // the near plane
    EXPECT_FLOAT_EQ(ndc(0, 0, 4)[2], 0.5f);              // (z - 2) / z
    EXPECT_LT(ndc(0, 0, 1e7f)[2], 1);                    // still inside far away
    EXPECT_FLOAT_EQ(ndc(aspect / 4 * 10, 0, 10)[0], 1);  // right edge at x / z = a / 4
    EXPECT_FLOAT_EQ(ndc(0, 2.5f, 10)[1], 1);             // top edge at y / z = 1 / 4
    // Half-angles of a 640x300 view: about 28 and 14 degrees.
    EXPECT_NEAR(std::atan(aspect / 4) * 180 / 3.14159265, 28.07, 0.01);
    EXPECT_NEAR(std::atan(0.25) * 180 / 3.14159265, 14.04, 0.01);
}

TEST(MeshTest, GroupsAndTriangles) {
    Mesh m(4, 3);
    m.add_triangle(0, 1, 2);  // no group yet: an untextured one starts
    m.begin_group(3);
    m.add_triangle(2, 1, 3);
    m.add_triangle(3, 3, 3);
    ASSERT_EQ(m.group_count(), 2);
    EXPECT_EQ(m.group(0).texture, -1);
    EXPECT_EQ(m.group(0).count, 3);
    EXPECT_EQ(m.group(1).first, 3);
    EXPECT_EQ(m.group(1).count, 6);
    EXPECT_EQ(m.vertices().size(), 20u);
    EXPECT_EQ(m.vertices()[7], 0);
}

TEST(MeshDeathTest, LimitsAreFatal) {
    EXPECT_FATAL(
        {
            Mesh m(3, 1);
            for (int i = 0; i < 5; ++i) m.begin_group(i);
        },
        "mesh: too many textures");
    EXPECT_FATAL((Mesh(3, 1).add_triangle(0, 1, 3)), "mesh: triangle out of range");
    EXPECT_FATAL((Mesh(3, 1).add_triangle(-1, 1, 2)), "mesh: triangle out of range");
    EXPECT_FATAL(
        {
            Mesh m(3, 1);
            m.add_triangle(0, 1, 2);
            m.add_triangle(0, 1, 2);
        },
        "mesh: triangle out of range");
}

}  // namespace
}  // namespace z8::test
