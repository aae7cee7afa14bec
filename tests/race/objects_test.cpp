// Object files, the pools, scenery placement by table, the .OMP file's skip rules and the
// seven animation kinds.
#include <gtest/gtest.h>

#include <cmath>

#include "race/object3d.h"
#include "race/race.h"
#include "race/statobj.h"
#include "race/weg.h"
#include "race_fixtures.h"
#include "support/temp_dir.h"

namespace z8::test {
namespace {

// Hand-built files, roads and cars go through the object reader, the pools, scenery placement and
// the animations, and the results are compared with numbers worked out beforehand. Model bytes are
// either parsed alone or loaded into pools, where a frame records its run of vertices. Placing
// objects needs pools, a car table, textures and a road, in that order, which SceneryFixture sets
// up. The animation tests then write object, car and camera fields directly and let update_objects
// build the matrices; car heights have to be settled on the road before that call. Inputs that
// must end the program run under EXPECT_FATAL.
constexpr float kEps = 1e-3f;

// A file is 8 bytes of counts, 33 bytes per vertex and 9 per triangle, so the good model with 3
// vertices and 1 triangle needs 8 + 99 + 9 = 116 bytes. A file too small for the counts gets a
// different message from one too small for what the counts promise.
TEST(ObjectFile, CountsAreCheckedAgainstTheSize) {
    const auto good = small_model(-3, 5, -2, 4);
    std::vector<uint8_t> short_by_one = good;
    short_by_one.pop_back();
    ByteWriter huge;
    // 42 * 0x7fffffff is 90194313174, which cut to 32 bits becomes -42. A size check done in 32
    // bits would therefore accept this 8-byte file.
    huge.i32(0x7fffffff).i32(0x7fffffff);  // 33 V + 9 T passes 32 bits
    ByteWriter negative;
    // Negative counts are no error: they must read as a model with no vertices and no triangles.
    negative.i32(-4).i32(-1);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::string error;
        size_t vertices, triangles;
    } cases[] = {
        {"7 bytes", std::vector<uint8_t>(7, 0), "Unable to load object m.d3d", 0, 0},
        {"one byte short", short_by_one, "m.d3d: file too short", 0, 0},
        {"huge counts", huge.bytes, "m.d3d: file too short", 0, 0},
        {"negative counts", negative.bytes, "", 0, 0},
        {"NaN vertex", d3d_file({{0, 0, 0, 0, 0}, {NAN, 1, 1, 0, 0}}, {}),
         "m.d3d: a vertex that is not a number", 0, 0},
        {"infinite vertex", d3d_file({{0, INFINITY, 0, 0, 0}}, {}),
         "m.d3d: a vertex that is not a number", 0, 0},
        {"good", good, "", 3, 1},
    };
    // A case yields either an error or a model. The sizes are compared only when there is a model,
    // so the zeros beside failing cases go unchecked.
    for (const Case& c : cases) {
        const D3dRead r = read_d3d(c.file, "m.d3d");
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(r.model.has_value(), c.error.empty()) << c.what;
        if (!r.model) continue;
        EXPECT_EQ(r.model->vertices.size(), c.vertices) << c.what;
        EXPECT_EQ(r.model->triangles.size(), c.triangles) << c.what;
    }
    const D3dRead r = read_d3d(good, "m.d3d");
    EXPECT_FLOAT_EQ(r.model->vertices[1].x, 5);
    EXPECT_FLOAT_EQ(r.model->vertices[1].y, 10);
    EXPECT_FLOAT_EQ(r.model->vertices[2].v, 1);
    EXPECT_FLOAT_EQ(r.model->vertices[0].ny, 1);
    EXPECT_EQ(r.model->vertices[0].flag, 7);
    EXPECT_EQ(r.model->triangles[0].v[2], 2);
    EXPECT_EQ(r.model->triangles[0].v[3], -1);
    EXPECT_EQ(r.model->triangles[0].flag, 3);
}

TEST(ObjectFile, LoadedIntoThePoolsWithItsFootprint) {
    Pools pools = make_pools(4, 4, 4, 100, 100);
    const LoadedModel m = load_object_file(pools, small_model(-3, 5, -2, 4), "m.d3d");
    const Frame& f = pools.frames[m.frame];
    EXPECT_EQ(f.vertex_count, 3);
    EXPECT_EQ(f.triangle_count, 1);
    EXPECT_FLOAT_EQ(pools.vertices[f.first_vertex + 1].x, 5);
    // Corner 0 is (min x, min z) and corner 2 is (max x, max z). The radius is the length of
    // corner 2: sqrt(5 * 5 + 4 * 4) = sqrt(41).
    const Footprint fp = frame_footprint(pools, m.frame);
    EXPECT_FLOAT_EQ(fp.corner_x[0], -3);
    EXPECT_FLOAT_EQ(fp.corner_z[0], -2);
    EXPECT_FLOAT_EQ(fp.corner_x[2], 5);
    EXPECT_FLOAT_EQ(fp.corner_z[2], 4);
    EXPECT_FLOAT_EQ(fp.radius, std::sqrt(41.0f));
    // The maximum starts at 0 and the minimum at 10000.
    const LoadedModel neg = load_object_file(pools, small_model(-9, -2, 3, 6), "n.d3d");
    // With x from -9 to -2 nothing rises above the starting maximum, so max x stays 0. The radius
    // is measured to (max x, max z) = (0, 6), not to the farthest corner, which gives 6.
    const Footprint fn = frame_footprint(pools, neg.frame);
    EXPECT_FLOAT_EQ(fn.corner_x[1], 0);
    EXPECT_FLOAT_EQ(fn.corner_z[0], 3);
    EXPECT_FLOAT_EQ(fn.radius, 6);

    const Mesh mesh = frame_mesh(pools, m.frame, 9);
    EXPECT_EQ(mesh.vertex_count(), 3);
    EXPECT_EQ(mesh.group(0).texture, 9);
    EXPECT_EQ(mesh.indices(), (std::vector<uint16_t>{0, 1, 2}));
}

TEST(ObjectFileDeathTest, BadFilesAndFullPoolsAreFatal) {
    EXPECT_FATAL(
        {
            Pools p = make_pools(4, 4, 4, 100, 100);
            std::vector<uint8_t> file = ByteWriter().i32(1).i32(1).bytes;
            file.resize(49);  // one byte short of one vertex and one triangle
            load_object_file(p, file, "x.d3d");
        },
        "x.d3d: file too short");
    // Loading accepts a triangle that names vertex 1 of a one-vertex model; the range check comes
    // only when frame_mesh builds the mesh.
    EXPECT_FATAL(
        {
            Pools p = make_pools(4, 4, 4, 100, 100);
            const auto m = load_object_file(p, d3d_file({{0, 0, 0, 0, 0}}, {{0, 0, 1}}), "b.d3d");
            frame_mesh(p, m.frame, 0);
        },
        "mesh: triangle out of range");
    // Each small model takes 3 vertices, so a pool of 5 holds the first and runs out on the
    // second.
    EXPECT_FATAL(
        {
            Pools p = make_pools(4, 4, 4, 5, 100);
            load_object_file(p, small_model(0, 1, 0, 1), "a.d3d");
            load_object_file(p, small_model(0, 1, 0, 1), "b.d3d");
        },
        "no more free vertices");
    // The only object record is still in use at the second take, so there is nothing to reuse.
    EXPECT_FATAL(
        {
            Pools p = make_pools(1, 4, 4, 5, 100);
            p.objects.take();
            p.objects.take();
        },
        "no more free objects");
}

// Takes run through the records in order first. Clearing in_use is all it takes to free a record,
// and the fourth take finds record 1 that way and marks it in use again.
TEST(Pools, PastTheEndAFreedRecordIsReused) {
    Pools p = make_pools(3, 1, 1, 1, 1);
    EXPECT_EQ(p.objects.take(), 0);
    EXPECT_EQ(p.objects.take(), 1);
    EXPECT_EQ(p.objects.take(), 2);
    p.objects[1].in_use = false;
    EXPECT_EQ(p.objects.take(), 1);
    EXPECT_TRUE(p.objects[1].in_use);
}

// A race context over an in-memory archive holding every kind's model, with texture numbers
// standing in for loaded textures.
struct SceneryFixture {
    // The pools must exist before build_road, which is given them. The road check is an EXPECT
    // because ASSERT macros return from the function and cannot be used in a constructor.
    explicit SceneryFixture(const std::vector<uint8_t>& road, const std::filesystem::path& dir = {})
        : ctx(dir, archive()) {
        create_pools(ctx, 50, 50, 50);
        create_car_table(ctx);
        // Adding an object whose kind has texture -1 is fatal, so every kind gets a number. 100 +
        // k shows where it came from: kind 13 must end up with 113.
        for (int k = 0; k < kSceneryKindCount; ++k) ctx.kind_texture[k] = 100 + k;
        EXPECT_TRUE(build_road(ctx.road, ctx.pools, road, "t.trk", 0, 1));
    }
    // Every kind gets the same model, so the radius sqrt(41) holds whichever kind a test places.
    static std::shared_ptr<RcsArchive> archive() {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        for (const auto& k : kSceneryKinds) files.push_back({k.model, small_model(-3, 5, -2, 4)});
        return memory_archive(files);
    }
    RaceContext ctx;
};

// Chunk 2 of each road starts at (1000, 1000). Placement 0 stays there, 1 moves the distance of 60
// against w and 2 moves it along w; on the +x road, 3 and 4 lie 120 plus the model's radius out on
// those same two sides. Along +z, where w = (0, 1), placement 2 thus gives z = 1060.
TEST(Scenery, PlacementAndFacingByTable) {
    // Roads through (1000, 1000): along +x, along +z, and diagonally (45 degrees).
    const auto along_x = straight_road(4, 880, 1000, 60, 0);
    const auto along_z = straight_road(4, 1000, 880, 0, 60);
    const auto diagonal = straight_road(4, 1000 - 120, 1000 - 120, 60, 60);
    const float r = std::sqrt(41.0f);  // the model's radius
    const float d = std::sqrt(0.5f);
    // Yaw counts 1024 to a full turn, so 384 is 135 degrees. On the diagonal, placements 1 and 2
    // look opposite ways (128 and -384 are 512 apart), and facing 1 is a quarter turn on from
    // facing 0 (128 against -128).
    struct Case {
        const char* road;
        int32_t placement, facing;
        float x, y, z;
        int32_t yaw;
    } cases[] = {
        // Along +x, l = (0, 0, -1) and w = (-1, 0): w points back along the road.
        {"x", 0, 1, 1000, 0, 1000, -512},  // atan2(-0, -1)
        {"x", 1, 1, 1060, 0, 1000, 0},
        {"x", 2, 1, 940, 0, 1000, -512},
        {"x", 3, 0, 1000 + 120 + r, 0, 1000, 0},
        {"x", 4, 0, 1000 - 120 - r, 0, 1000, 512},
        // Along +z, l = (1, 0, 0) and w = (0, 1): the first component is exactly 0.
        {"z", 1, 1, 1000, 0, 940, 786},
        {"z", 2, 1, 1000, 0, 1060, 256},
        {"z", 2, 0, 1000, 0, 1060, -512},
        {"z", 1, 0, 1000, 0, 940, 0},
        // Diagonal: w = -l, sideways to the road.
        {"d", 2, 1, 1000 - 60 * d, 0, 1000 + 60 * d, -384},
        {"d", 1, 1, 1000 + 60 * d, 0, 1000 - 60 * d, 128},
        {"d", 2, 0, 1000 - 60 * d, 0, 1000 + 60 * d, 384},
        {"d", 1, 0, 1000 + 60 * d, 0, 1000 - 60 * d, -128},
        // Placement 5, facing 2: at the origin, unrotated.
        {"d", 5, 2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string road = c.road;
        // A new fixture for each case keeps objects and car slots of one case from affecting the
        // next.
        SceneryFixture f(road == "x" ? along_x : road == "z" ? along_z : diagonal);
        const int32_t o = place_scenery(f.ctx, 13, 2, c.placement, c.facing, 60);
        const Object3d& obj = f.ctx.pools.objects[o];
        const std::string what = road + " placement " + std::to_string(c.placement) + " facing " +
                                 std::to_string(c.facing);
        EXPECT_NEAR(obj.x, c.x, kEps) << what;
        EXPECT_NEAR(obj.y, c.y, kEps) << what;
        EXPECT_NEAR(obj.z, c.z, kEps) << what;
        EXPECT_EQ(obj.yaw, c.yaw) << what;
        EXPECT_EQ(obj.anim_kind, kAnimFixed);
        EXPECT_TRUE(obj.in_use);
        EXPECT_GE(obj.render, 0);
        EXPECT_EQ(obj.texture, 113);
        // The borrowed car slot is free again.
        EXPECT_FALSE(f.ctx.cars[static_cast<size_t>(obj.car)].in_use);
    }
}

TEST(Scenery, HeightOnTheRoadAndZeroBesideIt) {
    // A road sloping up along +x: height = x / 10.
    std::vector<SliceSpec> s;
    for (int i = 0; i <= 4; ++i) s.push_back({1000.0f + 100 * i, 0, 100.0f + 10 * i, 4, {}});
    SceneryFixture f(road_file(s));
    // Chunk 1 starts at x = 1100 and placement 1 moves 30 on, so the road height at x = 1130 is
    // 113.
    const Object3d& on = f.ctx.pools.objects[place_scenery(f.ctx, 13, 1, 1, 1, 30)];
    EXPECT_NEAR(on.y, (1100 + 30) / 10.0f, 0.01f);
    // Placement 3 lies beside the road, where there is no surface to take a height from, so y is
    // exactly 0.
    const Object3d& off = f.ctx.pools.objects[place_scenery(f.ctx, 13, 1, 3, 1, 30)];
    EXPECT_EQ(off.y, 0);
}

TEST(Scenery, ObjectsOfOneKindShareTheirModel) {
    SceneryFixture f(straight_road(4, 0, 0, 60, 0));
    const int32_t a = place_scenery(f.ctx, 13, 1, 1, 1, 30);
    // A run of length 0 reserves nothing and returns where the next run would start. An unchanged
    // answer after the second placement shows that no vertices were loaded again.
    const int32_t vertices_after_first = f.ctx.pools.vertices.take_run(0);
    const int32_t b = place_scenery(f.ctx, 13, 2, 2, 1, 30);
    EXPECT_EQ(f.ctx.pools.vertices.take_run(0), vertices_after_first);
    EXPECT_EQ(f.ctx.pools.objects[a].frame, f.ctx.pools.objects[b].frame);
    const int32_t other = place_scenery(f.ctx, 27, 2, 2, 1, 30);
    EXPECT_NE(f.ctx.pools.objects[other].frame, f.ctx.pools.objects[a].frame);
}

TEST(SceneryDeathTest, MissingTextureOrModelIsFatal) {
    EXPECT_FATAL(
        {
            SceneryFixture f(straight_road(4, 0, 0, 60, 0));
            f.ctx.kind_texture[13] = -1;
            add_object(f.ctx, 13);
        },
        "texture not loaded for static object 13");
    // Texture 0 counts as loaded, so the texture check passes and the failure comes from the model
    // that the empty archive lacks.
    EXPECT_FATAL(
        {
            RaceContext ctx("", memory_archive({}));
            create_pools(ctx, 5, 5, 5);
            ctx.kind_texture[4] = 0;
            add_object(ctx, 4);
        },
        "molent.d3d");
}

TEST(StageScenery, ShortFilesAndSkippedRecords) {
    EXPECT_FALSE(read_omp(std::vector<uint8_t>{1, 0, 0}));
    // A negative count gives an empty list even though a whole record follows it.
    EXPECT_EQ(read_omp(omp_file(-3, {{1, 1, 1, 1, 1}}))->size(), 0u);
    // The count says 10 but the file holds 3 records (and part of a fourth).
    auto three = omp_file(10, {{1, 1, 1, 1, 1}, {2, 0, 2, 3, 40}, {3, 1, 4, 5, 7}});
    three.insert(three.end(), 12, 0);
    const auto records = read_omp(three);
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ((*records)[1].distance, 40);  // 40.75 truncated
    EXPECT_EQ((*records)[2].placement, 4);

    // The chunk must be 0 to 9 for a road of 10 and the kind 0 to 47. Facing and placement only
    // have to be non-negative, so 7 and 9 pass, and the distance may be negative.
    struct Case {
        OmpRecord r;
        bool usable;
    } cases[] = {
        {{0, 0, 0, 0, 0}, true},   {{9, 1, 4, 47, 5}, true},  {{10, 1, 1, 1, 1}, false},
        {{-1, 1, 1, 1, 1}, false}, {{1, -1, 1, 1, 1}, false}, {{1, 1, -1, 1, 1}, false},
        {{1, 1, 1, 48, 1}, false}, {{1, 1, 1, -1, 1}, false}, {{1, 7, 9, 1, -5}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(omp_record_usable(c.r, 10), c.usable)
            << c.r.chunk << " " << c.r.facing << " " << c.r.placement << " " << c.r.kind;
    }
}

TEST(StageScenery, PlacesTheRecordsAfterASkippedOne) {
    TempDir dir;
    // The first record has kind 48, the second a negative chunk, and the fourth names chunk 4 of a
    // road whose last chunk is 3. Only the third is placed: chunk 2 starts at x = 120 and
    // placement 2 goes back 10, to 110.
    write_bytes(
        dir / "etappe2.omp",
        omp_file(4, {{1, 1, 1, 48, 10}, {-2, 1, 1, 3, 10}, {2, 1, 2, 16, 10}, {4, 1, 1, 16, 10}}));
    SceneryFixture f(straight_road(4, 0, 0, 60, 0), dir.path());
    load_stage_scenery(f.ctx, 4);  // stage index 4 reads ETAPPE2.OMP
    int placed = 0;
    // The fixture's object pool has 50 records. A skipped record must not use one up, so the
    // single placed object is number 0.
    for (int32_t i = 0; i < 50; ++i) placed += f.ctx.pools.objects[i].in_use;
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(f.ctx.pools.objects[0].kind, 16);
    EXPECT_FLOAT_EQ(f.ctx.pools.objects[0].x, 120 - 10);
}

TEST(StageSceneryDeathTest, MissingFileIsFatal) {
    EXPECT_FATAL(
        {
            SceneryFixture f(straight_road(4, 0, 0, 60, 0), "/nonexistent-z8");
            load_stage_scenery(f.ctx, 0);
        },
        "could not open ETAPPE1.OMP");
}

// Elements 12 to 14 hold the translation, so an object at (10, 2, 30) ends its matrix with 10, 2,
// 30, 1.
void expect_matrix(const Mat4& m, const Mat4& want, const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], want[i], kEps) << what << " [" << i << "]";
}

TEST(Animations, EveryKindsMatrix) {
    // A climb along +z (height = z on chunk 0).
    SceneryFixture f(
        road_file({{1000, 0, 0, 4, {}}, {1000, 100, 100, 4, {}}, {1000, 200, 100, 4, {}}}));
    RaceContext& ctx = f.ctx;
    // The returned references are kept while further objects are added, so this relies on the pool
    // leaving its records where they are.
    auto add = [&](int32_t kind, float x, float y, float z) -> Object3d& {
        Object3d& o = ctx.pools.objects[add_object(ctx, 13)];
        o.in_use = true;
        o.anim_kind = kind;
        o.x = x, o.y = y, o.z = z;
        return o;
    };
    Object3d& fixed = add(kAnimFixed, 10, 2, 30);
    fixed.yaw = 1023;  // drawn with rotate_y(1279 - 1023): a quarter turn, x to -z
    Object3d& sky = add(kAnimSky, 0, 0, 0);
    Object3d& spin = add(kAnimSpinning, 1, 2, 3);
    spin.yaw = 1020;
    Object3d& moving = add(kAnimMoving, 1, 1, 1);
    moving.vx = 2, moving.vz = -1, moving.yaw = 0, moving.roll = 256;
    // Slot 0 is left not in use so that the sky follows the camera at first. The car taken next
    // must land in another slot, or the sky would follow that car.
    ctx.cars[static_cast<size_t>(take_car_slot(ctx))].in_use = false;  // slot 0: the player's
    const int32_t body_car = take_car_slot(ctx);
    Car& car = ctx.cars[static_cast<size_t>(body_car)];
    car.x = 1000, car.z = 50, car.chunk = 0, car.heading = 767;  // drawn yaw 256: uphill
    Object3d& body = add(kAnimCarBody, 0, 0, 0);
    body.car = body_car;
    body.visible = true;
    Object3d& player = add(kAnimPlayerBody, 0, 0, 0);
    player.car = body_car;
    ctx.camera.view_yaw = 512, ctx.camera.view_pitch = 0, ctx.camera.view_roll = 0;
    // The camera position holds negated world coordinates: the sky has to appear at (5000, 7000).
    ctx.camera.position = {-5000.0f, 0.0f, -7000.0f};

    // update_objects reads car.y but does not set it, so the car has to be settled first for its
    // body to be drawn at height 50.
    settle_cars_on_road(ctx);
    update_objects(ctx);

    expect_matrix(fixed.matrix, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 2, 30, 1}, "fixed");
    // An interval of -1 marks the object as done: its matrix stays and later updates pass it by.
    EXPECT_EQ(fixed.update_interval, -1);
    // The sky follows the camera, and so does its position.
    EXPECT_FLOAT_EQ(sky.matrix[12], 5000);
    EXPECT_FLOAT_EQ(sky.matrix[14], 7000);
    EXPECT_FLOAT_EQ(sky.x, 5000);
    EXPECT_FLOAT_EQ(sky.z, 7000);
    EXPECT_TRUE(sky.visible);
    // The matrix uses the yaw from before the step. After it the yaw is 15 further on, wrapped at
    // 1024: 1020 + 15 - 1024 = 11.
    Mat4 spun = translation_matrix(1, 2, 3);
    rotate_y(spun, 1020);
    expect_matrix(spin.matrix, spun, "spinning");
    EXPECT_EQ(spin.yaw, 11);
    // A moving object steps first and is drawn at its new place: (1 + 2, 1, 1 - 1) = (3, 1, 0).
    // The roll of 256 is a quarter turn about z.
    EXPECT_FLOAT_EQ(moving.x, 3);
    EXPECT_FLOAT_EQ(moving.z, 0);
    expect_matrix(moving.matrix, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 1, 0, 1}, "moving");
    // Uphill at 45 degrees: h1 = 8, pitch = -trunc(1024 / sqrt(128)) = -90; level across.
    EXPECT_EQ(body.pitch, -90);
    EXPECT_EQ(body.roll, 0);
    EXPECT_NEAR(car.y, 50, kEps);
    EXPECT_NEAR(body.matrix[13], 50, kEps);
    Mat4 drawn = translation_matrix(1000, 50, 50);
    rotate_y(drawn, 256);
    rotate_x(drawn, -90);
    expect_matrix(body.matrix, drawn, "car body");
    // The player's body stands at the same car but is a level half turn about y, without the pitch
    // of -90 that the other body gets from the slope.
    expect_matrix(player.matrix, {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 1000, 50, 50, 1}, "player");

    // With the fixed object done, the counter only counts the others.
    const uint32_t counted = ctx.update_counter;
    update_objects(ctx);
    // The five are the sky, the spinning and moving objects and the two car bodies.
    EXPECT_EQ(ctx.update_counter, counted + 5);

    // Once the player's car is in use, the sky follows it instead.
    ctx.cars[0].in_use = true;
    ctx.cars[0].x = 300, ctx.cars[0].z = 400;
    update_objects(ctx);
    EXPECT_FLOAT_EQ(sky.matrix[12], 300);

    // The animations place the body where the car is but never move the car: only the
    // simulation settles it on the road.
    car.z = 70;
    update_objects(ctx);
    EXPECT_NEAR(car.y, 50, kEps);
    EXPECT_NEAR(body.matrix[13], 50, kEps);
    EXPECT_FLOAT_EQ(body.z, 70);
    // At z = 70 the road is higher than at 50, so settling has to raise the car.
    settle_cars_on_road(ctx);
    EXPECT_GT(car.y, 50 + kEps);
}

