// The object pools and the .d3d reader: V vertex records of 33 bytes, then T triangle records
// of 9 bytes, after two signed counts.
#include "race/object3d.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fatal.h"
#include "race/render.h"

namespace z8 {
namespace {

// Parses object files, stores them in the shared pools and derives footprints and meshes from what
// is stored there. read_d3d only fills plain vectors and hands back a reason when the data is bad;
// load_object_file makes that reason fatal and copies the vectors into pool runs. The frame number
// it returns is what frame_footprint and frame_mesh take, so a model must be loaded before either
// is called.
constexpr size_t kD3dHeader = 8;
constexpr uint64_t kVertexRecord = 33;
constexpr uint64_t kTriangleRecord = 9;

}  // namespace

void pool_exhausted(const char* name) {
    fatal(std::string("no more free ") + name);
}

Pools make_pools(int32_t objects, int32_t anims, int32_t frames, int32_t vertices,
                 int32_t triangles) {
    // A negative count becomes 0 here; cast straight to size_t it would ask for an enormous pool.
    auto size = [](int32_t n) { return static_cast<size_t>(n > 0 ? n : 0); };
    Pools p;
    p.objects = Pool<Object3d>("objects", size(objects));
    p.anims = Pool<ModelFrames>("anims", size(anims));
    p.frames = Pool<Frame>("frames", size(frames));
    p.vertices = Pool<PoolVertex>("vertices", size(vertices));
    p.triangles = Pool<PoolTriangle>("triangles", size(triangles));
    return p;
}

D3dRead read_d3d(Bytes file, std::string_view name) {
    D3dRead out;
    if (file.size() < kD3dHeader) {
        out.error = "Unable to load object " + std::string(name);
        return out;
    }
    ByteCursor cur(file);
    const int32_t v = *cur.i32();
    const int32_t t = *cur.i32();
    // A negative count is read as 0, so it yields an empty list. The size test that follows covers
    // every unchecked cursor read below: 3 vertices and 1 triangle need 8 + 99 + 9 = 116 bytes,
    // and a longer file is accepted.
    const uint64_t nv = v > 0 ? static_cast<uint64_t>(v) : 0;
    const uint64_t nt = t > 0 ? static_cast<uint64_t>(t) : 0;
    // 64-bit: 33 V + 9 T passes 32 bits for counts a damaged file can hold.
    if (kD3dHeader + kVertexRecord * nv + kTriangleRecord * nt > file.size()) {
        out.error = std::string(name) + ": file too short";
        return out;
    }
    D3dModel m;
    m.vertices.resize(nv);
    for (PoolVertex& pv : m.vertices) {
        pv.x = *cur.f32();
        pv.y = *cur.f32();
        pv.z = *cur.f32();
        pv.nx = *cur.f32();
        pv.ny = *cur.f32();
        pv.nz = *cur.f32();
        pv.u = *cur.f32();
        pv.v = *cur.f32();
        pv.flag = *cur.u8();
        if (!std::isfinite(pv.x) || !std::isfinite(pv.y) || !std::isfinite(pv.z)) {
            out.error = std::string(name) + ": a vertex that is not a number";
            return out;
        }
    }
    m.triangles.resize(nt);
    for (PoolTriangle& pt : m.triangles) {
        // All four values are read, since 4 * 2 bytes plus the flag byte make up the 9-byte
        // record.
        for (int16_t& k : pt.v) k = *cur.i16();
        pt.flag = *cur.u8();
    }
    out.model = std::move(m);
    return out;
}

LoadedModel load_object_file(Pools& pools, Bytes file, std::string_view name) {
    D3dRead read = read_d3d(file, name);
    if (!read.model) fatal(read.error);
    const D3dModel& m = *read.model;

    LoadedModel loaded;
    loaded.anim = pools.anims.take();
    loaded.frame = pools.frames.take();
    Frame& f = pools.frames[loaded.frame];
    f.vertex_count = static_cast<int32_t>(m.vertices.size());
    f.triangle_count = static_cast<int32_t>(m.triangles.size());
    // A run is consecutive, so the frame needs only its first index and a count to find its
    // geometry.
    f.first_vertex = pools.vertices.take_run(f.vertex_count);
    f.first_triangle = pools.triangles.take_run(f.triangle_count);
    for (int32_t i = 0; i < f.vertex_count; ++i) {
        pools.vertices[f.first_vertex + i] = m.vertices[static_cast<size_t>(i)];
        // The copied record carries in_use = false and overwrites the mark set by take_run; unless
        // it is set again, a later search for free records could hand out this run.
        pools.vertices[f.first_vertex + i].in_use = true;
    }
    for (int32_t i = 0; i < f.triangle_count; ++i) {
        pools.triangles[f.first_triangle + i] = m.triangles[static_cast<size_t>(i)];
        pools.triangles[f.first_triangle + i].in_use = true;
    }
    ModelFrames& a = pools.anims[loaded.anim];
    a.first_frame = loaded.frame;
    a.frame_count = 1;
    return loaded;
}

Footprint frame_footprint(const Pools& pools, int32_t frame) {
    const Frame& f = pools.frames[frame];
    // A frame without vertices keeps these starting values, giving corners at 10000 and 0 and a
    // radius of 0.
    float min_x = 10000, min_z = 10000, max_x = 0, max_z = 0;
    for (int32_t i = 0; i < f.vertex_count; ++i) {
        const PoolVertex& v = pools.vertices[f.first_vertex + i];
        min_x = std::min(min_x, v.x);
        max_x = std::max(max_x, v.x);
        min_z = std::min(min_z, v.z);
        max_z = std::max(max_z, v.z);
    }
    Footprint fp;
    // The corners go round the rectangle, so neighbours in the array share a side, as the edge
    // walk in point_in_quad expects.
    const float cx[4] = {min_x, max_x, max_x, min_x};
    const float cz[4] = {min_z, min_z, max_z, max_z};
    for (int k = 0; k < 4; ++k) {
        fp.corner_x[k] = cx[k];
        fp.corner_z[k] = cz[k];
    }
    // With a largest x of 3 and a largest z of 4 the radius is 5; the minima play no part.
    fp.radius = std::sqrt(max_x * max_x + max_z * max_z);
    return fp;
}

Mesh frame_mesh(const Pools& pools, int32_t frame, int32_t texture) {
    const Frame& f = pools.frames[frame];
    Mesh mesh(f.vertex_count, f.triangle_count);
    for (int32_t i = 0; i < f.vertex_count; ++i) {
        const PoolVertex& v = pools.vertices[f.first_vertex + i];
        mesh.set_vertex(i, v.x, v.y, v.z, v.u, v.v);
    }
    mesh.begin_group(texture);
    for (int32_t i = 0; i < f.triangle_count; ++i) {
        const PoolTriangle& t = pools.triangles[f.first_triangle + i];
        // Triangle numbers count from the frame's own first vertex, and the mesh is filled from 0
        // as well, so no pool offset is added.
        mesh.add_triangle(t.v[0], t.v[1], t.v[2]);
    }
    return mesh;
}

}  // namespace z8
