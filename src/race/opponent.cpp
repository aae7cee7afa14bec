// The car table: models, placement, the lane grid, the motion of the cars near the player,
// carriageway limits, wrap-around at the road's ends, collisions, racers and police catches.
#include "race/opponent.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/fatal.h"
#include "race/driver.h"
#include "race/object3d.h"
#include "race/player.h"
#include "race/race.h"
#include "race/race_state.h"
#include "race/saturate.h"
#include "race/sndfx.h"
#include "race/statobj.h"
#include "race/weg.h"
#include "race/world.h"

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

namespace {

constexpr float kCentreLimit = 5.0f, kEdgeLimit = 120.0f;
constexpr float kScrape = 0.845f;
constexpr float kRacerSpread = 0.3f;  // between the low speeds of racers next in number
// Civilian placement draws until it finds a free cell; a road with too few free cells must not
// hang the game.
constexpr int kPlacementTries = 100000;

Car& car_at(RaceContext& ctx, int32_t i) {
    return ctx.cars[static_cast<size_t>(i)];
}

uint32_t draw_state(RaceRandom& r) {
    r.next();
    return r.state();
}

// Position on the road: the lane's offset along l, then d along the road.
void put_on_road(RaceContext& ctx, Car& car, int32_t chunk, int32_t lane, float d) {
    const Vec3 at = ctx.road.lane_point(chunk, lane, d);
    car.x = at.x;
    car.y = at.y;
    car.z = at.z;
    car.chunk = chunk;
}

void wrap_to(RaceContext& ctx, Car& car, int32_t chunk, int32_t next, int32_t heading) {
    put_on_road(ctx, car, chunk, car.lane >= 0 ? car.lane : car.target_lane, -40.0f);
    car.next_waypoint = next;
    car.heading = heading;
    car.bump_x = car.bump_z = 0;
    car.velocity_x = car.velocity_z = 0;
    car.turn = 0;
}

void waypoints(RaceContext& ctx, int32_t i) {
    Car& car = car_at(ctx, i);
    const int32_t c = ctx.road.chunk_count;
    car.previous_waypoint = car.next_waypoint;
    if (car.forward) {
        car.next_waypoint = car.chunk + 2;
        if (car.next_waypoint > c - 1) wrap_to(ctx, car, 3, 5, angle_sum(ctx.road.angle(3), -256));
    } else {
        car.next_waypoint = car.chunk - 2;
        if (car.next_waypoint < 0)
            wrap_to(ctx, car, c - 4, c - 6, angle_sum(ctx.road.angle(c - 4), 256));
    }
    if (car.next_waypoint < 0) {
        if (car.previous_waypoint < 0) fatal("illegal waypoints for opponent " + std::to_string(i));
        car.next_waypoint = car.previous_waypoint;
    }
}

// Rubber band and finish of racer i.
void racer_progress(RaceContext& ctx, int32_t i) {
    Car& car = car_at(ctx, i);
    const auto standings = compute_standings(ctx);
    const int32_t mine = standings ? (*standings)[static_cast<size_t>(i)] : i + 1;
    const int32_t player = standings ? (*standings)[0] : 1;
    Driver& d = ctx.traffic.drivers[static_cast<size_t>(car.driver)];
    const int32_t lead =
        car.forward ? car.chunk - ctx.cars[0].chunk : ctx.cars[0].chunk - car.chunk;
    // Each racer waits for the player at a speed of its own, a little above or below the low
    // speed: at one and the same speed the five ran side by side in every lane for the rest of
    // the race, a wall the player could not pass.
    const float own = kRacerSpread * static_cast<float>(3 - i);
    if (mine > player) {
        d.cruise_speed = ctx.tweaks.racer_high_speed;
    } else if (lead > ctx.tweaks.racer_range) {
        d.cruise_speed = std::max(ctx.tweaks.racer_low_speed + own, 0.0f);
    }
    const int32_t line = car.forward ? ctx.road.chunk_count - 15 : 15;
    const int32_t past = car.forward ? car.chunk - line : line - car.chunk;
    if (past < 0) return;
    RacerState& rs = ctx.traffic.racers[static_cast<size_t>(i - 1)];
    // Ten chunks past the line it stands; pushed further it must not reverse.
    rs.counter = std::max(10 - past, 0);
    FinishRecord& f = ctx.finish[static_cast<size_t>(i)];
    if (f.finish_seconds == 0) {
        f.finish_position = next_finish_place(ctx);
        f.finish_seconds = std::max(static_cast<int32_t>(ctx.now - f.start_stamp), 1);
    }
    rs.mode = 4;
}

void motion(RaceContext& ctx, int32_t i) {
    Car& car = car_at(ctx, i);
    leave_grid(ctx, i);
    ctx.events.push_back({.kind = RaceEvent::Kind::car,
                          .car = i,
                          .distance = distance_to_player(ctx, car.x, car.y, car.z)});
    // The lane point one to two chunks ahead in the car's direction, the same reach both ways.
    // The chunk's own centre point lies behind a car going up the road: steered at, it turned
    // the car round (the racers of a forward stage drove back to the road's start), and a point
    // as near as the chunk's end is passed before the chunk is looked up again.
    const int32_t n = ctx.road.chunk_count;
    const int32_t ahead = car.forward ? std::min(car.chunk + 2, n) : std::max(car.chunk - 1, 0);
    car.target = ctx.road.lane_point(ahead, car.target_lane, 0, std::min(ahead, n - 1));
    const float dx = car.target.x - car.x, dy = car.target.y - car.y, dz = car.target.z - car.z;
    float nx = dx, nz = dz;
    if (const float len = std::sqrt(dx * dx + dy * dy + dz * dz); len > 0) nx /= len, nz /= len;
    const float c = car.heading_vector.z * nx - car.heading_vector.x * nz;
    car.turn = -sat_i32(48 * c);
    if (car.speed < car.desired_speed) {
        car.speed = std::min(car.speed + car.acceleration, car.desired_speed);
    } else {
        car.speed = car.desired_speed;
    }
    car.distance_to_target = std::fabs(dx) + std::fabs(dy) + std::fabs(dz);
    car.bump_x *= 0.75f, car.bump_z *= 0.75f;
    car.chunk = find_chunk(ctx.road, car.chunk, car.x, car.z);
    waypoints(ctx, i);
    car.lane = lane_of(ctx, car);
    enter_grid(ctx, i);
    if (car.car_class == kClassRacer && i >= 1 && i <= 5) racer_progress(ctx, i);
}

bool circles_near(const Car& a, const Car& b) {
    const float dx = a.x + a.velocity_x - b.x, dz = a.z + a.velocity_z - b.z;
    return std::sqrt(dx * dx + dz * dz) <= a.radius + b.radius;
}

void scale_velocity(Car& car, float cut, float uncut) {
    // The game scales the whole velocity by cut / uncut. A car already past a limit while
    // barely moving sideways would be thrown by a huge factor (to infinity at 0); the factor is
    // kept within -1..1, so it is held or sent back at most at its own speed.
    const float k = uncut != 0.0f ? std::clamp(cut / uncut, -1.0f, 1.0f) : 0.0f;
    car.velocity_x *= k, car.velocity_z *= k;
    car.speed *= kScrape;
}

// The partners that may touch car i where its step takes it, in number order.
const std::vector<int32_t>& partners_near(RaceContext& ctx, int32_t i) {
    Traffic& t = ctx.traffic;
    if (t.all_pairs) return t.partners;
    const Car& c = car_at(ctx, i);
    return t.index.near(c.x + c.velocity_x, c.z + c.velocity_z, c.radius, t.partners);
}

void turn_and_limit(RaceContext& ctx, int32_t i) {
    Car& car = car_at(ctx, i);
    car.heading = angle_sum(car.heading, car.turn);
    update_corners(car);
    if (car.turn != 0 && (i == 0 || std::abs(car.chunk - ctx.cars[0].chunk) <= 1)) {
        car.velocity_x = car.velocity_z = 0;
        if (car.speed < 4.0f) {
            const int32_t quarter = car.turn / 4;
            for (int k = 0; k < 4; ++k) {
                bool near = false;
                for (int32_t j : partners_near(ctx, i)) {
                    const Car& o = ctx.cars[static_cast<size_t>(j)];
                    if (j != i && std::abs(o.chunk - car.chunk) <= 1 && circles_near(car, o)) {
                        near = true;
                        break;
                    }
                }
                if (!near) break;
                car.heading = angle_sum(car.heading, -quarter);
            }
        }
    }
    car.turn = 0;
    car.heading_vector = {cos_at(car.heading + 256), 0, sin_at(car.heading + 256)};
    car.velocity_x = car.bump_x + car.speed * car.heading_vector.x;
    car.velocity_z = car.bump_z + car.speed * car.heading_vector.z;
    if (car.chunk < 0 || car.chunk >= ctx.road.chunk_count) return;

    const Vec3& p = ctx.road.centre(car.chunk);
    const int32_t a = ctx.road.angle(car.chunk);
    const float ca = cos_at(a), sa = sin_at(a);
    const float uncut = (ca * car.velocity_z - sa * car.velocity_x) * (car.forward ? -1.0f : 1.0f);
    float s = uncut;
    for (int k = 0; k < 4; ++k) {
        const float d =
            std::fabs((car.world_corner_z[k] - p.z) * ca - (car.world_corner_x[k] - p.x) * sa);
        if (d + s > kEdgeLimit) s = kEdgeLimit - d;
        if (d + s < kCentreLimit) s = kCentreLimit - d;
    }
    const float d_player = distance_to_player(ctx, car.x, car.y, car.z);
    if (s != uncut) {
        // The player's car pressed against the barrier at a crawl slides along it: scaled
        // down as a whole, a car driven nose first into the barrier stood there with the engine
        // running and crept round by a few degrees a second however the player tapped the
        // steering. At speed the barrier still brakes it as it always did.
        const bool slides = i == 0 && std::fabs(car.speed) < kBarrierTurnSpeed;
        if (!slides && uncut != 0.0f && s / uncut > 0.0f) {
            scale_velocity(car, s, uncut);
        } else {
            // Scaling would stop the car dead while something (a knock, a car beside it) holds
            // it against the line, and two cars can then pin each other for the rest of the
            // race: only the sideways part is held, the car still moves along the road.
            const float sign = car.forward ? -1.0f : 1.0f;
            car.velocity_x += (s - uncut) * sign * -sa;
            car.velocity_z += (s - uncut) * sign * ca;
            car.speed *= kScrape;
        }
        if (car.speed > 4.0f)
            ctx.events.push_back({.kind = RaceEvent::Kind::edge, .distance = d_player});
        if (i == 0) ctx.player.held_by_barrier = true;
    }
    const int32_t c = ctx.road.chunk_count;
    if (i == 0 && (car.chunk <= 5 || car.chunk >= c - 6)) {
        const float along_uncut = ca * car.velocity_x + sa * car.velocity_z;
        float along = along_uncut;
        for (int k = 0; k < 4; ++k) {
            const float d = (car.world_corner_x[k] - p.x) * ca + (car.world_corner_z[k] - p.z) * sa;
            if (ctx.settings.forward) {
                if (d + along < 1.0f) along = 1.0f - d;
            } else if (d + along > 59.0f) {
                along = 59.0f - d;
            }
        }
        if (along != along_uncut) {
            scale_velocity(car, along, along_uncut);
            if (car.speed > 4.0f)
                ctx.events.push_back({.kind = RaceEvent::Kind::edge, .distance = d_player});
        }
    }
}

void build_lists(RaceContext& ctx) {
    Traffic& t = ctx.traffic;
    t.near.clear();
    t.partners.clear();
    const size_t n = ctx.cars.size();
    t.driven.assign(n, 0);
    t.woken.resize(n, 0);
    std::vector<uint8_t>& partner = t.partner;
    partner.assign(n, 0);
    const int32_t pc = ctx.cars[0].chunk;
    // A woken car meets the cars standing around it, beyond the partner range too. The woken
    // cars of a queue stand close together: each chunk around one is read once.
    std::vector<uint8_t>& around = t.around;
    around.assign(static_cast<size_t>(std::max(t.chunk_count, 0)), 0);
    for (int32_t i = 0; i < static_cast<int32_t>(n); ++i) {
        const size_t k = static_cast<size_t>(i);
        const Car& c = ctx.cars[k];
        if (!c.in_use) continue;
        const int32_t d = std::abs(c.chunk - pc);
        if (i < 6 || d <= kNearChunks || t.woken[k]) t.driven[k] = 1;
        if (i < 6 || d <= kPartnerChunks) partner[k] = 1;
        if (i < 6 || d <= kNearChunks || !t.woken[k]) continue;
        for (int32_t ch = c.chunk - 2; ch <= c.chunk + 2; ++ch)
            if (ch >= 0 && ch < t.chunk_count) around[static_cast<size_t>(ch)] = 1;
    }
    for (int32_t ch = 0; ch < t.chunk_count; ++ch) {
        if (!around[static_cast<size_t>(ch)]) continue;
        for (int32_t lane = 0; lane < kGridCells; ++lane) {
            const int32_t o = t.cell_at(ch, lane);
            if (o >= 0 && ctx.cars[static_cast<size_t>(o)].in_use)
                partner[static_cast<size_t>(o)] = 1;
        }
    }
    for (int32_t i = 0; i < static_cast<int32_t>(n); ++i) {
        const size_t k = static_cast<size_t>(i);
        if (t.driven[k]) t.near.push_back(i);
        if (t.driven[k] || partner[k]) t.partners.push_back(i);
    }
    std::fill(t.woken.begin(), t.woken.end(), 0);
}

}  // namespace

