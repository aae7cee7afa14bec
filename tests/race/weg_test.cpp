// The road: file errors, the geometry of a small road against values worked out by hand, the
// chunk search, heights, lanes and the sine table.
#include "race/weg.h"

#include <gtest/gtest.h>

#include <cmath>

#include "race_fixtures.h"

namespace z8::test {
namespace {

constexpr float kEps = 1e-4f;

struct Built {
    Pools pools = make_pools(10, 10, 10, 5000, 100);
    Road road;
    bool ok = false;
    std::string err;
};

std::unique_ptr<Built> build(const std::vector<uint8_t>& file) {
    auto b = std::make_unique<Built>();
    testing::internal::CaptureStderr();
    b->ok = build_road(b->road, b->pools, file, "t.trk", 5, 7);
    b->err = testing::internal::GetCapturedStderr();
    return b;
}

TEST(RoadFile, DamagedFilesAreRefusedWithTheirMessage) {
    std::vector<uint8_t> n65 = road_file({{0, 0, 0, 4, {}}, {100, 0, 0, 4, {}}});
    n65[4 + 16] = 65;  // the first slice's code count
    std::vector<uint8_t> cut = straight_road(3, 0, 0, 100, 0);
    cut.resize(cut.size() - 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* message;
    } cases[] = {
        {"3 bytes", {1, 0, 0}, "could not open weg data t.trk\n"},
        {"n = 65", n65, "error reading weg data t.trk\n"},
        {"last record cut", cut, "error reading weg data t.trk\n"},
        {"count 0", road_file({}, 0), "error reading weg data t.trk\n"},
        {"negative count", road_file({{0, 0, 0, 4, {}}}, -5), "error reading weg data t.trk\n"},
        // One slice makes no chunk.
        {"one slice", road_file({{0, 0, 0, 4, {}}}), "error reading weg data t.trk\n"},
        // A count the file cannot hold is refused before any table is sized from it.
        {"huge count", road_file({{0, 0, 0, 4, {}}, {9, 0, 0, 4, {}}}, 0x7fffffff),
         "error reading weg data t.trk\n"},
        // The race turns coordinates into headings and chunk numbers: no NaN or infinity, and
        // no chunk without a direction.
        {"NaN x", road_file({{0, 0, 0, 4, {}}, {NAN, 9, 0, 4, {}}}),
         "error reading weg data t.trk\n"},
        {"infinite z", road_file({{0, 0, 0, 4, {}}, {9, -INFINITY, 0, 4, {}}}),
         "error reading weg data t.trk\n"},
        {"NaN height", road_file({{0, 0, NAN, 4, {}}, {9, 0, 0, 4, {}}}),
         "error reading weg data t.trk\n"},
        {"zero-length chunk", road_file({{0, 0, 0, 4, {}}, {9, 0, 0, 4, {}}, {9, 0, 5, 4, {}}}),
         "error reading weg data t.trk\n"},
    };
    for (const Case& c : cases) {
        auto b = build(c.file);
        EXPECT_FALSE(b->ok) << c.what;
        EXPECT_EQ(b->err, c.message) << c.what;
        EXPECT_FALSE(b->road.loaded) << c.what;
    }
}

TEST(RoadFile, MissingFileNamesIt) {
    RaceContext ctx("/nonexistent-z8-folder", nullptr);
    create_pools(ctx, 10, 10, 10, 100, 10);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_road(ctx, "etappe9.trk"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "could not open weg data etappe9.trk\n");
}

TEST(RoadFileDeathTest, ThreeCodesStopWithTheSideLength) {
    const auto file = road_file({{0, 0, 0, 3, {}}, {100, 0, 0, 4, {}}});
    EXPECT_FATAL(
        {
            Pools pools = make_pools(1, 1, 1, 100, 1);
            Road road;
            build_road(road, pools, file, "t.trk", 0, 0);
        },
        "weg: illegal side length 1");
}

TEST(RoadFileDeathTest, AFullVertexPoolIsFatal) {
    const auto file = straight_road(40, 0, 0, 60, 0);
    EXPECT_FATAL(
        {
            Pools pools = make_pools(1, 1, 1, 100, 1);
            Road road;
            build_road(road, pools, file, "t.trk", 0, 0);
        },
        "no more free vertices");
}

// A climb along +z and a level stretch: slice 0 at (1000, 0) height 0, slice 1 at z = 100
// height 100, slice 2 at z = 200 height 100. Codes 1..4 on the first side, 9..12 on the second.
std::vector<uint8_t> hill_road() {
    const std::vector<uint32_t> codes = {1, 2, 3, 4, 9, 10, 11, 12};
    return road_file(
        {{1000, 0, 0, 4, codes}, {1000, 100, 100, 4, codes}, {1000, 200, 100, 4, codes}});
}

void expect_vertex(const Mesh& m, int i, std::array<float, 5> want) {
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(m.vertices()[static_cast<size_t>(i) * 5 + k], want[k], kEps)
            << "vertex " << i << " component " << k;
    }
}

TEST(RoadGeometry, SmallRoadMatchesHandWorkedValues) {
    auto b = build(hill_road());
    ASSERT_TRUE(b->ok) << b->err;
    const Road& r = b->road;
    EXPECT_EQ(r.slice_count, 3);
    EXPECT_EQ(r.chunk_count, 2);
    ASSERT_EQ(r.elements.size(), 3u);  // the last slice has its element too

    // Element 0: f = (0, .7071, .7071), n = (0, .7071, -.7071), l = (1, 0, 0), along +z.
    const RoadElement& e0 = r.elements[0];
    const float h = std::sqrt(0.5f);
    EXPECT_EQ(e0.angle, 256);
    EXPECT_NEAR(e0.plane[0], 0, kEps);
    EXPECT_NEAR(e0.plane[1], h, kEps);
    EXPECT_NEAR(e0.plane[2], -h, kEps);
    EXPECT_NEAR(e0.plane[3], 0, kEps);
    EXPECT_NEAR(road_height(r, 0, 1000, 50), 50, kEps);
    EXPECT_NEAR(road_height(r, 1, 900, 150), 100, kEps);
    EXPECT_NEAR(r.chunks[0].lateral.x, 1, kEps);
    EXPECT_NEAR(r.chunks[0].forward.y, h, kEps);
    // Barrier tops stand 5 units along n; verge points step 60 units out, at height 0.
    const PoolVertex& top = b->pools.vertices[e0.barrier[1]];
    EXPECT_NEAR(top.x, 880, kEps);
    EXPECT_NEAR(top.y, 5 * h, kEps);
    EXPECT_NEAR(top.z, -5 * h, kEps);
    ASSERT_EQ(e0.verge[0].size(), 4u);
    const PoolVertex& v3 = b->pools.vertices[e0.verge[0][3]];
    EXPECT_NEAR(v3.x, 1000 - 120 - 180, kEps);
    EXPECT_NEAR(v3.y, 0, kEps);
    EXPECT_NEAR(e0.outer[1].x, 1000 + 120 + 180, kEps);

    // Chunk 0's mesh: 8 road vertices, 16 barrier vertices, one verge quad a side (m = 2).
    const Mesh& m = r.meshes[static_cast<size_t>(r.chunks[0].mesh)];
    ASSERT_EQ(m.vertex_count(), 32);
    expect_vertex(m, 0, {1000, 0, 0, 0, 0});
    expect_vertex(m, 1, {1120, 0, 0, 1, 0});
    expect_vertex(m, 2, {1000, 100, 100, 0, 1});
    expect_vertex(m, 3, {1120, 100, 100, 1, 1});
    expect_vertex(m, 5, {880, 0, 0, 1, 0});
    expect_vertex(m, 8, {880, 0, 0, 0, 0.125f});
    expect_vertex(m, 9, {880, 5 * h, -5 * h, 0, 0});
    expect_vertex(m, 10, {880, 100, 100, 1, 0.125f});
    expect_vertex(m, 11, {880, 105, 100, 1, 0});
    // First side, tile 1: u 1/8..2/8, v 0..1/8.
    expect_vertex(m, 24, {820, 0, 0, 0.125f, 0.125f});
    expect_vertex(m, 25, {880, 0, 0, 0.125f, 0});
    expect_vertex(m, 26, {820, 0, 100, 0.25f, 0.125f});
    expect_vertex(m, 27, {880, 100, 100, 0.25f, 0});
    // Second side, tile 9: u 1/8..2/8, v 1/8..2/8.
    expect_vertex(m, 28, {1120, 0, 0, 0.125f, 0.25f});
    expect_vertex(m, 29, {1180, 0, 0, 0.125f, 0.125f});
    expect_vertex(m, 30, {1120, 100, 100, 0.25f, 0.25f});
    expect_vertex(m, 31, {1180, 0, 100, 0.25f, 0.125f});

    ASSERT_EQ(m.group_count(), 2);
    EXPECT_EQ(m.group(0).texture, 5);
    EXPECT_EQ(m.group(0).first, 0);
    EXPECT_EQ(m.group(0).count, 12);
    EXPECT_EQ(m.group(1).texture, 7);
    EXPECT_EQ(m.group(1).count, 16 * 3 + 4 * 3);
    const std::vector<uint16_t> road_tris = {0, 2, 3, 0, 3, 1, 4, 7, 6, 4, 5, 7};
    EXPECT_EQ(std::vector<uint16_t>(m.indices().begin(), m.indices().begin() + 12), road_tris);
    const std::vector<uint16_t> first_barrier = {8, 10, 11, 8, 11, 9, 11, 10, 8, 9, 11, 8};
    EXPECT_EQ(std::vector<uint16_t>(m.indices().begin() + 12, m.indices().begin() + 24),
              first_barrier);
    const std::vector<uint16_t> verges = {24, 26, 27, 24, 27, 25, 28, 30, 31, 28, 31, 29};
    EXPECT_EQ(std::vector<uint16_t>(m.indices().end() - 12, m.indices().end()), verges);
}

TEST(RoadGeometry, HeadingsAlongTheAxesAndDiagonals) {
    struct Case {
        float dx, dz;
        int32_t angle;
    } cases[] = {{0, 100, 256},  {0, -100, -256}, {100, 0, 0},
                 {-100, 0, 512}, {100, 100, 128}, {100, -100, -128}};
    for (const Case& c : cases) {
        auto b = build(road_file({{500, 500, 0, 4, {}}, {500 + c.dx, 500 + c.dz, 0, 4, {}}}));
        ASSERT_TRUE(b->ok);
        EXPECT_EQ(b->road.elements[0].angle, c.angle) << c.dx << "," << c.dz;
    }
}

TEST(RoadGeometry, MixedCodeCountsBuildNoQuadsPastAnElementsPoints) {
    // The last slice has no codes: element 0's verge lists (sized by slice 1) are empty.
    auto b = build(road_file({{0, 0, 0, 8, {}}, {100, 0, 0, 0, {}}}));
    ASSERT_TRUE(b->ok);
    EXPECT_EQ(b->road.meshes[0].vertex_count(), 24);
    EXPECT_NEAR(b->road.elements[0].outer[0].z, 120, kEps);  // the edge stands in for a verge
}

TEST(ChunkSearch, FindsChunksButNeverChunkZero) {
    auto b = build(hill_road());
    ASSERT_TRUE(b->ok);
    const Road& r = b->road;
    struct Case {
        int32_t start;
        float x, z;
        int32_t want;
        bool lost;
    } cases[] = {
        {0, 1000, 150, 1, false},  // the last chunk: its far edge line is the extra element's
        {1, 1050, 150, 1, false},
        {1, 1000, 50, 1, true},  // in chunk 0, which the search never tests
        {0, 1000, 50, 0, true},
        {1, 1000, 500, 1, true},  // outside every chunk
    };
    // Only the first lost search of a road is reported: cars past its ends are lost every tick.
    int32_t lost = 0;
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(find_chunk(r, c.start, c.x, c.z), c.want) << c.x << "," << c.z;
        const bool first = c.lost && lost++ == 0;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), first ? "weg chunk is -1\n" : "");
    }
    EXPECT_EQ(r.lost_searches, 3);
}

