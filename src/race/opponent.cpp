// The car table: models, footprints, collisions.
#include "race/opponent.h"

#include <algorithm>
#include <cmath>

#include "platform/fatal.h"
#include "race/trig_shim.h"

namespace z8 {

const std::array<CarModel, kCarModelCount> kCarModels = {{
    {"porche.d3d", "k_porche.pcx", 9.0f, 900},     {"interl.d3d", "k_il.pcx", 7.0f, 5000},
    {"camaro.d3d", "k_camaro.pcx", 9.0f, 1500},    {"golf.d3d", "k_golf.pcx", 8.5f, 1000},
    {"bmw.d3d", "k_bmw.pcx", 10.0f, 1300},         {"van.d3d", "k_vanmap.pcx", 9.0f, 1000},
    {"lotus.d3d", "k_lotus.pcx", 11.0f, 1500},     {"viper.d3d", "k_viper.pcx", 10.0f, 1500},
    {"panda.d3d", "k_panda.pcx", 6.0f, 800},       {"merceds.d3d", "k_merced.pcx", 8.0f, 900},
    {"merceds.d3d", "k_merce2.pcx", 8.5f, 900},    {"vracht.d3d", "k_vracht.pcx", 8.0f, 10000},
    {"police.d3d", "k_police.pcx", 18.0f, 900},    {"cx.d3d", "k_cx.pcx", 10.0f, 900},
    {"jaguar.d3d", "k_jaguar.pcx", 10.0f, 900},    {"volvo.d3d", "k_volvo.pcx", 10.0f, 900},
    {"werkweg2.d3d", "werkweg2.pcx", 0.0f, 10000}, {"porche.d3d", "r_porche.pcx", 9.0f, 900},
    {"camaro.d3d", "r_camaro.pcx", 9.0f, 1500},    {"bmw.d3d", "r_bmw.pcx", 10.0f, 1300},
    {"jaguar.d3d", "r_jaguar.pcx", 10.0f, 900},    {"lotus.d3d", "r_lotus.pcx", 11.0f, 1500},
    {"viper.d3d", "r_viper.pcx", 10.0f, 1500},
}};

std::string_view car_sound(int32_t model) {
    switch (model) {
        case 1:
            return "truck01.wav";
        case 5:
            return "truck02.wav";
        case 11:
            return "truck06.wav";
        case 12:
            return "sirene.wav";
        default:
            return "motor2.wav";
    }
}

void set_footprint(Car& car, const std::vector<Vec2>& points) {
    float min_x = 10000, min_z = 10000, max_x = 0, max_z = 0;
    for (const Vec2& p : points) {
        min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
        min_z = std::min(min_z, p.z), max_z = std::max(max_z, p.z);
    }
    car.footprint = {Vec2{min_x, min_z}, Vec2{max_x, min_z}, Vec2{max_x, max_z},
                     Vec2{min_x, max_z}};
    car.radius = std::sqrt(max_x * max_x + max_z * max_z);
}

void update_corners(Car& car) {
    // The body is drawn turned by the heading with its nose along local +z (the heading vector).
    const float c = race_cos(car.heading), s = race_sin(car.heading);
    for (size_t i = 0; i < 4; ++i) {
        const Vec2 f = car.footprint[i];
        car.corners[i] = {car.x + f.x * c - f.z * s, car.z + f.x * s + f.z * c};
    }
}

bool point_in_quad(const std::array<Vec2, 4>& q, Vec2 p) {
    bool any_pos = false, any_neg = false;
    for (size_t i = 0; i < 4; ++i) {
        const Vec2 a = q[i], b = q[(i + 1) % 4];
        const float cross = (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
        if (cross > 0) any_pos = true;
        if (cross < 0) any_neg = true;
    }
    return !(any_pos && any_neg);
}

int collide_cars(Car& a, Car& b, bool resolve) {
    const Vec2 v = a.velocity, w = b.velocity;
    const float ax = a.x + v.x, az = a.z + v.z;
    const float dx = ax - b.x, dz = az - b.z;
    const float reach = a.radius + b.radius;
    if (std::sqrt(dx * dx + dz * dz) > reach) return 0;

    std::array<Vec2, 4> moved = a.corners;
    for (Vec2& c : moved) c.x += v.x, c.z += v.z;
    bool touching = point_in_quad(b.corners, Vec2{ax, az}) || point_in_quad(moved, Vec2{b.x, b.z});
    for (size_t i = 0; i < 4 && !touching; ++i)
        touching = point_in_quad(b.corners, moved[i]) || point_in_quad(moved, b.corners[i]);
    if (!touching) return 1;
    if (!resolve) return 2;

    const float m = a.mass + b.mass;
    const Vec2 u{(a.mass * v.x + b.mass * w.x) / m, (a.mass * v.z + b.mass * w.z) / m};
    // A knock that would push a car harder than 10 a tick leaves its push as it was.
    auto knock = [&u](Vec2& bump, Vec2 own) {
        const Vec2 next{bump.x + 0.6f * (2 * u.x - own.x), bump.z + 0.6f * (2 * u.z - own.z)};
        if (std::fabs(next.x) <= 10 && std::fabs(next.z) <= 10) bump = next;
    };
    knock(a.bump, v);
    knock(b.bump, w);

    float f = 0;
    for (int k = 1; k <= 9; ++k) {
        const float t = 0.1f * static_cast<float>(k);
        const float ex = a.x + t * v.x - b.x, ez = a.z + t * v.z - b.z;
        if (std::sqrt(ex * ex + ez * ez) <= reach) break;
        f = t;
    }
    a.speed *= 0.7f;
    a.bump.x *= 0.8f, a.bump.z *= 0.8f;
    a.velocity = {f * v.x, f * v.z};
    return 2;
}

}  // namespace z8

namespace z8 {

void Traffic::leave_grid(int32_t car) {
    const Car& c = cars[static_cast<size_t>(car)];
    if (c.chunk < 0 || c.chunk >= chunk_count || c.lane < 0 || c.lane >= kGridCells) return;
    int32_t& g = cell(c.chunk, c.lane);
    if (g == car) g = -1;
}

void Traffic::enter_grid(int32_t car) {
    const Car& c = cars[static_cast<size_t>(car)];
    if (c.chunk < 0 || c.chunk >= chunk_count || c.lane < 0 || c.lane >= kGridCells) return;
    cell(c.chunk, c.lane) = car;
}

void init_traffic(Traffic& t, int32_t police, int32_t civil, int32_t chunk_count) {
    const size_t n = static_cast<size_t>(police + civil + 56);
    t.cars.assign(n, Car{});
    t.drivers.assign(n, Driver{});
    t.next_free = 0;
    t.racers = {};
    t.police.assign(static_cast<size_t>(police), PoliceState{});
    t.police_count = police;
    t.chunk_count = chunk_count;
    t.grid.assign(static_cast<size_t>(chunk_count) * kGridCells, -1);
    t.player_catches = 0;
}

int32_t take_car_slot(Traffic& t) {
    const auto n = static_cast<int32_t>(t.cars.size());
    if (t.next_free < n) return t.next_free++;
    for (int32_t i = 0; i < n; ++i)
        if (!t.cars[static_cast<size_t>(i)].in_use) return i;
    fatal("no more free opponent slots");
}

}  // namespace z8
