// Fuzzes a race over a fuzzed road with fuzzed car models: the input is a 4-byte length, that
// many bytes of road file (stage 1's etappe1.trk, on a disc with a dozen civilians) and a .d3d
// model that every car model and the player's car use. The race is set up headless on the demo disc
// and the autopilot drives it for a few hundred ticks with the opponents, police and traffic, the
// camera switched through its views. Input the game stops on by design (a side under 4 codes, a
// model its reader refuses or whose triangles point outside it, more geometry than the pools hold)
// is left out.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "demo/race_data.h"
#include "race/object3d.h"
#include "race/opponent.h"
#include "race/weg.h"
#include "race_fixture.h"

namespace {

constexpr int kTicks = 400;
// Well inside the vertex and triangle pools with the demo's scenery: every car model is loaded
// on its own, so a model counts once per model of the table and once for the player.
constexpr uint64_t kRoadVertices = 100000;
constexpr size_t kModelVertices = 1500, kModelTriangles = 1500;

// The demo disc's race archive with room for the fuzzed model at its end, which the car models'
// names are pointed at.
z8::RcsArchive& archive() {
    static z8::RcsArchive a = *z8::open_rcs_archive(z8::fuzz::demo_folder(), "RCS");
    return a;
}

// The demo's J8.INI with a dozen civilians instead of a hundred: those fit on the short roads
// a fuzzer's input holds, and the race needs every car placed to start.
void write_j8_ini() {
    std::string ini = z8::demo::j8_ini_text();
    const size_t at = ini.find("CIVIL0=100");
    if (at == std::string::npos) std::abort();
    ini.replace(at, 10, "CIVIL0=12");
    z8::fuzz::write_data_file("J8.INI", reinterpret_cast<const uint8_t*>(ini.data()), ini.size());
}

bool is_car_model(const std::string& name) {
    if (z8::names_equal(name, "bmw.d3d")) return true;
    for (const z8::CarModel& m : z8::kCarModels)
        if (z8::names_equal(name, m.file)) return true;
    return false;
}

bool road_fits(z8::Bytes road) {
    const z8::RoadRead read = z8::read_road_slices(road);
    uint64_t needed = 0;
    for (size_t i = 0; i < read.slices.size(); ++i) {
        if (i + 1 < read.slices.size() && read.slices[i].n < 4) return false;
        needed += 11 + 2 * static_cast<uint64_t>(read.slices[i].n);
    }
    return needed <= kRoadVertices;
}

bool model_fits(z8::Bytes model) {
    const z8::D3dRead read = z8::read_d3d(model, "fuzz.d3d");
    if (!read.model) return false;
    const z8::D3dModel& m = *read.model;
    if (m.vertices.size() > kModelVertices || m.triangles.size() > kModelTriangles) return false;
    for (const z8::PoolTriangle& t : m.triangles)
        for (int k = 0; k < 3; ++k)
            if (t.v[k] < 0 || static_cast<size_t>(t.v[k]) >= m.vertices.size()) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t road_size = 0;
    std::memcpy(&road_size, data, 4);
    road_size = static_cast<uint32_t>(std::min<size_t>(road_size, size - 4));
    const z8::Bytes road(data + 4, road_size);
    const z8::Bytes model(data + 4 + road_size, size - 4 - road_size);
    if (!road_fits(road) || !model_fits(model)) return 0;

    static const size_t base = (write_j8_ini(), archive().data.size());
    z8::RcsArchive& a = archive();
    a.data.resize(base);
    a.data.insert(a.data.end(), model.begin(), model.end());
    for (z8::RcsEntry& e : a.entries) {
        if (!is_car_model(e.name)) continue;
        e.offset = base;
        e.size = model.size();
    }
    z8::fuzz::write_data_file(z8::kStageTable[0].road_file, road.data(), road.size());

    std::cerr.setstate(std::ios::failbit);  // "error reading weg data", "weg chunk is -1"
    z8::RaceInfo info = z8::race_info_defaults();
    info.stage = 0;
    // A view of the archive that lives no longer than the race.
    const auto ctx = z8::fuzz::headless_race(
        info, 11, "fast", std::shared_ptr<const z8::RcsArchive>(&a, [](auto*) {}));
    if (!ctx) return 0;
    for (int k = 0; k < kTicks && ctx->status.state != z8::RaceState::Ended; ++k) {
        z8::RaceKeys keys;
        keys.f1 = k == 100;
        keys.f2 = k == 200;
        keys.high_view = k == 300;
        z8::fuzz::tick(*ctx, keys);
    }
    (void)z8::race_hash(*ctx);
    return 0;
}
