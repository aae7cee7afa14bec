// The fixed pools that hold 3D objects and their geometry, and the .d3d object file reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "race/render.h"
#include "res/bytes.h"

namespace z8 {

// A vertex of the shared pool (the road's and every object's geometry).
struct PoolVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
    uint8_t flag = 0;  // the object file's flag byte, kept as it stands
    bool in_use = false;
};

struct PoolTriangle {
    int16_t v[4] = {0, 0, 0, 0};  // three vertex numbers within the object, then a fourth value
    uint8_t flag = 0;
    bool in_use = false;
};

// One frame: a run of pool vertices and a run of pool triangles.
struct Frame {
    int32_t first_vertex = 0, vertex_count = 0;
    int32_t first_triangle = 0, triangle_count = 0;
    bool in_use = false;
};

// A list of frames.
struct Anim {
    int32_t first_frame = 0, frame_count = 0;
    bool in_use = false;
};

// Animation kinds of an object.
enum AnimKind : int32_t {
    kAnimFixed = 1,
    kAnimSky = 2,
    kAnimPositionNumber = 3,
    kAnimSpinning = 4,
    kAnimMoving = 5,
    kAnimCarBody = 6,
    kAnimPlayerBody = 7,
};

struct Object3d {
    int32_t render = -1;  // the object's mesh (RaceContext::object_meshes), -1 until built
    int32_t anim_kind = 0;
    int32_t anim_param = 0;  // the position number for kind 3
    Mat4 matrix = identity_matrix();
    float x = 0, y = 0, z = 0;
    float vx = 0, vy = 0, vz = 0;  // velocity per update (kind 5)
    int32_t car = -1;              // car record it belongs to (kinds 6, 7) or borrowed (scenery)
    int32_t pitch = 0, roll = 0, yaw = 0;
    int32_t update_interval = -1;  // updated when the running counter is a multiple; -1 never
    int32_t texture = -1;
    int32_t anim = -1, frame = -1;
    int32_t kind = -1;  // scenery kind 0..47 when it is one
    bool in_use = false;
    bool visible = false;
};

// A fixed pool with a next-free cursor; past the end it looks for a record not in use from the
// start. Running out is fatal "no more free {name}".
template <typename T>
class Pool {
  public:
    Pool() = default;
    Pool(const char* name, size_t capacity) : name_(name), items_(capacity) {}

    // One record, marked in use.
    int32_t take();
    // n consecutive records, marked in use; the first of them (the cursor when n is 0).
    int32_t take_run(int32_t n);

    size_t capacity() const { return items_.size(); }
    T& operator[](int32_t i) { return items_[static_cast<size_t>(i)]; }
    const T& operator[](int32_t i) const { return items_[static_cast<size_t>(i)]; }
    const char* name() const { return name_; }

  private:
    const char* name_ = "";
    std::vector<T> items_;
    size_t cursor_ = 0;
};

struct Pools {
    Pool<Object3d> objects;
    Pool<Anim> anims;
    Pool<Frame> frames;
    Pool<PoolVertex> vertices;
    Pool<PoolTriangle> triangles;
};

inline constexpr int32_t kVertexPoolSize = 200000;
inline constexpr int32_t kTrianglePoolSize = 100000;

Pools make_pools(int32_t objects, int32_t anims, int32_t frames, int32_t vertices = kVertexPoolSize,
                 int32_t triangles = kTrianglePoolSize);

// A .d3d file read into records, without touching the pools.
struct D3dModel {
    std::vector<PoolVertex> vertices;
    std::vector<PoolTriangle> triangles;
};
struct D3dRead {
    std::optional<D3dModel> model;
    std::string error;  // "Unable to load object {name}" or "{name}: file too short"
};
// Checks the counts against the file's size before anything is allocated from them.
D3dRead read_d3d(Bytes file, std::string_view name);

struct LoadedModel {
    int32_t anim = -1;
    int32_t frame = -1;
};
// Copies an object file into the pools as one frame of one animation; its errors are fatal.
LoadedModel load_object_file(Pools& pools, Bytes file, std::string_view name);

// The ground footprint of a frame: corners (min x, min z), (max x, min z), (max x, max z),
// (min x, max z), the maximum starting at 0 and the minimum at 10000; radius from the maximum.
struct Footprint {
    float corner_x[4] = {0, 0, 0, 0};
    float corner_z[4] = {0, 0, 0, 0};
    float radius = 0;
};
Footprint frame_footprint(const Pools& pools, int32_t frame);

// The mesh of a frame: its vertices in order, one group of `texture`, its triangles' first
// three vertex numbers.
Mesh frame_mesh(const Pools& pools, int32_t frame, int32_t texture);

[[noreturn]] void pool_exhausted(const char* name);

template <typename T>
int32_t Pool<T>::take() {
    return take_run(1);
}

template <typename T>
int32_t Pool<T>::take_run(int32_t n) {
    const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    size_t first = cursor_;
    if (count > items_.size() - cursor_) {
        // Past the end: the first run of free records from the start.
        size_t run = 0;
        first = items_.size();
        for (size_t i = 0; i < items_.size() && run < count; ++i) {
            run = items_[i].in_use ? 0 : run + 1;
            if (run == count) first = i + 1 - count;
        }
        if (first == items_.size()) pool_exhausted(name_);
    }
    for (size_t i = first; i < first + count; ++i) {
        items_[i] = T{};
        items_[i].in_use = true;
    }
    if (first + count > cursor_) cursor_ = first + count;
    return static_cast<int32_t>(first);
}

}  // namespace z8
