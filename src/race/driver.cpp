// Civilian, racer and police drivers: a target lane and a desired speed each tick.
#include "race/driver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>

#include "platform/fatal.h"
#include "race/opponent.h"
#include "race/race.h"
#include "race/weg.h"
#include "race/world.h"

namespace z8 {
namespace {

// The comparison is strict, so a car doing exactly 9 is left alone.
constexpr float kChaseTrigger = 9.0f;  // the police chase what goes faster than this
// Both scans also read the car's own chunk, so 9 ahead means ten chunks and 3 behind means four.
// The patrol's reach of 6 likewise covers seven.
constexpr int kScanAhead = 9;
constexpr int kScanBehind = 3;
constexpr int kPatrolReach = 6;

int32_t wrap_chunk(int32_t c, int32_t n) {
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again: c = -1 with n = 100 gives -1, then 99. A road without chunks gives 0 rather than a
    // division by zero.
    return n > 0 ? ((c % n) + n) % n : 0;
}

const Car* car_or_null(const RaceContext& ctx, int32_t i) {
    return i < 0 ? nullptr : &ctx.cars[static_cast<size_t>(i)];
}

float speed_of(const RaceContext& ctx, int32_t i) {
    return ctx.cars[static_cast<size_t>(i)].speed;
}

bool lane_on_carriageway(int32_t lane, bool forward) {
    // Lanes 4 to 6 belong to neither direction here, so lane_options does not offer them as
    // neighbours. The patrol and wake_car_ahead use wider spans, 0..4 and 6..10.
    return forward ? lane >= 0 && lane <= 3 : lane >= 7 && lane <= 10;
}

int32_t distance_to_preferred(int32_t lane, int32_t p) {
    return std::abs(lane - p);
}

// Civilian rule in two halves: in the preferred lane the car holds its cruise speed or overtakes,
// and outside it the car works its way back one lane at a time. Overtaking changes just the target
// lane, not the preferred one, so once the car has moved over, the second half brings it back
// without any stored overtaking state.
void drive_civilian(RaceContext& ctx, Car& car, const Driver& d, const LaneScan& scan) {
    const int32_t dir = car.forward ? 1 : -1;
    const int32_t p = d.preferred_lane;
    const float s = d.cruise_speed;
    const int32_t lane = std::clamp(car.lane, 0, 10);
    // The slower of the other car's speed and the own cruise speed, and not below 0, so following
    // a car does not push this one past its cruise speed.
    auto speed_min = [&](float other) { return std::max(std::min(other, s), 0.0f); };

    if (lane == p) {
        const int32_t b = scan.ahead[static_cast<size_t>(p)];
        if (b >= 0 && gap_status(car, car_or_null(ctx, b)) == kGapClose) {
            const float bs = speed_of(ctx, b);
            const int32_t over = p + dir;
            // Overtaking pays only if the car ahead is slower than the cruise speed and is not
            // already pulling away. With cruise speed 6, own speed 5 and a car ahead doing 4, a
            // forward car that prefers lane 2 goes on to look at lane 3; were the car ahead doing
            // 5.5, it would stay and ask for 5.5.
            if (s <= bs || bs > car.speed || over < 0 || over > 10) {
                car.desired_speed = speed_min(bs);
            } else if (scan.alongside[static_cast<size_t>(over)] >= 0) {
                car.desired_speed = std::max(bs, 0.0f);
            } else {
                car.target_lane = over;
                car.desired_speed = s;
            }
        } else {
            car.desired_speed = s;
        }
        return;
    }

    // The next lane on the way to the preferred one: from lane 4 with p = 2 it is 3. The whole
    // second half weighs this lane against the own one, b being the car ahead here and c the car
    // ahead there.
    int32_t r = lane + (p > lane ? 1 : -1);
    if (r < 0 || r > 10) r = lane;
    const int32_t b = scan.ahead[static_cast<size_t>(lane)];
    const int32_t c = scan.ahead[static_cast<size_t>(r)];
    const bool r_blocked = scan.alongside[static_cast<size_t>(r)] >= 0;
    const Gap bg = gap_status(car, car_or_null(ctx, b));
    const Gap cg = gap_status(car, car_or_null(ctx, c));

    // At a medium gap the car falls in behind a slower one. If the car ahead is at least as fast
    // as the cruise speed, it tries for the next lane, provided nothing is alongside there and the
    // car ahead there is not slower than the cruise speed and not close.
    if (b >= 0 && bg == kGapMedium) {
        const float bs = speed_of(ctx, b);
        if (s > bs) {
            car.desired_speed = std::max(bs, 0.0f);
        } else if (r_blocked) {
            car.desired_speed = speed_min(bs);
        } else if (c < 0) {
            car.target_lane = r, car.desired_speed = s;
        } else if (s <= speed_of(ctx, c)) {
            if (cg == kGapClose) {
                car.desired_speed = speed_min(bs);
            } else if (cg == kGapMedium) {
                car.target_lane = r, car.desired_speed = speed_min(speed_of(ctx, c));
            } else {
                car.target_lane = r, car.desired_speed = s;
            }
        } else {
            car.desired_speed = s;
        }
    } else if (b >= 0 && bg == kGapFar) {
        car.desired_speed = s;
    } else if (b >= 0) {  // close
        // Close behind a car, the next lane is taken whenever nothing is alongside, even with a
        // car ahead in it, whose speed is then adopted. If it is blocked, the car stays and
        // follows.
        const float bs = speed_of(ctx, b);
        if (r_blocked) {
            car.desired_speed = speed_min(bs);
        } else {
            car.target_lane = r;
            car.desired_speed = c >= 0 ? std::max(speed_of(ctx, c), 0.0f) : s;
        }
    } else if (!r_blocked && c < 0) {
        // With the own lane empty ahead, the car moves back as soon as the next lane is empty too.
        // Otherwise it returns only behind a car that is no slower than its cruise speed and not
        // close, and until then it keeps its speed where it is.
        car.target_lane = r, car.desired_speed = s;
    } else if (!r_blocked && s <= speed_of(ctx, c)) {
        if (cg == kGapClose) {
            car.desired_speed = s;
        } else if (cg == kGapMedium) {
            car.target_lane = r, car.desired_speed = speed_min(speed_of(ctx, c));
        } else {
            car.target_lane = r, car.desired_speed = s;
        }
    } else {
        car.desired_speed = s;
    }
}

// Cars beyond the driven range stand until the player comes near. A queue that reached back to
// the player would then hold the player, and the range, for good; a racer far ahead of the
// player would wait behind a standing car for the rest of the race. A car that a civilian or a
// racer may have to slow for (the nearest ahead in a lane of its carriageway, close or at a
// medium gap) drives while it is followed. The wake is renewed every tick, also for a car woken
// the tick before: skipping those let a woken car stand every other tick, and a queue behind it
// never got going.
void wake_car_ahead(RaceContext& ctx, const Car& car, const LaneScan& scan) {
    // Five lanes on the car's side, 0..4 or 6..10; the middle lane 5 is left out for both
    // directions. The scan must be a fresh one of this tick, because its entries are used as car
    // indices.
    const int32_t first = car.forward ? 0 : 6;
    for (int32_t lane = first; lane <= first + 4; ++lane) {
        const int32_t b = scan.ahead[static_cast<size_t>(lane)];
        if (b >= 0 && gap_status(car, car_or_null(ctx, b)) != kGapFar) wake_car(ctx.traffic, b);
    }
}

void drive_racer(RaceContext& ctx, int32_t ci, Driver& d) {
    Car& car = ctx.cars[static_cast<size_t>(ci)];
    // Racers are cars 1 to 5 and their states sit at 0 to 4, the same mapping that catch_target
    // uses.
    RacerState& rs = ctx.traffic.racers[static_cast<size_t>(std::clamp(ci - 1, 0, 4))];
    if (rs.target >= 0) {
        // Stopped by the police: slow to 2 and wait there.
        if (car.desired_speed != 2.0f) {
            // Halving ends exactly at 2 because of the lower bound, which is what makes the
            // comparison with 2.0f reliable: from 9 it goes 4.5, 2.25, 2. The wait starts counting
            // only after that, and when it runs out the racer is released and chooses lanes again
            // from the next tick.
            car.desired_speed = std::max(car.desired_speed * 0.5f, 2.0f);
        } else if (--rs.counter <= 0) {
            rs.target = -1;
        }
        return;
    }
    // In mode 4 the racer heads for the outermost lane of its side, and the counter is read as its
    // cruise speed. The same field is the countdown while the racer is stopped, which is why this
    // comes after that branch has returned.
    if (rs.mode == 4) {
        d.preferred_lane = car.forward ? 0 : 10;
        d.cruise_speed = static_cast<float>(rs.counter);
    }
    const LaneScan scan = scan_lanes(ctx, ci);
    wake_car_ahead(ctx, car, scan);
    choose_lane(ctx, ci, lane_options(ctx, ci, scan), d.preferred_lane, d.cruise_speed);
}

// Moves a police car from patrol to chase. The driver's cruise speed is kept aside, cut to a whole
// number, because chase() overwrites it while matching the target's speed and needs the old value
// again whenever it falls behind.
void start_chase(Driver& d, PoliceState& ps, Car& car, int32_t target) {
    ps.state = kChase;
    ps.target = target;
    ps.chase_speed = static_cast<int32_t>(d.cruise_speed);
    ps.saved_lane = d.preferred_lane;
    car.desired_speed = d.cruise_speed;
}

// A patrolling car stands still and watches the road in its direction of travel. It first notes
// which of cars 0 to 5 (the player and the five racers) are in reach, then tries them in index
// order, so the player is considered first and at most one chase starts in a tick. The random
// source in env must be set, since a speeding player leads to a draw.
void patrol(RaceContext& ctx, int32_t ci, Driver& d, PoliceState& ps, DriveEnv& env) {
    Car& car = ctx.cars[static_cast<size_t>(ci)];
    car.desired_speed = 0;
    const int32_t dir = car.forward ? 1 : -1;
    const int32_t lo = car.forward ? 0 : 6, hi = car.forward ? 4 : 10;
    std::array<bool, 6> seen{};
    for (int k = 0; k <= kPatrolReach; ++k) {
        const int32_t chunk = wrap_chunk(car.chunk + k * dir, ctx.traffic.chunk_count);
        for (int32_t lane = lo; lane <= hi; ++lane) {
            const int32_t o = ctx.traffic.cell_at(chunk, lane);
            if (o >= 0 && o < 6) seen[static_cast<size_t>(o)] = true;
        }
    }
    for (int32_t o = 0; o < 6; ++o) {
        if (!seen[static_cast<size_t>(o)]) continue;
        const float os = speed_of(ctx, o);
        // Set before the chaser limit and the draw, so the siren can be on without a chase. When
        // several cars are seen and no chase starts, the last one looked at decides.
        ps.siren = os > kChaseTrigger;
        if (!ps.siren || chasers_of(ctx, o) >= 2) continue;
        if (o == 0) {
            // A draw divisible by 3 lets the player off for this tick only; the next tick in reach
            // draws again.
            if (env.random->next() % 3 == 0) continue;
        } else {
            // Racers are chased only while the race runs, and only by police cars with an even
            // class index. The draw must then be exactly 0, which makes it far rarer than a chase
            // of the player.
            if (!env.racing || d.class_index % 2 != 0) continue;
            if (env.random->next() != 0) continue;  // bits 16..30 of a fresh draw
        }
        start_chase(d, ps, car, o);
        return;
    }
}

// The catch: the player is fined, a racer waits 100 ticks; its chasers all pull over.
void catch_target(RaceContext& ctx, int32_t police_car, int32_t target) {
    if (target == 0) {
        ++ctx.traffic.player_catches;
    } else if (target >= 1 && target <= 5) {
        RacerState& rs = ctx.traffic.racers[static_cast<size_t>(target - 1)];
        rs.target = police_car;
        rs.counter = 100;
    }
    // This loop also resets the record of the police car that made the catch, so the target has to
    // be passed by value: a reference to its own target field would turn to -1 halfway and the
    // remaining chasers would be missed.
    for (PoliceState& p : ctx.traffic.police) {
        if (p.state == kChase && p.target == target) {
            p.state = kPullOver;
            p.target = -1;
            p.counter = 350;
        }
    }
}

// The chase overtakes first and brakes afterwards: the police car follows at chase speed until it
// is ahead, cuts into the target's lane, then slows so that the target runs up to it.
void chase(RaceContext& ctx, int32_t ci, Driver& d, PoliceState& ps) {
    Car& car = ctx.cars[static_cast<size_t>(ci)];
    if (ps.target < 0 || ps.target >= static_cast<int32_t>(ctx.cars.size())) {
        ps.state = kPatrol;
        return;
    }
    const Car& target = ctx.cars[static_cast<size_t>(ps.target)];
    // Chunks by which the police car leads, counted in its own direction of travel. Forward at
    // chunk 41 with the target at 40 gives 1, and so does backward at 39 with the target at 40.
    // Zero or less means level or behind.
    const int32_t ahead_by = car.forward ? car.chunk - target.chunk : target.chunk - car.chunk;
    if (ahead_by <= 0) {
        d.preferred_lane = target.lane;
        d.cruise_speed = static_cast<float>(ps.chase_speed);
    } else if (car.lane != target.lane) {
        car.target_lane = target.lane;
        car.desired_speed = std::max(target.speed, 0.0f);
        return;
    } else {
        d.preferred_lane = car.lane;
        // One below the target's speed, cut to a whole number: 12.6 gives 11. The lead therefore
        // shrinks until it is a single chunk, which counts as the catch.
        d.cruise_speed = std::max(std::trunc(target.speed - 1.0f), 0.0f);
        // The catch already switches this car to pulling over, yet the lane choice below still
        // runs once with the speed set here; pull_over takes control from the next tick.
        if (ahead_by <= 1) catch_target(ctx, ci, ps.target);
    }
    const LaneScan scan = scan_lanes(ctx, ci);
    wake_car_ahead(ctx, car, scan);
    choose_lane(ctx, ci, lane_options(ctx, ci, scan), d.preferred_lane, d.cruise_speed);
}

void pull_over(RaceContext& ctx, int32_t ci, PoliceState& ps) {
    Car& car = ctx.cars[static_cast<size_t>(ci)];
    const int32_t edge = car.forward ? 0 : 10;
    car.target_lane = edge;
    // The countdown is held at 350 until the outermost lane is reached, so the slowing down
    // happens entirely at the roadside.
    if (car.lane != edge) {
        ps.counter = 350;
        return;
    }
    if (ps.counter == 0) {
        car.desired_speed = 0;
        ps.state = kPatrol;
        return;
    }
    // A loss of 1% a tick leaves about 3% of the speed after 350 ticks, so the final step to 0 is
    // small.
    car.desired_speed *= 0.99f;
    --ps.counter;
    const LaneScan scan = scan_lanes(ctx, ci);
    const LaneOptions o = lane_options(ctx, ci, scan);
    // With no neighbour lane free, the car takes on the speed of whatever is ahead in its lane,
    // which replaces the slowed speed of this tick. Option 0 is the own lane and is always filled.
    if (o.count <= 1 && o.option[0].ahead >= 0)
        car.desired_speed = speed_of(ctx, o.option[0].ahead);
}

// Whether `other` lies in front of `car` along its chunk in the car's direction of travel.
bool in_front(const RaceContext& ctx, const Car& car, const Car& other) {
    // Without a road chunk there is no direction to measure along, so the other car is taken to be
    // ahead.
    if (car.chunk < 0 || car.chunk >= ctx.road.chunk_count) return true;
    const int32_t a = ctx.road.angle(car.chunk);
    // The offset between the cars projected on the chunk's direction. Where the cosine is 1 and
    // the sine 0, a car 5 further in x gives 5: ahead for a forward car, behind for a backward
    // one. A result of 0 is ahead for neither, so two cars level with each other do not both wait.
    const float along = (other.x - car.x) * cos_at(a) + (other.z - car.z) * sin_at(a);
    return car.forward ? along > 0 : along < 0;
}

}  // namespace

LaneScan scan_lanes(const RaceContext& ctx, int32_t ci) {
    LaneScan s;
    s.ahead.fill(-1);
    s.alongside.fill(-1);
    const Traffic& t = ctx.traffic;
    const int32_t n = t.chunk_count;
    if (n <= 0) return s;
    const Car& car = ctx.cars[static_cast<size_t>(ci)];
    const int32_t dir = car.forward ? 1 : -1;
    // One correction is enough to wrap here, because the chunk starts in range and moves by a
    // single step.
    auto step = [n](int32_t chunk, int32_t by) {
        chunk += by;
        return chunk >= n ? chunk - n : chunk < 0 ? chunk + n : chunk;
    };
    // Every driven car scans each tick, and in dense traffic most of the cars are driven: the
    // chunks are read nearest first, only at the cells that hold a car, and only for the lanes
    // where nothing was found nearer, which gives each lane its nearest car as a scan of the
    // lane's own cells would.
    constexpr uint32_t kLanes = (1u << 11) - 1;  // 0..10
    const int32_t own = wrap_chunk(car.chunk, n);
    uint32_t open = kLanes;
    for (int32_t k = 0, chunk = own; k <= kScanAhead && open != 0; ++k, chunk = step(chunk, dir)) {
        // Each set bit is a lane with a car that is still unsettled, and m &= m - 1 drops the
        // lowest: binary 1010 gives lane 1, then lane 3. A lane stays open if its cell holds the
        // scanning car itself or one behind it in the own chunk, so the search goes on further
        // out.
        for (uint32_t m = t.taken[static_cast<size_t>(chunk)] & open; m != 0; m &= m - 1) {
            const int32_t lane = std::countr_zero(m);
            const int32_t o = t.cell_at(chunk, lane);
            // In its own chunk only a car in front of it is ahead: one behind it there, taken
            // for the car ahead, made it wait for a car that waits for it.
            if (o >= 0 && o != ci &&
                (k > 0 || in_front(ctx, car, ctx.cars[static_cast<size_t>(o)]))) {
                s.ahead[static_cast<size_t>(lane)] = o;
                open &= ~(1u << lane);
            }
        }
    }
    // The second pass runs against the direction of travel. It takes the own chunk without the
    // in-front test, so a car there blocks its lane whether it is slightly ahead or behind, and
    // one in front can appear in both arrays.
    open = kLanes;
    for (int32_t k = 0, chunk = own; k <= kScanBehind && open != 0;
         ++k, chunk = step(chunk, -dir)) {
        for (uint32_t m = t.taken[static_cast<size_t>(chunk)] & open; m != 0; m &= m - 1) {
            const int32_t lane = std::countr_zero(m);
            const int32_t o = t.cell_at(chunk, lane);
            if (o >= 0 && o != ci) {
                s.alongside[static_cast<size_t>(lane)] = o;
                open &= ~(1u << lane);
            }
        }
    }
    return s;
}

Gap gap_status(const Car& a, const Car* b) {
    if (!b) return kGapEmpty;
    const float dx = b->x - a.x, dz = b->z - a.z;
    // The radii are taken off the squared distance, so no root is needed; the limits are the
    // squares of 240 and 320. With radii of 20 each, cars 300 apart give 90000 - 40 = 89960, a
    // medium gap.
    const float g = dx * dx + dz * dz - (a.radius + b->radius);
    return g <= 57600.0f ? kGapClose : g <= 102400.0f ? kGapMedium : kGapFar;
}

LaneOptions lane_options(const RaceContext& ctx, int32_t ci, const LaneScan& scan) {
    const Car& car = ctx.cars[static_cast<size_t>(ci)];
    LaneOptions o;
    auto add = [&](int32_t lane) {
        const int32_t b = scan.ahead[static_cast<size_t>(lane)];
        o.option[static_cast<size_t>(o.count++)] = {lane, gap_status(car, car_or_null(ctx, b)), b};
    };
    const int32_t lane = std::clamp(car.lane, 0, 10);
    add(lane);
    const int32_t first = car.forward ? lane + 1 : lane - 1;
    const int32_t second = car.forward ? lane - 1 : lane + 1;
    // The lane towards the middle of the road comes before the one towards the edge, and
    // choose_lane favours the earlier of two equal neighbours. The carriageway test must stay
    // first, as n can be -1 or 11, outside the array. A forward car in lane 3 is offered only lane
    // 2.
    for (int32_t n : {first, second}) {
        if (lane_on_carriageway(n, car.forward) && scan.alongside[static_cast<size_t>(n)] < 0)
            add(n);
    }
    return o;
}

// A larger gap status means more room, so statuses are compared as numbers and the distance to the
// preferred lane p settles ties. Option 0 must be the own lane.
void choose_lane(RaceContext& ctx, int32_t ci, const LaneOptions& o, int32_t p, float speed) {
    Car& car = ctx.cars[static_cast<size_t>(ci)];
    const LaneOption& own = o.option[0];
    const LaneOption* chosen = &own;
    // Picks b over a only when b is strictly nearer to the preferred lane.
    auto nearer = [p](const LaneOption* a, const LaneOption* b) {
        return distance_to_preferred(b->lane, p) < distance_to_preferred(a->lane, p) ? b : a;
    };
    if (o.count == 2) {
        const LaneOption& n = o.option[1];
        if (own.status == n.status) {
            // If both lanes are close, changing gains nothing and the car stays.
            if (own.status != kGapClose) chosen = nearer(&own, &n);
        } else if (n.status > own.status) {
            chosen = &n;
        }
    } else if (o.count == 3) {
        const LaneOption& a = o.option[1];
        const LaneOption& b = o.option[2];
        if (a.status > own.status || b.status > own.status) {
            if (a.status == b.status)
                chosen = nearer(&a, &b);
            else
                chosen = a.status > b.status ? &a : &b;
        } else if (own.status == a.status) {
            chosen = nearer(&own, &a);
        } else if (own.status == b.status) {
            chosen = nearer(&own, &b);
        }
    }
    // When the own lane wins, the target lane is left as it was, so a change already ordered stays
    // ordered.
    if (chosen->lane != own.lane) car.target_lane = chosen->lane;
    // Only a close car limits the speed. A close status implies that a car was found, so the index
    // used here is not -1.
    car.desired_speed = chosen->status == kGapEmpty || chosen->status != kGapClose
                            ? speed
                            : speed_of(ctx, chosen->ahead);
}

int32_t chasers_of(const RaceContext& ctx, int32_t candidate) {
    int32_t n = 0;
    for (const PoliceState& p : ctx.traffic.police)
        if (p.state == kChase && p.target == candidate) ++n;
    return n;
}

int32_t allocate_driver(RaceContext& ctx, int32_t car) {
    for (size_t i = 0; i < ctx.traffic.drivers.size(); ++i) {
        Driver& d = ctx.traffic.drivers[i];
        if (d.allocated) continue;
        // The whole record is cleared before it is claimed, so nothing of a former car carries
        // over and assign_driver starts from defaults.
        d = Driver{};
        d.allocated = true;
        d.car = car;
        return static_cast<int32_t>(i);
    }
    fatal("not enough drivers available");
}

void assign_driver(RaceContext& ctx, int32_t di, int32_t ci, int32_t car_class) {
    // The range test comes first so that the later tests can index the records. A record must be
    // allocated and can be assigned only once; anything else ends in the fatal error.
    if (di < 0 || di >= static_cast<int32_t>(ctx.traffic.drivers.size()) ||
        !ctx.traffic.drivers[static_cast<size_t>(di)].allocated ||
        ctx.traffic.drivers[static_cast<size_t>(di)].assigned) {
        fatal("cannot assign driver " + std::to_string(di) + " to opponent " + std::to_string(ci));
    }
    Driver& d = ctx.traffic.drivers[static_cast<size_t>(di)];
    const Car& car = ctx.cars[static_cast<size_t>(ci)];
    d.car = ci;
    d.type = car_class;
    d.assigned = true;
    d.cruise_speed = model_top_speed(ctx, car.model);
    if (car_class == kClassRacer) {
        // The lanes of the two directions mirror each other around lane 5: 1 and 9 for racers, 2
        // and 8 for the rest.
        d.preferred_lane = car.forward ? 1 : 9;
        d.class_index = ci - 1;
    } else {
        d.preferred_lane = car.forward ? 2 : 8;
        // For police this is the index into the police states that drive() looks up; -1 marks
        // classes without such a record.
        d.class_index = car_class == kClassPolice ? ci - kFirstPolice : -1;
    }
}

void drive(RaceContext& ctx, int32_t ci, DriveEnv& env) {
    Car& car = ctx.cars[static_cast<size_t>(ci)];
    const int32_t di = car.driver;
    if (di < 0 || di >= static_cast<int32_t>(ctx.traffic.drivers.size()) ||
        !ctx.traffic.drivers[static_cast<size_t>(di)].allocated ||
        !ctx.traffic.drivers[static_cast<size_t>(di)].assigned) {
        fatal("cannot drive driver " + std::to_string(di));
    }
    Driver& d = ctx.traffic.drivers[static_cast<size_t>(di)];
    switch (d.type) {
        case 0:
        case 1:
            return;
        case kClassCivil: {
            const LaneScan scan = scan_lanes(ctx, ci);
            wake_car_ahead(ctx, car, scan);
            drive_civilian(ctx, car, d, scan);
            return;
        }
        case kClassRacer:
            drive_racer(ctx, ci, d);
            return;
        case kClassPolice: {
            const int32_t k = d.class_index;
            if (k < 0 || k >= static_cast<int32_t>(ctx.traffic.police.size())) return;
            PoliceState& ps = ctx.traffic.police[static_cast<size_t>(k)];
            // One state handler runs per tick, so a change of state made inside it takes effect on
            // the next tick.
            if (ps.state == kPatrol)
                patrol(ctx, ci, d, ps, env);
            else if (ps.state == kChase)
                chase(ctx, ci, d, ps);
            else
                pull_over(ctx, ci, ps);
            return;
        }
        default:
            fatal("illegal driver type " + std::to_string(d.type));
    }
}

}  // namespace z8
