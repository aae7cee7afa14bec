// The race's world: everything a tick changes and a replay must reproduce (its hash covers the
// cars, the status and the generator). Nothing here draws or sounds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "race/bonus.h"
#include "race/camera.h"
#include "race/object3d.h"
#include "race/opponent.h"
#include "race/pion.h"
#include "race/player.h"
#include "race/race_state.h"
#include "race/settings.h"
#include "race/weg.h"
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

// What a tick did that is heard, felt or shown: the simulation adds them as they happen, with
// what they need from that moment; the race plays them after the tick, in order.
struct RaceEvent {
    enum class Kind : uint8_t {
        announce,      // `name`: a spoken or signalled sample
        message,       // `name`: the HUD's text of the item picked up
        engine_start,  // the player's engine and idle run from now on
        engine,        // the engine follows `pitch` and `engine_load`
        gear_up,
        gear_down,
        pylon,      // a knock `distance` from the player
        collision,  // two cars at `distance`, the driven one at `speed`
        edge,       // a car at the road's edge at `distance`
        car,        // car `car`, `distance` away, is heard (or goes out of hearing)
        knock,      // the player's car took a knock at `speed`, felt on the pad
    };
    Kind kind = Kind::announce;
    std::string_view name = {};
    int32_t car = -1;
    float distance = 0;
    float speed = 0;
    int32_t pitch = 0;
    bool engine_load = false;
};

inline constexpr int32_t kDefaultPoliceCount = 8;
inline constexpr int32_t kDefaultCivilCount = 150;

struct RaceWorld {
    RaceRandom random;

    int32_t stage = 0;
    std::array<StageInfo, kStageCount> stages = kStageTable;  // time limits may be overridden
    int32_t police_count = kDefaultPoliceCount;
    int32_t civil_count = kDefaultCivilCount;
    bool horizon = false;  // sky dome
    bool detail = false;   // extra scenery

    // The objects and their models. Which objects the camera sees is part of the world: a car's
    // height is settled on the road only while it is in view.
    Pools pools;
    Road road;
    std::array<LoadedModel, 48> kind_model{};  // model of each kind once loaded
    uint32_t update_counter = 0;               // running counter of the object updates

    std::vector<Car> cars;
    size_t car_cursor = 0;

    // The camera follows the player as a rule of the race: what it sees is settled (above).
    RaceCamera camera;

    // The race itself (not used by the race view).
    int64_t start_second = 0;  // the clock's wall second at the set-up
    int64_t now = 0;           // the wall second of the current tick (its input)
    Tweaks tweaks;
    RaceSettings settings;
    RaceStatus status;
    std::array<FinishRecord, 6> finish{};
    PlayerState player;
    Traffic traffic;
    std::vector<Pion> pions;
    std::vector<BonusItem> bonus_items;
    bool pause_key_down = false;  // P at the previous tick

    std::vector<RaceEvent> events;  // of the tick under way
};

// The player's car's distance, as the race's sounds measure it: |dx| + |dy| + |dz|.
float distance_to_player(const RaceWorld& world, float x, float y, float z);

// The camera's mode, height and offset from a preset.
void set_camera(RaceWorld& world, const CameraPreset& p);
// What a state change asks of the camera and the player's car; its sounds become events.
void apply_state_effects(RaceWorld& world, const StateEffects& fx);

// The car table: police count + civil count + 56 free records.
void create_car_table(RaceWorld& world);
// A free car slot, marked in use; fatal "no more free opponent slots" when none is left.
int32_t take_car_slot(RaceWorld& world);
// A car's footprint and radius from the frame of its model.
void set_car_footprint(Car& car, const Pools& pools, int32_t frame);

// 100 x chunk + the car's distance along its chunk, truncated.
int32_t road_progress(const RaceWorld& world, int32_t car);
// Positions 1..6 of cars 0..5 (see rank_cars), or nothing with fewer than six cars or no road.
std::optional<std::array<int32_t, 6>> compute_standings(const RaceWorld& world,
                                                        bool strict = false);
// The place of the next car to cross the finish line: 1 + the cars that crossed it before.
int32_t next_finish_place(const RaceWorld& world);

}  // namespace z8