TEST(Animations, PositionNumbersFollowTheStandings) {
    SceneryFixture f(straight_road(30, 0, 0, 60, 0));
    RaceContext& ctx = f.ctx;
    place_race_scenery(ctx, true);
    Object3d* numbers[6];
    int found = 0;
    for (int32_t i = 0; i < 50; ++i) {
        Object3d& o = ctx.pools.objects[i];
        // The numbers are collected in pool order, so index 0 is the number for first place and
        // index 5 the one for last.
        if (o.in_use && o.anim_kind == kAnimPositionNumber) numbers[found++] = &o;
    }
    ASSERT_EQ(found, 6);
    // The gantries: start at chunk 16, finish at chunk 30 - 15.
    EXPECT_EQ(ctx.pools.objects[0].kind, kKindStart);
    EXPECT_FLOAT_EQ(ctx.pools.objects[0].x, 16 * 60 - 60);
    EXPECT_FLOAT_EQ(ctx.pools.objects[1].x, 15 * 60 - 60);

    // No standings yet (no cars in use): the numbers keep their place.
    numbers[0]->matrix = translation_matrix(7, 7, 7);
    update_objects(ctx);
    // The 7 is a marker: any rebuilt matrix would have overwritten it.
    EXPECT_FLOAT_EQ(numbers[0]->matrix[12], 7);

    for (int c = 0; c < 6; ++c) {
        Car& car = ctx.cars[static_cast<size_t>(c)];
        car.in_use = true;
        // The standings run opposite to the slots, so a number that simply followed its slot would
        // fail. Number 1 belongs above car 5 at x = 60 * 15 + 1 = 901, at the car's height of 4
        // plus 10.
        car.chunk = 10 + c;  // car 5 leads
        car.x = 60.0f * car.chunk + 1, car.y = 4, car.z = 0;
        car.heading = 767;
    }
    update_objects(ctx);
    EXPECT_FLOAT_EQ(numbers[0]->matrix[12], 60 * 15 + 1);  // number 1 above car 5
    EXPECT_FLOAT_EQ(numbers[0]->matrix[13], 14);
    EXPECT_FLOAT_EQ(numbers[5]->matrix[12], 60 * 10 + 1);
    EXPECT_TRUE(numbers[5]->visible);
}

}  // namespace
}  // namespace z8::test