std::string_view car_sound_name(int32_t model) {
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

void wake_car(Traffic& t, int32_t i) {
    if (i >= 0 && static_cast<size_t>(i) < t.woken.size()) t.woken[static_cast<size_t>(i)] = 1;
}

void leave_grid(RaceContext& ctx, int32_t i) {
    Traffic& t = ctx.traffic;
    Car& c = ctx.cars[static_cast<size_t>(i)];
    // The cell it was entered in: the player's chunk moves on after its entry (the road is
    // followed last in the tick), and clearing the cell of the new chunk left the player's
    // number behind in the old one, where the police and the traffic then saw it.
    if (c.grid_cell >= 0 && static_cast<size_t>(c.grid_cell) < t.grid.size() &&
        t.grid[static_cast<size_t>(c.grid_cell)] == i) {
        t.grid[static_cast<size_t>(c.grid_cell)] = -1;
        t.taken[static_cast<size_t>(c.grid_cell / kGridCells)] &=
            static_cast<uint16_t>(~(1u << (c.grid_cell % kGridCells)));
    }
    c.grid_cell = -1;
}

void enter_grid(RaceContext& ctx, int32_t i) {
    Traffic& t = ctx.traffic;
    Car& c = ctx.cars[static_cast<size_t>(i)];
    if (!t.on_grid(c.chunk, c.lane)) return;
    c.grid_cell = c.chunk * kGridCells + c.lane;
    t.grid[static_cast<size_t>(c.grid_cell)] = i;
    t.taken[static_cast<size_t>(c.chunk)] |= static_cast<uint16_t>(1u << c.lane);
}

void init_traffic(RaceContext& ctx) {
    Traffic& t = ctx.traffic;
    t.drivers.assign(ctx.cars.size(), Driver{});
    t.police.assign(static_cast<size_t>(std::max(ctx.police_count, 0)), PoliceState{});
    t.chunk_count = ctx.road.chunk_count;
    t.grid.assign(static_cast<size_t>(std::max(t.chunk_count, 0)) * kGridCells, -1);
    t.taken.assign(static_cast<size_t>(std::max(t.chunk_count, 0)), 0);
    t.player_catches = 0;
    for (RacerState& r : t.racers) r = RacerState{ctx.random.coin() ? 1 : 0, -1, 0};
    t.model_anim.fill(-1);
    t.model_frame.fill(-1);
}

int32_t add_car(RaceContext& ctx, int32_t model, int32_t car_class) {
    if (model < 0 || model >= kCarModelCount) fatal("illegal car model " + std::to_string(model));
    Traffic& t = ctx.traffic;
    const size_t m = static_cast<size_t>(model);
    if (t.model_frame[m] < 0) {
        // Models sharing a file share its geometry.
        for (size_t k = 0; k < kCarModels.size(); ++k) {
            if (t.model_frame[k] >= 0 && kCarModels[k].file == kCarModels[m].file) {
                t.model_anim[m] = t.model_anim[k], t.model_frame[m] = t.model_frame[k];
                break;
            }
        }
    }
    if (t.model_frame[m] < 0) {
        const std::string name(kCarModels[m].file);
        std::optional<Bytes> file;
        if (ctx.archive) file = ctx.archive->get(name);
        if (!file) fatal("missing object file " + name);
        const LoadedModel lm = load_object_file(ctx.pools, *file, name);
        t.model_anim[m] = lm.anim, t.model_frame[m] = lm.frame;
    }
    const int32_t o = ctx.pools.objects.take();
    Object3d& obj = ctx.pools.objects[o];
    obj.anim_kind = kAnimCarBody;
    obj.visible = true;
    obj.update_interval = 1;
    obj.anim = t.model_anim[m];
    obj.frame = t.model_frame[m];
    obj.texture = t.model_texture[m];

    const int32_t slot = take_car_slot(ctx);
    Car& car = car_at(ctx, slot);
    car.model = model;
    car.car_class = car_class;
    car.acceleration = 0.2f;
    car.mass = kCarModels[m].mass;
    car.desired_speed = model_top_speed(ctx, model);
    set_car_footprint(car, ctx.pools, obj.frame);
    car.object = o;
    obj.car = slot;
    car.driver = allocate_driver(ctx, slot);
    build_object_mesh(ctx, o);
    return slot;
}

float model_top_speed(const RaceContext& ctx, int32_t model) {
    return model == kPoliceModel ? ctx.tweaks.police_speed
                                 : kCarModels[static_cast<size_t>(model)].top_speed;
}

void place_car(RaceContext& ctx, int32_t i, bool forward, int32_t chunk, int32_t lane,
               float offset) {
    Car& car = car_at(ctx, i);
    car.forward = forward ? 1 : 0;
    car.lane = car.target_lane = lane;
    put_on_road(ctx, car, chunk, lane, offset + 40.0f);
    const int32_t c = ctx.road.chunk_count;
    car.next_waypoint = forward ? chunk + 2 : chunk - 2;
    car.previous_waypoint = forward ? chunk - 1 : (chunk + 1) % std::max(c - 1, 1);
    enter_grid(ctx, i);
    car.heading = angle_sum(ctx.road.angle(chunk), forward ? -256 : 256);
    assign_driver(ctx, car.driver, i, car.car_class);
    car.speed = 0;
    car.turn = 0;
    car.heading_vector = {};
    car.desired_speed = 0;
    update_corners(car);
}

std::optional<std::string> place_traffic(RaceContext& ctx) {
    const int32_t c = ctx.road.chunk_count;
    const bool stage_forward = ctx.settings.forward;
    const int32_t police = ctx.police_count;
    if (police > 0) {
        const int32_t step = c / (2 * police);
        int32_t chunk = 0;
        for (int32_t k = 0; k < police; ++k) {
            chunk += step + ctx.random.next() % step;
            const bool bit = ctx.random.coin();
            const int32_t lane = stage_forward ? (bit ? 1 : 0) : (bit ? 9 : 10);
            place_car(ctx, kFirstPolice + k, stage_forward, std::min(chunk, c - 1), lane, 0);
        }
    }
    const int32_t first = kFirstPolice + std::max(police, 0);
    for (int32_t n = 0; n < ctx.civil_count; ++n) {
        const int32_t i = first + n;
        bool placed = false;
        for (int tries = 0; tries < kPlacementTries && !placed; ++tries) {
            const uint32_t s1 = draw_state(ctx.random);
            const uint32_t s2 = draw_state(ctx.random);
            const uint32_t s3 = draw_state(ctx.random);
            const bool forward = ((s1 >> 16) & 3) != 0 ? stage_forward : !stage_forward;
            // The traffic starts 30 chunks after the start line's end of the road and stops
            // 60 before the other end: on a backward stage the same stretch is taken from the
            // other end, so every stage ends on an open road as the forward ones do (the
            // backward ones had traffic up to the finish and an empty road at the start).
            const int32_t drawn =
                30 + static_cast<int32_t>(((s2 >> 16) & 0x7fff) % static_cast<uint32_t>(c - 90));
            const int32_t chunk = stage_forward ? drawn : c - 1 - drawn;
            const int32_t lane = (forward ? 2 : 7) + static_cast<int32_t>((s3 >> 16) & 1);
            if (ctx.traffic.cell_at(chunk, lane) >= 0) continue;
            Car& car = car_at(ctx, i);
            car.forward = forward ? 1 : 0;
            car.lane = car.target_lane = lane;
            put_on_road(ctx, car, chunk, lane, 1.0f);
            car.previous_waypoint = forward ? chunk - 1 : chunk + 1;
            car.next_waypoint = forward ? chunk + 2 : chunk - 2;
            car.heading = angle_sum(ctx.road.angle(chunk), forward ? -256 : 256);
            car.speed = 0;
            car.desired_speed = 0;
            enter_grid(ctx, i);
            assign_driver(ctx, car.driver, i, kClassCivil);
            update_corners(car);
            placed = true;
        }
        if (!placed) {
            return "race: no free place on the road for civilian car " + std::to_string(n + 1) +
                   " of " + std::to_string(ctx.civil_count);
        }
    }
    return std::nullopt;
}

void update_cars(RaceContext& ctx, const DriveInput& live) {
    Traffic& t = ctx.traffic;
    t.player_catches = 0;
    update_player(ctx, live);
    build_lists(ctx);
    DriveEnv env{ctx.status.state == RaceState::Racing, &ctx.random};
    for (int32_t i : t.near) {
        if (i == 0 || ctx.cars[static_cast<size_t>(i)].model == kRoadWorksModel) continue;
        // The racers and slots 6..13 wait for the race clock; the rest of the traffic drives.
        if (i > 13 || ctx.status.running) drive(ctx, i, env);
    }
    for (int32_t i : t.near)
        if (i != 0) motion(ctx, i);
    // The cars stand still from here until each moves by its step below.
    if (!t.all_pairs) t.index.build(ctx.cars, t.partners);
    for (int32_t i : t.near) turn_and_limit(ctx, i);
    for (int32_t i : t.near) {
        Car& a = car_at(ctx, i);
        if (a.object < 0 || !ctx.pools.objects[a.object].in_use) continue;
        const std::vector<int32_t>* others = &partners_near(ctx, i);
        for (size_t k = 0; k < others->size();) {
            const int32_t j = (*others)[k++];
            if (j == i) continue;
            Car& b = car_at(ctx, j);
            if (b.chunk < a.chunk - 1) continue;
            // The speed of the impact, as it was before the knock changed the two; measured
            // only for a knock.
            const float dvx = a.velocity_x - b.velocity_x, dvz = a.velocity_z - b.velocity_z;
            if (collide_cars(a, b, true) == 2) {
                const float impact = std::hypot(dvx, dvz);
                ctx.events.push_back({.kind = RaceEvent::Kind::collision,
                                      .distance = distance_to_player(ctx, a.x, a.y, a.z),
                                      .speed = a.speed});
                if (i == 0 || j == 0)
                    ctx.events.push_back({.kind = RaceEvent::Kind::knock, .speed = impact});
                // A standing car beyond the driven range that is run into drives the next
                // tick: otherwise it would hold the car that pushes it, and the queue behind.
                wake_car(t, j);
                // The knock changed the car's step: the partners near its new end, after j.
                others = &partners_near(ctx, i);
                k = static_cast<size_t>(std::upper_bound(others->begin(), others->end(), j) -
                                        others->begin());
            }
        }
        a.x += a.velocity_x;
        a.z += a.velocity_z;
        update_corners(a);
        if (!t.all_pairs) t.index.move(ctx.cars, i);
    }
    take_back_player(ctx);
    for (int32_t k = 0; k < t.player_catches; ++k)
        apply_state_effects(ctx, set_race_state(ctx.status, RaceState::Fined, ctx.now));
    if (t.player_catches > 0)
        ctx.events.push_back({.kind = RaceEvent::Kind::knock, .speed = kStopRumbleSpeed});
    update_camera(ctx);
}

void update_corners(Car& car) {
    // The body is drawn turned by the heading with its nose along local +z (the heading vector).
    const float c = cos_at(car.heading), s = sin_at(car.heading);
    for (int i = 0; i < 4; ++i) {
        const float fx = car.footprint.corner_x[i], fz = car.footprint.corner_z[i];
        car.world_corner_x[i] = car.x + fx * c - fz * s;
        car.world_corner_z[i] = car.z + fx * s + fz * c;
    }
}

bool point_in_quad(const std::array<Point2, 4>& q, Point2 p) {
    bool any_pos = false, any_neg = false;
    for (size_t i = 0; i < 4; ++i) {
        const Point2 a = q[i], b = q[(i + 1) % 4];
        const float cross = (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
        if (cross > 0) any_pos = true;
        if (cross < 0) any_neg = true;
    }
    return !(any_pos && any_neg);
}

namespace {

constexpr float kUnlockStep = 1.0f;
constexpr float kInsideScale = 0.9f;

// Whether A's body moved by (vx, vz) and B's body where it stands overlap; `scale` below 1
// shrinks both bodies about their centres (bodies that only meet at their edges then do not).
bool quads_touch(const Car& a, const Car& b, float vx, float vz, float scale = 1) {
    std::array<Point2, 4> qa, qb;
    for (int i = 0; i < 4; ++i) {
        qa[static_cast<size_t>(i)] = {a.x + vx + scale * (a.world_corner_x[i] - a.x),
                                      a.z + vz + scale * (a.world_corner_z[i] - a.z)};
        qb[static_cast<size_t>(i)] = {b.x + scale * (b.world_corner_x[i] - b.x),
                                      b.z + scale * (b.world_corner_z[i] - b.z)};
    }
    bool touching = point_in_quad(qb, {a.x + vx, a.z + vz}) || point_in_quad(qa, {b.x, b.z});
    for (size_t i = 0; i < 4 && !touching; ++i)
        touching = point_in_quad(qb, qa[i]) || point_in_quad(qa, qb[i]);
    return touching;
}

}  // namespace

int collide_cars(Car& a, Car& b, bool resolve) {
    const float vx = a.velocity_x, vz = a.velocity_z;
    const float wx = b.velocity_x, wz = b.velocity_z;
    const float ax = a.x + vx, az = a.z + vz;
    const float reach = a.radius + b.radius;
    if (std::hypot(ax - b.x, az - b.z) > reach) return 0;

    if (!quads_touch(a, b, vx, vz)) return 1;
    if (!resolve) return 2;

    const float m = a.mass + b.mass;
    const float ux = (a.mass * vx + b.mass * wx) / m, uz = (a.mass * vz + b.mass * wz) / m;
    // A knock that would push a car harder than 10 a tick leaves its push as it was.
    auto knock = [ux, uz](float& bx, float& bz, float ox, float oz) {
        const float nx = bx + 0.6f * (2 * ux - ox), nz = bz + 0.6f * (2 * uz - oz);
        if (std::fabs(nx) <= 10 && std::fabs(nz) <= 10) bx = nx, bz = nz;
    };
    knock(a.bump_x, a.bump_z, vx, vz);
    knock(b.bump_x, b.bump_z, wx, wz);

    float f = 0;
    // Two cars already inside each other's circles would stop each other for good (every move
    // touches at 0.1); a move that takes the mover away from the other is let through.
    const float apart = std::hypot(a.x - b.x, a.z - b.z);
    const bool moving_away = apart <= reach && std::hypot(ax - b.x, az - b.z) > apart;
    if (moving_away) f = 1;
    for (int k = 1; k <= 9 && f < 1; ++k) {
        const float t = 0.1f * static_cast<float>(k);
        if (std::hypot(a.x + t * vx - b.x, a.z + t * vz - b.z) <= reach) break;
        f = t;
    }
    a.speed *= 0.7f;
    a.bump_x *= 0.8f, a.bump_z *= 0.8f;
    a.velocity_x = f * vx, a.velocity_z = f * vz;
    // A mover that cannot go on at all keeps the part of its step square to the line between
    // the centres when that leaves the bodies apart: it slides along the other instead of
    // stopping dead. Cars pressed against each other at an angle in a jam would otherwise hold
    // each other, and every car behind them, for good.
    if (f == 0 && apart > 0) {
        const float nx = (b.x - a.x) / apart, nz = (b.z - a.z) / apart;
        const float toward = vx * nx + vz * nz;
        if (toward > 0) {
            const float tx = vx - toward * nx, tz = vz - toward * nz;
            if (!quads_touch(a, b, tx, tz)) a.velocity_x = tx, a.velocity_z = tz;
        }
    }
    // Bodies that already lie inside each other where they stand, with a mover that cannot move
    // away (pinned against the barrier, or standing), would stay locked together for the rest of
    // the race: ease the mover out along the line between the centres.
    if (!moving_away && quads_touch(a, b, 0, 0, kInsideScale)) {
        const float nx = apart > 0 ? (a.x - b.x) / apart : 1.0f;
        const float nz = apart > 0 ? (a.z - b.z) / apart : 0.0f;
        a.velocity_x += kUnlockStep * nx, a.velocity_z += kUnlockStep * nz;
    }
    return 2;
}

}  // namespace z8