TEST(ChunkSearch, WalksOutwardsFromTheStart) {
    auto b = build(straight_road(20, 0, 0, 60, 0));
    ASSERT_TRUE(b->ok);
    for (int32_t want : {1, 5, 10, 19}) {
        for (int32_t start : {1, 7, 19}) {
            EXPECT_EQ(find_chunk(b->road, start, 60 * want + 30, 10), want) << start;
        }
    }
}

TEST(ChunkSearchDeathTest, StartOutsideTheTableIsFatal) {
    auto b = build(hill_road());
    EXPECT_FATAL(find_chunk(b->road, 2, 0, 0), "chunk 2 out of array bounds \\(2\\)");
    EXPECT_FATAL(find_chunk(b->road, -1, 0, 0), "chunk -1 out of array bounds \\(2\\)");
}

TEST(Lanes, OffsetsFallIntoTheirLanes) {
    // Along +x, v = -(z - P.z).
    auto b = build(straight_road(2, 0, 0, 100, 0));
    ASSERT_TRUE(b->ok);
    struct Case {
        float v;
        int32_t lane;
    } cases[] = {{0, 6},          {15, 4},        {15.5f, 3},   {45, 3},  {72.5f, 2},
                 {94.5f, 1},      {120, 0},       {-94.5f, 10}, {-15, 7}, {-0.5f, 6},
                 {-120, kNoLane}, {121, kNoLane}, {-119.5f, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(lane_of(b->road, 0, 50, -c.v), c.lane) << c.v;
        EXPECT_EQ(lane_of_offset(c.v), c.lane) << c.v;
    }
    EXPECT_EQ(lane_of_offset(std::nanf("")), kNoLane);
    Car car;
    car.chunk = 1, car.x = 150, car.z = -100;
    RaceContext ctx("", nullptr);
    ctx.road = std::move(b->road);
    EXPECT_EQ(lane_of(ctx, car), 0);
}

TEST(Trig, TablesUseTheGamesConstant) {
    EXPECT_FLOAT_EQ(cos_at(0), 1);
    EXPECT_FLOAT_EQ(sin_at(1024 + 256), sin_at(256));
    EXPECT_FLOAT_EQ(cos_at(-256), cos_at(768));
    // 3.141596 is a little more than pi: a quarter turn overshoots.
    EXPECT_FLOAT_EQ(cos_at(256), static_cast<float>(std::cos(3.141596 / 2)));
    EXPECT_LT(cos_at(256), 0);
    EXPECT_EQ(angle_1024(1, 0), 256);
    EXPECT_EQ(trunc_i32(-2.9), -2);
    EXPECT_EQ(trunc_i32(std::nan("")), INT32_MIN);
    EXPECT_EQ(trunc_i32(1e20), INT32_MIN);
}

}  // namespace
}  // namespace z8::test
