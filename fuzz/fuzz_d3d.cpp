// Fuzzes the .d3d object file reader; a model whose triangles stay inside it is loaded into the
// pools and turned into a mesh.
#include <cstdlib>

#include "race/object3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const z8::D3dRead read = z8::read_d3d(z8::Bytes(data, size), "fuzz.d3d");
    if (!read.model) {
        if (read.error.empty()) std::abort();
        return 0;
    }
    const z8::D3dModel& m = *read.model;
    if (8 + 33 * m.vertices.size() + 9 * m.triangles.size() > size) std::abort();
    constexpr size_t kVertices = 4000, kTriangles = 4000;
    if (m.vertices.size() > kVertices || m.triangles.size() > kTriangles) return 0;
    for (const z8::PoolTriangle& t : m.triangles) {
        for (int k = 0; k < 3; ++k) {
            if (t.v[k] < 0 || static_cast<size_t>(t.v[k]) >= m.vertices.size()) return 0;
        }
    }
    z8::Pools pools = z8::make_pools(1, 1, 1, kVertices, kTriangles);
    const z8::LoadedModel loaded = z8::load_object_file(pools, z8::Bytes(data, size), "fuzz.d3d");
    const z8::Mesh mesh = z8::frame_mesh(pools, loaded.frame, 0);
    if (mesh.indices().size() != 3 * m.triangles.size()) std::abort();
    (void)z8::frame_footprint(pools, loaded.frame);
    return 0;
}
