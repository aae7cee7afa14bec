// Every car of a race (the player, the racers, the police and the traffic) in one table: models,
// placement, the lane occupancy grid, the per-tick motion near the player and the collisions.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace z8 {

struct RaceContext;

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
std::string_view car_sound(int32_t model);

struct Vec2 {
    float x = 0, z = 0;
};

struct Car {
    int32_t model = 0;
    float x = 0, y = 0, z = 0;
    float speed = 0;
    float acceleration = 0.2f;
    float hx = 0, hz = 0;  // heading vector (cos, sin of heading + 256)
    int32_t heading = 0;
    float mass = 1000;
    float distance_to_target = 0;
    float desired_speed = 0;
    float radius = 0;
    std::array<Vec2, 4> footprint{};  // local corners: (min x, min z), (max x, min z), ...
    std::array<Vec2, 4> corners{};    // in the world
    float tx = 0, ty = 0, tz = 0;     // target point
    int32_t chunk = 0, lane = 0, target_lane = 0;
    int32_t prev_waypoint = 0, next_waypoint = 0;
    bool forward = true;
    int32_t object = -1;
    int32_t driver = -1;
    int32_t car_class = kClassCivil;
    Vec2 bump, velocity;
    int32_t turn = 0;
    bool in_use = false;
};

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

// The cars and their drivers, with what the drivers keep between ticks.
struct Traffic {
    std::vector<Car> cars;
    int32_t next_free = 0;
    std::vector<Driver> drivers;
    std::array<RacerState, 5> racers{};
    std::vector<PoliceState> police;
    int32_t police_count = 0;
    std::vector<int32_t> grid;  // chunk x 12 cells of car numbers, -1 free
    int32_t chunk_count = 0;
    int32_t player_catches = 0;  // catches of the player this tick, turned into fines

    int32_t& cell(int32_t chunk, int32_t lane) {
        return grid[static_cast<size_t>(chunk) * kGridCells + static_cast<size_t>(lane)];
    }
    int32_t cell_at(int32_t chunk, int32_t lane) const {
        return grid[static_cast<size_t>(chunk) * kGridCells + static_cast<size_t>(lane)];
    }
    // Frees or enters a car's cell (nothing for chunks or lanes off the grid).
    void leave_grid(int32_t car);
    void enter_grid(int32_t car);
};

// An empty table for `police` + `civil` cars (plus the player, the racers and borrowed slots)
// and a grid of `chunk_count` chunks.
void init_traffic(Traffic& t, int32_t police, int32_t civil, int32_t chunk_count);

// A free car slot ("no more free opponent slots" when none).
int32_t take_car_slot(Traffic& t);

// Footprint and radius from a model's vertices (x, z pairs); the maxima start at 0 and the
// minima at 10000, as the game did.
void set_footprint(Car& car, const std::vector<Vec2>& points);

// The footprint turned by the car's heading and moved to its position.
void update_corners(Car& car);

// 0 apart, 1 near (circles overlap) but not touching, 2 touching; with `resolve` the two push
// each other apart by their masses and the mover stops short of the other.
int collide_cars(Car& mover, Car& other, bool resolve);

// True when p lies inside the quadrilateral of the four corners (either winding).
bool point_in_quad(const std::array<Vec2, 4>& q, Vec2 p);

}  // namespace z8
