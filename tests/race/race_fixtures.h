// Small road, model and scenery files built in code, and a race context over an archive held in
// memory, for the tests of the 3D world.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "race/race.h"
#include "race/statobj.h"
#include "res/archive.h"
#include "res/bytes.h"

namespace z8::test {

class ByteWriter {
  public:
    ByteWriter& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    ByteWriter& u32(uint32_t v) {
        uint8_t b[4];
        put_u32(b, v);
        bytes.insert(bytes.end(), b, b + 4);
        return *this;
    }
    ByteWriter& i16(int16_t v) {
        uint8_t b[2];
        put_u16(b, static_cast<uint16_t>(v));
        bytes.insert(bytes.end(), b, b + 2);
        return *this;
    }
    ByteWriter& f32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return u32(v);
    }
    ByteWriter& u8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

struct SliceSpec {
    float x = 0, z = 0, y = 0;
    uint32_t n = 4;
    std::vector<uint32_t> codes;  // 2n codes; when empty, code k is k
};

// A road file; `count` overrides the slice count field when not -1.
inline std::vector<uint8_t> road_file(const std::vector<SliceSpec>& slices, int32_t count = -1) {
    ByteWriter w;
    w.i32(count == -1 ? static_cast<int32_t>(slices.size()) : count);
    for (const SliceSpec& s : slices) {
        w.f32(s.x).f32(s.z).f32(0).f32(s.y).u32(s.n);
        for (uint32_t k = 0; k < 2 * s.n; ++k) w.u32(s.codes.empty() ? k : s.codes[k]);
    }
    return w.bytes;
}

// A straight flat road of `chunks` chunks from (x0, z0), `step` units a chunk along (dx, dz).
inline std::vector<uint8_t> straight_road(int chunks, float x0, float z0, float dx, float dz,
                                          uint32_t n = 8) {
    std::vector<SliceSpec> s;
    for (int i = 0; i <= chunks; ++i) s.push_back({x0 + dx * i, z0 + dz * i, 0, n, {}});
    return road_file(s);
}

struct ModelVertex {
    float x, y, z, u, v;
};
// A .d3d file; triangles hold three vertex numbers (the fourth value and flags are made up).
inline std::vector<uint8_t> d3d_file(const std::vector<ModelVertex>& vs,
                                     const std::vector<std::array<int16_t, 3>>& ts) {
    ByteWriter w;
    w.i32(static_cast<int32_t>(vs.size())).i32(static_cast<int32_t>(ts.size()));
    for (const ModelVertex& v : vs) {
        w.f32(v.x).f32(v.y).f32(v.z).f32(0).f32(1).f32(0).f32(v.u).f32(v.v).u8(7);
    }
    for (const auto& t : ts) w.i16(t[0]).i16(t[1]).i16(t[2]).i16(-1).u8(3);
    return w.bytes;
}

// A box-like model from x0..x1 and z0..z1, height 10, one triangle.
inline std::vector<uint8_t> small_model(float x0, float x1, float z0, float z1) {
    return d3d_file({{x0, 0, z0, 0, 0}, {x1, 10, z0, 1, 0}, {x1, 0, z1, 1, 1}}, {{0, 1, 2}});
}

// A scenery file with the given count field and records (distance written as a float).
inline std::vector<uint8_t> omp_file(int32_t count, const std::vector<OmpRecord>& records) {
    ByteWriter w;
    w.i32(count);
    for (const OmpRecord& r : records) {
        w.i32(r.chunk).i32(r.facing).i32(r.placement).i32(r.kind);
        w.f32(static_cast<float>(r.distance) + 0.75f);  // truncated when read
    }
    return w.bytes;
}

// Archive built in memory from named files.
inline std::shared_ptr<RcsArchive> memory_archive(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    auto a = std::make_shared<RcsArchive>();
    for (const auto& [name, data] : files) {
        RcsEntry e;
        e.name = name;
        e.offset = a->data.size();
        e.size = data.size();
        a->data.insert(a->data.end(), data.begin(), data.end());
        a->entries.push_back(e);
    }
    return a;
}

// Runs `statement` in a child and expects the fatal report with `message`.
#define EXPECT_FATAL(statement, message) \
    EXPECT_EXIT(                         \
        {                                \
            unsetenv("DISPLAY");         \
            unsetenv("WAYLAND_DISPLAY"); \
            statement;                   \
        },                               \
        testing::ExitedWithCode(101), message)

}  // namespace z8::test
