// Scenery objects: adding them with their shared models, placing them beside the road, the
// stage's .OMP file, and the per-tick animations of all objects.
#include "race/statobj.h"

#include <array>
#include <cmath>
#include <string>

#include "platform/fatal.h"
#include "race/object3d.h"
#include "race/race.h"
#include "race/render.h"
#include "race/saturate.h"
#include "race/weg.h"
#include "race/world.h"
#include "res/archive.h"

namespace z8 {
namespace {

// Five 4-byte numbers: four integers and a float distance.
constexpr size_t kOmpRecord = 20;
constexpr int32_t kPositionNumberCount = 6;
constexpr int32_t kGantryDistance = 60;

Object3d& object_at(RaceContext& ctx, int32_t o) {
    return ctx.pools.objects[o];
}

void check_chunk(const RaceContext& ctx, int32_t chunk) {
    if (chunk < 0 || chunk >= ctx.road.chunk_count) {
        fatal("chunk " + std::to_string(chunk) + " out of array bounds (" +
              std::to_string(ctx.road.chunk_count) + ")");
    }
}

Mat4 placed(float x, float y, float z) {
    return translation_matrix(x, y, z);
}

// The road height at (x, z) on chunk's plane, 0 off the road.
float height_on(const Road& road, int32_t chunk, bool on_road, float x, float z) {
    return on_road ? road_height(road, chunk, x, z) : 0.0f;
}

// Only kAnimCarBody objects count, so bodies animated as kAnimPlayerBody are passed over. The
// index test lets callers use obj.car on the car table directly.
bool drives_a_car(const RaceWorld& world, const Object3d& obj) {
    return obj.in_use && obj.update_interval > 0 && obj.anim_kind == kAnimCarBody && obj.car >= 0 &&
           static_cast<size_t>(obj.car) < world.cars.size();
}

// A car's chunk can lie outside the road; callers then take a height of 0 instead of looking it
// up.
bool car_on_road(const Road& road, const Car& car) {
    return road.loaded && car.chunk >= 0 && car.chunk < road.chunk_count;
}

// Tilted to the road under it, at the height the simulation settled it on.
void animate_car_body(RaceContext& ctx, Object3d& obj) {
    if (obj.car < 0 || static_cast<size_t>(obj.car) >= ctx.cars.size()) return;
    const Car& car = ctx.cars[static_cast<size_t>(obj.car)];
    obj.x = car.x;
    obj.z = car.z;
    obj.y = car.y;
    // A hidden body still gets its position, but keeps its old tilt and matrix, which saves three
    // road height lookups.
    if (!obj.visible) return;
    const Road& road = ctx.road;
    const bool on_road = car_on_road(road, car);
    const float x = car.x, z = car.z;
    const float d = car.y;
    // Angles have 1024 steps to a turn, and the model's yaw runs against the car's heading:
    // heading 256 gives 767.
    const int32_t y1 = 1023 - (car.heading & 0x3ff);
    // Pitch comes from the road height 8 units from the car along y1, measured against the car's
    // own height. car.y must therefore already be settled for this tick.
    const float h1 =
        height_on(road, car.chunk, on_road, x + 8 * cos_at(y1), z + 8 * sin_at(y1)) - d;
    obj.pitch = -sat_i32(road_tilt(h1, 64));
    // A quarter turn from y1: heading 256 gives -1, which the mask turns into 1023, and 767 + 256
    // is 1023 too. Roll compares the road 4 units to either side of the car along this direction.
    const int32_t y2 = (255 - car.heading) & 0x3ff;
    const float h2 = height_on(road, car.chunk, on_road, x - 4 * cos_at(y2), z - 4 * sin_at(y2)) -
                     height_on(road, car.chunk, on_road, x + 4 * cos_at(y2), z + 4 * sin_at(y2));
    obj.roll = sat_i32(road_tilt(h2, 64));
    obj.yaw = y1;
    obj.matrix = placed(x, d, z);
    // The order of yaw, pitch and roll matters, since rotations about different axes do not
    // commute.
    rotate_y(obj.matrix, y1);
    rotate_x(obj.matrix, obj.pitch);
    rotate_z(obj.matrix, obj.roll);
}

void animate(RaceContext& ctx, Object3d& obj) {
    switch (obj.anim_kind) {
        case kAnimFixed:
            obj.matrix = placed(obj.x, obj.y, obj.z);
            // 1279 is 1023 + 256: the reversed yaw used for cars with a quarter turn added, so a
            // yaw of 256 becomes 1023.
            rotate_y(obj.matrix, 1279 - (obj.yaw & 0x3ff));
            // The matrix is built once; the negative interval then makes update_objects skip the
            // object. Moving or turning it later shows only after the interval is made positive
            // again.
            obj.update_interval = -1;
            break;
        case kAnimSky: {
            // The dome follows the player (the camera in the race view). Its own position moves
            // along too, so the visibility box keeps it wherever the road goes.
            float x = ctx.camera.eye_x(), y = ctx.camera.eye_y(), z = ctx.camera.eye_z();
            if (!ctx.cars.empty() && ctx.cars[0].in_use) {
                x = ctx.cars[0].x, y = ctx.cars[0].y, z = ctx.cars[0].z;
            }
            obj.x = x, obj.y = y, obj.z = z;
            // Only the translation is written, so the dome keeps the unrotated matrix that
            // add_object gave it.
            obj.matrix[12] = x;
            obj.matrix[13] = y;
            obj.matrix[14] = z;
            obj.visible = true;
            obj.update_interval = 1;
            break;
        }
        case kAnimPositionNumber: {
            const auto standings = compute_standings(ctx);
            // The car holding place anim_param is looked up anew on each update, so a number moves
            // to another car when the ranking changes. Without standings, or with no car in that
            // place, the object keeps its last matrix.
            if (!standings) break;
            for (size_t c = 0; c < standings->size(); ++c) {
                if ((*standings)[c] != obj.anim_param) continue;
                const Car& car = ctx.cars[c];
                obj.matrix = placed(car.x, car.y + 10, car.z);
                rotate_y(obj.matrix, 1023 - (car.heading & 0x3ff));
                obj.visible = true;
                obj.update_interval = 1;
                break;
            }
            break;
        }
        case kAnimSpinning:
            obj.matrix = placed(obj.x, obj.y, obj.z);
            rotate_y(obj.matrix, obj.yaw);
            // Stepped after the matrix is built, and wrapped to stay in 0..1023: 1020 goes to 11.
            // A full turn takes a little over 68 updates.
            obj.yaw = (obj.yaw + 15) & 0x3ff;
            break;
        case kAnimMoving:
            // The velocity is added once per animation, not per tick, so an update_interval above
            // 1 also slows the movement.
            obj.x += obj.vx;
            obj.y += obj.vy;
            obj.z += obj.vz;
            obj.matrix = placed(obj.x, obj.y, obj.z);
            if (obj.yaw != 0) rotate_y(obj.matrix, obj.yaw);
            if (obj.pitch != 0) rotate_x(obj.matrix, obj.pitch);
            if (obj.roll != 0) rotate_z(obj.matrix, obj.roll);
            break;
        case kAnimCarBody:
            animate_car_body(ctx, obj);
            break;
        case kAnimPlayerBody: {
            if (obj.car < 0 || static_cast<size_t>(obj.car) >= ctx.cars.size()) break;
            const Car& car = ctx.cars[static_cast<size_t>(obj.car)];
            obj.x = car.x, obj.y = car.y, obj.z = car.z;
            obj.matrix = placed(car.x, car.y, car.z);
            // The player's body turns with the camera's view angles instead of the tilt of the
            // road under it.
            rotate_y(obj.matrix, ctx.camera.view_yaw);
            rotate_x(obj.matrix, ctx.camera.view_pitch);
            rotate_z(obj.matrix, ctx.camera.view_roll);
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Must run before scenery is added, because add_object treats a kind without a texture as fatal.
// Textures are loaded up front, models only when first needed.
void load_scenery_textures(RaceContext& ctx) {
    if (!ctx.archive) fatal("no race archive");
    for (size_t k = 0; k < kSceneryKinds.size(); ++k) {
        ctx.kind_texture[k] = ctx.renderer.textures.load(*ctx.archive, kSceneryKinds[k].texture);
    }
}

// Model and texture are checked before an object is taken from the pool. The new object has no
// mesh yet, and the functions here that call this set in_use and build the mesh once they have
// filled in the rest.
int32_t add_object(RaceContext& ctx, int32_t kind) {
    if (kind < 0 || kind >= kSceneryKindCount) {
        fatal("texture not loaded for static object " + std::to_string(kind));
    }
    const size_t k = static_cast<size_t>(kind);
    LoadedModel& model = ctx.kind_model[k];
    // A negative frame marks a model not loaded yet. Because model is a reference into the table,
    // the load below is remembered for later objects of the same kind.
    if (model.frame < 0) {
        const char* name = kSceneryKinds[k].model;
        std::optional<Bytes> file;
        if (ctx.archive) file = ctx.archive->get(name);
        if (!file) fatal(std::string("missing object file ") + name);
        model = load_object_file(ctx.pools, *file, name);
    }
    if (ctx.kind_texture[k] < 0) {
        fatal("texture not loaded for static object " + std::to_string(kind));
    }
    const int32_t o = ctx.pools.objects.take();
    Object3d& obj = object_at(ctx, o);
    obj.update_interval = 1;
    obj.visible = true;
    obj.kind = kind;
    obj.anim = model.anim;
    obj.frame = model.frame;
    obj.texture = ctx.kind_texture[k];
    obj.matrix = identity_matrix();
    return o;
}

int32_t place_scenery(RaceContext& ctx, int32_t kind, int32_t chunk, int32_t placement,
                      int32_t facing, int32_t distance) {
    check_chunk(ctx, chunk);
    const int32_t o = add_object(ctx, kind);
    Object3d& obj = object_at(ctx, o);

    // The object borrows a car slot only to measure its footprint.
    const int32_t slot = take_car_slot(ctx);
    Car& car = ctx.cars[static_cast<size_t>(slot)];
    set_car_footprint(car, ctx.pools, obj.frame);
    const float radius = car.radius;
    // The radius has been copied, so the slot is released at once. The object keeps its number,
    // but the fixed animation does not read it.
    car.in_use = false;
    obj.car = slot;
    obj.anim_kind = kAnimFixed;

    const Vec3& p = ctx.road.centre(chunk);
    const Vec3& l = ctx.road.lateral(chunk);
    // w = (l.z, l.x): sideways to the road only where it runs diagonally; along it where the
    // road follows an axis. Stored scenery files are placed with this rule.
    float w0 = l.z, w1 = l.x;
    // Makes the offset length independent of the lateral's length. A lateral with x = 3 and z = 4
    // gives (0.8, 0.6), so a distance of 60 moves the object 48 in x and 36 in z. A zero vector is
    // left alone, which puts the object on the centre.
    if (const float len = std::sqrt(w0 * w0 + w1 * w1); len > 0) {
        w0 /= len;
        w1 /= len;
    }
    const float c = static_cast<float>(distance);
    auto at = [&](float k, bool on_road) {
        obj.x = p.x + k * w0;
        obj.z = p.z + k * w1;
        obj.y = on_road ? road_height(ctx.road, chunk, obj.x, obj.z) : 0.0f;
    };
    // Odd placements go to the negative side of w, even ones to the positive side. 1 and 2 stand
    // at the distance itself on the road's height; 3 and 4 stand at twice the distance plus the
    // radius, at height 0, so 60 with a radius of 10 gives 130. Above 4 the position is left as it
    // is.
    switch (placement) {
        case 0:
            at(0, true);
            break;
        case 1:
            at(-c, true);
            break;
        case 2:
            at(c, true);
            break;
        case 3:
            at(-(2 * c + radius), false);
            break;
        case 4:
            at(2 * c + radius, false);
            break;
        default:
            break;
    }

    // Facing depends on the side: the angle's arguments change sign between the two, which turns
    // objects across the road from each other half a turn apart. A component of exactly 0 takes a
    // fixed angle instead, and a facing other than 0 or 1 gives yaw 0.
    const bool near = placement == 1 || placement == 3;
    if (facing == 1) {
        if (near) {
            obj.yaw = w0 == 0 ? 786 : angle_1024(l.x, -l.z);
        } else {
            obj.yaw = w0 == 0 ? 256 : angle_1024(-l.x, l.z);
        }
    } else if (facing == 0) {
        if (near) {
            obj.yaw = w1 == 0 ? 0 : angle_1024(l.z, l.x);
        } else {
            obj.yaw = w1 == 0 ? 512 : angle_1024(-l.z, -l.x);
        }
    } else {
        obj.yaw = 0;
    }
    // The matrix is still the identity here; the first update_objects pass builds it from the
    // position and yaw set above.
    obj.in_use = true;
    build_object_mesh(ctx, o);
    return o;
}

std::optional<std::vector<OmpRecord>> read_omp(Bytes file) {
    if (file.size() < 4) return std::nullopt;
    ByteCursor cur(file);
    const int32_t count = *cur.i32();
    const size_t fit = cur.left() / kOmpRecord;
    // The smaller of the stated count and what the file holds: a count of 9 with 100 bytes left
    // gives 5 records. This keeps the unchecked reads below inside the file. A zero or negative
    // count gives an empty list, not a failure.
    const size_t n = count > 0 ? std::min(static_cast<size_t>(count), fit) : 0;
    std::vector<OmpRecord> records(n);
    for (OmpRecord& r : records) {
        // The reads follow the field order of the file, so these lines cannot be rearranged.
        r.chunk = *cur.i32();
        r.facing = *cur.i32();
        r.placement = *cur.i32();
        r.kind = *cur.i32();
        r.distance = trunc_i32(*cur.f32());
    }
    return records;
}

// Keeps out the chunks and kinds that place_scenery and add_object would treat as fatal, so a bad
// record is skipped instead of ending the race. Facing and placement are only checked for being
// negative.
bool omp_record_usable(const OmpRecord& r, int32_t chunk_count) {
    return r.chunk >= 0 && r.facing >= 0 && r.placement >= 0 && r.kind >= 0 &&
           r.kind < kSceneryKindCount && r.chunk < chunk_count;
}

const char* stage_scenery_file(int32_t stage) {
    static constexpr const char* kFiles[kStageCount] = {
        "ETAPPE1.OMP", "ETAPPE2.OMP", "ETAPPE3.OMP", "ETAPPE3.OMP", "ETAPPE2.OMP", "ETAPPE1.OMP"};
    // A stage outside the table uses the file of stage 0.
    return kFiles[stage >= 0 && stage < kStageCount ? stage : 0];
}

// The road must be loaded first, since records are checked against its chunk count and placed from
// its geometry; the scenery textures must be loaded too.
void load_stage_scenery(RaceContext& ctx, int32_t stage) {
    const char* name = stage_scenery_file(stage);
    std::optional<std::vector<OmpRecord>> records;
    if (auto file = read_file(ctx.data_dir, name)) records = read_omp(*file);
    if (!records) fatal(std::string("could not open ") + name);
    for (const OmpRecord& r : *records) {
        if (!omp_record_usable(r, ctx.road.chunk_count)) continue;
        place_scenery(ctx, r.kind, r.chunk, r.placement, r.facing, r.distance);
    }
}

void place_race_scenery(RaceContext& ctx, bool forward) {
    const int32_t c = ctx.road.chunk_count;
    // Driving backwards swaps the ends and the side. On a road of 1000 chunks, start and finish
    // stand at 16 and 985 forward, and at 984 and 15 backwards. A forward race needs at least 17
    // chunks, or check_chunk stops it.
    if (forward) {
        place_scenery(ctx, kKindStart, 16, 2, 1, kGantryDistance);
        place_scenery(ctx, kKindFinish, c - 15, 2, 1, kGantryDistance);
    } else {
        place_scenery(ctx, kKindFinish, 15, 1, 1, kGantryDistance);
        place_scenery(ctx, kKindStart, c - 16, 1, 1, kGantryDistance);
    }
    for (int32_t i = 0; i < kPositionNumberCount; ++i) {
        const int32_t o = add_object(ctx, kKindNumber1 + i);
        Object3d& obj = object_at(ctx, o);
        obj.anim_kind = kAnimPositionNumber;
        // The place this number stands for, 1 to 6, compared with the standings when it is
        // animated.
        obj.anim_param = i + 1;
        obj.update_interval = 1;
        obj.visible = true;
        obj.in_use = true;
        build_object_mesh(ctx, o);
    }
}

// The position set here is provisional: the first update moves the dome to the player's car or the
// camera.
int32_t add_sky(RaceContext& ctx) {
    const int32_t o = add_object(ctx, kKindSky);
    Object3d& obj = object_at(ctx, o);
    obj.anim_kind = kAnimSky;
    obj.x = 0;
    obj.z = 0;
    obj.in_use = true;
    build_object_mesh(ctx, o);
    return o;
}

void build_object_mesh(RaceContext& ctx, int32_t object) {
    Object3d& obj = object_at(ctx, object);
    if (obj.frame < 0) return;
    Mesh mesh = frame_mesh(ctx.pools, obj.frame, obj.texture);
    // A rebuilt mesh replaces the old one in its place, so the list does not grow and the indexes
    // held by other objects stay valid.
    if (obj.render >= 0) {
        ctx.object_meshes[static_cast<size_t>(obj.render)] = std::move(mesh);
    } else {
        obj.render = static_cast<int32_t>(ctx.object_meshes.size());
        ctx.object_meshes.push_back(std::move(mesh));
    }
}

// Writes the car.y that animate_car_body takes as the base for position and pitch, so it must run
// before update_objects in the same tick. A visible car outside the road's chunks is set to height
// 0.
void settle_cars_on_road(RaceWorld& world) {
    const int32_t n = static_cast<int32_t>(world.pools.objects.capacity());
    for (int32_t i = 0; i < n; ++i) {
        const Object3d& obj = world.pools.objects[i];
        if (!drives_a_car(world, obj) || !obj.visible) continue;
        Car& car = world.cars[static_cast<size_t>(obj.car)];
        car.y = height_on(world.road, car.chunk, car_on_road(world.road, car), car.x, car.z);
    }
}

void update_objects(RaceContext& ctx) {
    const int32_t n = static_cast<int32_t>(ctx.pools.objects.capacity());
    for (int32_t i = 0; i < n; ++i) {
        Object3d& obj = ctx.pools.objects[i];
        if (!obj.in_use || obj.update_interval <= 0) continue;
        // The counter is shared and goes up once per active object, not once per tick, so an
        // object's turn also depends on how many others are active. With 4 active and an interval
        // of 3, the first sees 0, 4, 8, 12 and is animated on the first and fourth pass. Being
        // unsigned, the counter may wrap.
        const uint32_t count = ctx.update_counter++;
        if (count % static_cast<uint32_t>(obj.update_interval) != 0) continue;
        animate(ctx, obj);
    }
}

}  // namespace z8
