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

TEST(Projection, SphereInViewKeepsWhatTouchesTheView) {
    // A 640x300 view: the sides at |x| = z * a / 4, the top and bottom at |y| = z / 4, the near
    // plane at z = 1. A sphere that reaches any of it is kept; only one wholly outside goes.
    const float a = 640.0f / 300.0f;
    const float side = 100 * a / 4;                                 // the right edge 100 ahead
    const float reach_x = 1 * std::sqrt(16 / (a * a) + 1) * a / 4;  // x past the edge a unit away
    const float reach_y = 1 * std::sqrt(17.0f) / 4;
    struct Case {
        float x, y, z, radius;
        bool kept;
        const char* what;
    } cases[] = {
        {0, 0, 50, 1, true, "straight ahead"},
        {0, 0, -50, 1, false, "behind"},
        {0, 0, -50, 60, true, "behind, but big enough to reach round the camera"},
        {0, 0, -0.9f, 1, false, "behind the near plane's reach"},
        {0, 0, 0.5f, 1, true, "across the near plane"},
        {side + reach_x * 0.99f, 0, 100, 1, true, "grazing the right edge"},
        {side + reach_x * 1.2f + 1, 0, 100, 1, false, "beyond the right edge"},
        {-(side + reach_x * 0.99f), 0, 100, 1, true, "grazing the left edge"},
        {-(side + reach_x * 1.2f + 1), 0, 100, 1, false, "beyond the left edge"},
        {0, 25 + reach_y * 0.99f, 100, 1, true, "grazing the top"},
        {0, -(25 + reach_y * 1.2f + 1), 100, 1, false, "below the bottom"},
        {1e4f, 0, 1e7f, 1, true, "far away, no far plane"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sphere_in_view(c.x, c.y, c.z, c.radius, a), c.kept) << c.what;
}

TEST(MeshTest, BoundsHoldEveryVertexAndFollowChanges) {
    Mesh m(3, 1);
    m.set_vertex(0, -2, 0, 0, 0, 0);
    m.set_vertex(1, 4, 1, 0, 0, 0);
    m.set_vertex(2, 1, 0, 6, 0, 0);
    auto inside = [&m] {
        const auto& b = m.bounds();
        for (size_t i = 0; i < m.vertices().size(); i += kMeshFloatsPerVertex) {
            const float dx = m.vertices()[i] - b[0], dy = m.vertices()[i + 1] - b[1],
                        dz = m.vertices()[i + 2] - b[2];
            if (std::sqrt(dx * dx + dy * dy + dz * dz) > b[3] * 1.0001f) return false;
        }
        return true;
    };
    EXPECT_TRUE(inside());
    EXPECT_LT(m.bounds()[3], 5);        // round the box's centre, not the origin
    m.set_vertex(2, 40, 0, -30, 0, 0);  // a moved vertex is held too
    EXPECT_TRUE(inside());
    EXPECT_GT(m.bounds()[3], 20);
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
