// Every car of a race (the player, the racers, the police and the traffic) in one table: models,
// placement, the lane occupancy grid, the per-tick motion near the player and the collisions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "race/partner_index.h"
#include "race/player.h"

namespace z8 {

struct RaceContext;
struct Car;

enum CarClass : int32_t { kClassPlayer = 1, kClassCivil = 2, kClassRacer = 3, kClassPolice = 4 };

struct CarModel {
    std::string_view file;
    std::string_view texture;  // body texture
    float top_speed;
    float mass;
};
inline constexpr int kCarModelCount = 23;
extern const std::array<CarModel, kCarModelCount> kCarModels;
inline constexpr int kPoliceModel = 12;
inline constexpr int kRoadWorksModel = 16;  // never driven
inline constexpr int kPlayerModel = 19;     // the body texture of the player's car
inline constexpr std::array<int32_t, 5> kRacerModels = {21, 18, 17, 22, 20};
inline constexpr std::array<int32_t, 14> kCivilModels = {0, 1, 2,  3,  5,  6,  7,
                                                         8, 9, 10, 11, 13, 14, 15};
// Engine sound of a car near the player, by model.
std::string_view car_sound_name(int32_t model);

struct Driver {
    int32_t car = -1;
    int32_t preferred_lane = 2;
    float cruise_speed = 0;
    int32_t type = 0;  // 2 civilian, 3 racer, 4 police; 0 and 1 do nothing
    int32_t class_index = -1;
    bool assigned = false, allocated = false;
};

struct RacerState {
    int32_t mode = 0;     // a coin flip at set-up; 4 once finished
    int32_t target = -1;  // the police car that stopped it
    int32_t counter = 0;
};

enum PoliceMode : int32_t { kPatrol = 0, kChase = 1, kPullOver = 2 };

struct PoliceState {
    int32_t state = kPatrol;
    int32_t target = 0;  // zeroed like the game's records; a pull-over sets -1
    int32_t counter = 0;
    int32_t chase_speed = 0;
    int32_t saved_lane = 0;
    bool siren = false;
};

inline constexpr int kGridCells = 12;  // lane slots a chunk; 5 and 11 stay free
inline constexpr int kFirstPolice = 6;
inline constexpr int kNearChunks = 9;      // driven and moved
inline constexpr int kPartnerChunks = 11;  // collision partners

// The drivers and what they keep between ticks, and the lane occupancy grid.
struct Traffic {
    std::vector<Driver> drivers;
    std::array<RacerState, 5> racers{};
    std::vector<PoliceState> police;
    std::vector<int32_t> grid;  // chunk x 12 cells of car numbers, -1 free
    // Per chunk: bit `lane` set while that cell holds a car. Kept with the grid by enter_grid and
    // leave_grid: a lane scan reads which cells of a chunk hold cars at once.
    std::vector<uint16_t> taken;
    int32_t chunk_count = 0;
    int32_t player_catches = 0;  // catches of the player this tick, turned into fines
    std::array<int32_t, kCarModelCount> model_texture{};  // body textures, -1 not loaded
    std::array<int32_t, kCarModelCount> model_anim{};     // loaded models, -1 not yet
    std::array<int32_t, kCarModelCount> model_frame{};
    std::vector<int32_t> near, partners;  // this tick's lists
    // Per car: driven this tick; to be driven the next tick though beyond the driven range.
    std::vector<uint8_t> driven, woken;
    std::vector<uint8_t> partner;  // scratch of the partner list
    std::vector<uint8_t> around;   // scratch: per chunk, near a woken car beyond the range
    PartnerIndex index;            // the partners by where they stand
    // Every partner tested against every driven car, as the index narrows them down to: the
    // tests' reference for the index.
    bool all_pairs = false;

    int32_t cell_at(int32_t chunk, int32_t lane) const {
        return grid[static_cast<size_t>(chunk) * kGridCells + static_cast<size_t>(lane)];
    }
    bool on_grid(int32_t chunk, int32_t lane) const {
        return chunk >= 0 && chunk < chunk_count && lane >= 0 && lane < kGridCells;
    }
};

// Whether car i is driven and moved this tick.
inline bool is_driven(const Traffic& t, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < t.driven.size() && t.driven[static_cast<size_t>(i)];
}
// A standing car beyond the driven range that a civilian queues behind, or that a car runs into,
// drives the next tick.
void wake_car(Traffic& t, int32_t i);

// Frees or enters a car's cell (nothing for chunks or lanes off the grid).
void leave_grid(RaceContext& ctx, int32_t car);
void enter_grid(RaceContext& ctx, int32_t car);

// Drivers for every car slot, the police records and an empty grid; no models yet.
void init_traffic(RaceContext& ctx);

// The model's top speed; police cars take the police speed of J8.INI.
float model_top_speed(const RaceContext& ctx, int32_t model);

// A car of a model and class: its body, footprint, speed, mass and driver.
int32_t add_car(RaceContext& ctx, int32_t model, int32_t car_class);
// Puts a car on the road at a chunk and lane, `offset` + 40 along the road from the centre.
void place_car(RaceContext& ctx, int32_t car, bool forward, int32_t chunk, int32_t lane,
               float offset);
// The police spread over the road and the civilian traffic; a message when the road has no
// room for them.
std::optional<std::string> place_traffic(RaceContext& ctx);

// One tick of every car near the player (the player's own input `live` first).
void update_cars(RaceContext& ctx, const DriveInput& live = {});

// The footprint turned by the car's heading and moved to its position.
void update_corners(Car& car);

// 0 apart, 1 near (circles overlap) but not touching, 2 touching; with `resolve` the two push
// each other apart by their masses and the mover stops short of the other.
int collide_cars(Car& mover, Car& other, bool resolve);

struct Point2 {
    float x, z;
};
// True when p lies inside the quadrilateral of the four corners (either winding).
bool point_in_quad(const std::array<Point2, 4>& q, Point2 p);

}  // namespace z8
