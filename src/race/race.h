// The race context: the one object of a running race (or race view) that every race operation
// takes first; the stage table, the race's random generator, the car table's records.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "race/bonus.h"
#include "race/camera.h"
#include "race/hud.h"
#include "race/mapexec.h"
#include "race/mod.h"
#include "race/object3d.h"
#include "race/opponent.h"
#include "race/pion.h"
#include "race/player.h"
#include "race/race_state.h"
#include "race/render.h"
#include "race/replay.h"
#include "race/settings.h"
#include "race/sndfx.h"
#include "race/weg.h"
#include "res/archive.h"
#include "xvga/race_info.h"  // kStageCount

namespace z8 {

struct StageInfo {
    const char* road_file;
    const char* music;
    int32_t forward;     // 1: the race runs in increasing chunk order
    int32_t time_limit;  // seconds
};

inline constexpr std::array<StageInfo, kStageCount> kStageTable = {{
    {"etappe1.trk", "speed.wav", 1, 600},
    {"etappe2.trk", "energy.wav", 1, 900},
    {"etappe3.trk", "jammin.wav", 1, 1200},
    {"etappe3.trk", "moody.wav", 0, 1200},
    {"etappe2.trk", "disco.wav", 0, 900},
    {"etappe1.trk", "rock.wav", 0, 600},
}};

// One 32-bit linear congruential generator per race; every random choice draws from it in a
// fixed order, so a race with the same seed and input replays exactly.
class RaceRandom {
  public:
    explicit RaceRandom(uint32_t seed = 1) : state_(seed) {}
    void seed(uint32_t s) { state_ = s; }
    uint32_t state() const { return state_; }
    // 0..0x7fff.
    int32_t next() {
        step();
        return static_cast<int32_t>((state_ >> 16) & 0x7fff);
    }
    // Bit 16 of the new state.
    bool coin() {
        step();
        return ((state_ >> 16) & 1) != 0;
    }

  private:
    void step() { state_ = state_ * 1103515245u + 12345u; }
    uint32_t state_;
};

// One record of the car table. Scenery borrows a slot for a moment to measure its footprint.
struct Car {
    int32_t model = 0;
    float x = 0, y = 0, z = 0;
    float speed = 0;
    float acceleration = 0.2f;
    Vec3 heading_vector;
    int32_t heading = 0;
    float mass = 0;
    float distance_to_target = 0;
    float desired_speed = 0;
    float radius = 0;
    Footprint footprint;
    float world_corner_x[4] = {0, 0, 0, 0};
    float world_corner_z[4] = {0, 0, 0, 0};
    Vec3 target;
    int32_t chunk = -1, lane = 0, target_lane = 0;
    int32_t grid_cell = -1;  // the lane grid cell it was entered in, -1 none
    int32_t previous_waypoint = 0, next_waypoint = 0;
    int32_t forward = 1;
    int32_t object = -1;
    int32_t driver = -1;
    int32_t car_class = 0;  // 1 player, 2 civilian, 3 racer, 4 police
    float bump_x = 0, bump_z = 0;
    float velocity_x = 0, velocity_z = 0;
    int32_t turn = 0;
    bool in_use = false;
};

inline constexpr int32_t kDefaultPoliceCount = 8;
inline constexpr int32_t kDefaultCivilCount = 150;

struct RaceContext {
    // Seeds the generator with the game clock's wall-clock second.
    RaceContext(std::filesystem::path data_dir, std::shared_ptr<const RcsArchive> archive);
    RaceContext(const RaceContext&) = delete;
    RaceContext& operator=(const RaceContext&) = delete;

    std::filesystem::path data_dir;
    std::shared_ptr<const RcsArchive> archive;  // RCS
    RaceRandom random;

    int32_t stage = 0;
    std::array<StageInfo, kStageCount> stages = kStageTable;  // time limits may be overridden
    int32_t police_count = kDefaultPoliceCount;
    int32_t civil_count = kDefaultCivilCount;
    bool horizon = false;  // sky dome
    bool detail = false;   // extra scenery

    Pools pools;
    Road road;
    Renderer renderer;
    std::vector<Mesh> object_meshes;           // Object3d::render indexes this
    std::array<int32_t, 48> kind_texture{};    // texture number of each scenery kind, -1 none
    std::array<LoadedModel, 48> kind_model{};  // model of each kind once loaded
    uint32_t update_counter = 0;               // running counter of the object updates

    std::vector<Car> cars;
    size_t car_cursor = 0;

    // Where the camera is: set by the race's camera or the race view each tick.
    float camera_x = 0, camera_y = 0, camera_z = 0;
    int32_t camera_chunk = 0;
    // The view angles the camera left for the player's body (anim kind 7).
    int32_t view_yaw = 0, view_pitch = 0, view_roll = 0;

    // Visibility results.
    VisibilityBox box;
    Wedge wedge;
    int32_t draw_first = 0, draw_end = 0;  // chunks drawn: first .. end - 1

    // The race itself (not used by the race view).
    int64_t start_second = 0;  // the clock's wall second at the set-up
    int64_t now = 0;           // the wall second of the current tick (its input)
    Tweaks tweaks;
    RaceSettings settings;
    RaceStatus status;
    std::array<FinishRecord, 6> finish{};
    PlayerState player;
    RaceCamera camera;
    Traffic traffic;
    std::vector<Pion> pions;
    std::vector<BonusItem> bonus_items;
    HudState hud;
    bool hud_f5_held = false;
    bool pause_key_down = false;  // P at the previous tick
    RaceSound sound;
    std::shared_ptr<const SpriteArchive> sprites;  // GAMESPR
    FramePacer pacer;
    InputTape tape;  // records or replays the race's input
};

// The object pools (their fatal names "objects", "anims", "frames", "vertices", "triangles").
void create_pools(RaceContext& ctx, int32_t objects, int32_t anims, int32_t frames,
                  int32_t vertices = kVertexPoolSize, int32_t triangles = kTrianglePoolSize);
// The car table: police count + civil count + 56 free records.
void create_car_table(RaceContext& ctx);
// A free car slot, marked in use; fatal "no more free opponent slots" when none is left.
int32_t take_car_slot(RaceContext& ctx);
// A car's footprint and radius from the frame of its model.
void set_car_footprint(Car& car, const Pools& pools, int32_t frame);

// 100 x chunk + the car's distance along its chunk, truncated.
int32_t road_progress(const RaceContext& ctx, int32_t car);
// Positions 1..6 of cars 0..5 (see rank_cars), or nothing with fewer than six cars or no road.
std::optional<std::array<int32_t, 6>> compute_standings(const RaceContext& ctx,
                                                        bool strict = false);
// The place of the next car to cross the finish line: 1 + the cars that crossed it before.
int32_t next_finish_place(const RaceContext& ctx);

}  // namespace z8
