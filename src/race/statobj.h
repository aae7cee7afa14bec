// Scenery: the 48 kinds, adding objects and placing them along the road, the stage's .OMP file,
// and the per-tick animation and drawing of every object.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "res/bytes.h"

namespace z8 {

struct RaceContext;
struct Car;

struct SceneryKind {
    const char* model;
    const char* texture;
};

inline constexpr std::array<SceneryKind, 48> kSceneryKinds = {{
    {"sky.d3d", "sky.pcx"},           {"bovw.d3d", "50.pcx"},
    {"arena.d3d", "arena.pcx"},       {"viaduct.d3d", "viaduct.pcx"},
    {"molent.d3d", "molen.pcx"},      {"shell.d3d", "shell.pcx"},
    {"roadsgn.d3d", "roadsgn.pcx"},   {"uit.d3d", "uit.pcx"},
    {"zaltboml.d3d", "zaltboml.pcx"}, {"lekbrug.d3d", "lekbrug.pcx"},
    {"gebouwg.d3d", "gebouw.pcx"},    {"gebouw2g.d3d", "tile.pcx"},
    {"gebouw3g.d3d", "tile2.pcx"},    {"trees.d3d", "trees.pcx"},
    {"wegresg2.d3d", "wegresg2.pcx"}, {"elek4.d3d", "elek4.pcx"},
    {"huisje.d3d", "huisje.pcx"},     {"rijtjes.d3d", "rijtjes.pcx"},
    {"werkweg.d3d", "werkweg.pcx"},   {"werkweg2.d3d", "werkweg2.pcx"},
    {"flits.d3d", "flits.pcx"},       {"praatp.d3d", "praatp.pcx"},
    {"start.d3d", "start.pcx"},       {"finish.d3d", "finish.pcx"},
    {"geld.d3d", "geld.pcx"},         {"benzine.d3d", "benzine.pcx"},
    {"tijd.d3d", "tijd.pcx"},         {"lantaarn.d3d", "lantaarn.pcx"},
    {"eindh.d3d", "eindh.pcx"},       {"amsterd.d3d", "amsterd.pcx"},
    {"denbosch.d3d", "denbosch.pcx"}, {"maastr.d3d", "maastr.pcx"},
    {"utrecht.d3d", "utrecht.pcx"},   {"s_maastr.d3d", "s_maastr.pcx"},
    {"s_utr.d3d", "s_utr.pcx"},       {"s_denb.d3d", "s_denb.pcx"},
    {"s_adam.d3d", "s_adam.pcx"},     {"s_eindho.d3d", "s_eindho.pcx"},
    {"number1.d3d", "number1.pcx"},   {"number2.d3d", "number2.pcx"},
    {"number3.d3d", "number3.pcx"},   {"number4.d3d", "number4.pcx"},
    {"number5.d3d", "number5.pcx"},   {"number6.d3d", "number6.pcx"},
    {"hek.d3d", "hek.pcx"},           {"koe.d3d", "koe.pcx"},
    {"100.d3d", "100.pcx"},           {"babe.d3d", "babe.pcx"},
}};

inline constexpr int32_t kSceneryKindCount = 48;
inline constexpr int32_t kKindSky = 0;
inline constexpr int32_t kKindStart = 22;
inline constexpr int32_t kKindFinish = 23;
inline constexpr int32_t kKindMoney = 24;
inline constexpr int32_t kKindFuel = 25;
inline constexpr int32_t kKindTime = 26;
inline constexpr int32_t kKindNumber1 = 38;  // 38..43: the position numbers 1..6

// Loads the 48 kinds' textures in table order into the renderer and notes their numbers.
void load_scenery_textures(RaceContext& ctx);

// A new object of a scenery kind, its model loaded on first use and shared afterwards.
int32_t add_object(RaceContext& ctx, int32_t kind);

// A fixed object of `kind` beside (or on) chunk `chunk`, positioned by `placement` and turned by
// `facing`; `distance` is the sideways distance c.
int32_t place_scenery(RaceContext& ctx, int32_t kind, int32_t chunk, int32_t placement,
                      int32_t facing, int32_t distance);

struct OmpRecord {
    int32_t chunk = 0, facing = 0, placement = 0, kind = 0, distance = 0;
};
// The records of a stage scenery file that lie inside it (the count limits them too). Nothing
// when the file is shorter than its 4-byte count.
std::optional<std::vector<OmpRecord>> read_omp(Bytes file);
// A record is placed only when its numbers make sense for a road of chunk_count chunks.
bool omp_record_usable(const OmpRecord& r, int32_t chunk_count);
// "ETAPPE1.OMP" for stages 0 and 5, "ETAPPE2.OMP" for 1 and 4, "ETAPPE3.OMP" for 2 and 3.
const char* stage_scenery_file(int32_t stage);
// Reads the stage's scenery file from the data folder and places its records; a missing or
// short file is fatal "could not open {name}".
void load_stage_scenery(RaceContext& ctx, int32_t stage);

// The start and finish gantries and the six position numbers of a race.
void place_race_scenery(RaceContext& ctx, bool forward);
// The sky dome (kind 0, anim kind 2) with its mesh; returns the object.
int32_t add_sky(RaceContext& ctx);

// Builds (or rebuilds) the mesh of the frame an object shows.
void build_object_mesh(RaceContext& ctx, int32_t object);

// Each car whose body is in view settles on the road's height under it (the others keep
// theirs): a step of the simulation, before the animations of the tick.
struct RaceWorld;
void settle_cars_on_road(RaceWorld& world);
// The animations of one tick, before the scene is drawn from them; no GL. They place the
// objects from the world and never change the cars.
void update_objects(RaceContext& ctx);

}  // namespace z8
