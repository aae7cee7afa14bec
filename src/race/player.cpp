// The player's car each tick: input from keys, joystick or the autopilot, steering, speed,
// fuel, the wrong-way warning, and following the road's height and tilt.
#include "race/player.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/sys.h"
#include "race/opponent.h"
#include "race/race.h"
#include "race/race_state.h"
#include "race/saturate.h"
#include "race/weg.h"
#include "race/world.h"
#include "xvga/joystick.h"

namespace z8 {
namespace {

constexpr int kJoystick = 1;
constexpr int32_t kAutopilotReverseTicks = 20;

DriveInput read_keys(const PlayerState& p) {
    return {key_held(p.keys[0]), key_held(p.keys[1]), key_held(p.keys[2]), key_held(p.keys[3]),
            std::nullopt};
}

// A pad's stick and triggers count once past a quarter of their travel.
constexpr int16_t kPadDeadZone = 8192;

// A game controller as the four driving keys: the left stick's x or the D-pad steer, the right
// trigger or A accelerates, the left trigger or B brakes.
DriveInput pad_as_keys(const PadReading& pad) {
    DriveInput in;
    const int16_t x = pad.axis(PadAxis::leftx);
    in.left = pad.held(PadButton::dpleft) || x <= -kPadDeadZone;
    in.right = pad.held(PadButton::dpright) || x >= kPadDeadZone;
    in.accelerate = pad.held(PadButton::a) || pad.axis(PadAxis::righttrigger) >= kPadDeadZone;
    in.brake = pad.held(PadButton::b) || pad.axis(PadAxis::lefttrigger) >= kPadDeadZone;
    return in;
}

// The steering wheel method on a pad: the left stick is the wheel and the right trigger's
// travel the throttle, held as the speed step the car accelerates to and then keeps (the
// race only knows "accelerate this tick", so that is what the recording shows). The D-pad and
// A and B work as keys.
DriveInput pad_as_wheel(const PadReading& pad, const PlayerControls& c) {
    DriveInput in = pad_as_keys(pad);
    if (!pad.held(PadButton::dpleft) && !pad.held(PadButton::dpright)) {
        in.left = in.right = false;
        const int32_t x = pad.axis(PadAxis::leftx);
        in.analog_wheel =
            x > -kPadDeadZone / 4 && x < kPadDeadZone / 4
                ? kSteerStraight
                : std::clamp((x + 32768) * (kSteerFullRight + 1) / 65536, 0, kSteerFullRight - 1);
    }
    const int32_t travel = pad.axis(PadAxis::righttrigger);
    if (!pad.held(PadButton::a) && travel > kPadDeadZone / 4) {
        const int32_t target = kZeroStep + (kTopStep - kZeroStep) * travel / 32767;
        in.accelerate = c.direction != Direction::forward || c.step < target;
    }
    return in;
}

}  // namespace

DriveInput read_drive_input(const PlayerState& p) {
    // A joystick found at the set-up keeps the joystick methods as they were; without one a game
    // controller takes its place, and with the keyboard it drives beside the keys.
    if (!(p.joystick && p.method != 1)) {
        const PadReading pad = read_pad();
        if (pad.present && p.method == 3) return pad_as_wheel(pad, p.controls);
        if (pad.present) {
            DriveInput in = pad_as_keys(pad);
            if (p.method == 1) {
                const DriveInput k = read_keys(p);
                in.left |= k.left, in.right |= k.right;
                in.accelerate |= k.accelerate, in.brake |= k.brake;
            }
            return in;
        }
    }
    if (p.method == 2 && p.joystick) {
        update_joystick_inputs();
        return {joystick_input_active(p.keys[0]), joystick_input_active(p.keys[1]),
                joystick_input_active(p.keys[2]), joystick_input_active(p.keys[3]), std::nullopt};
    }
    if (p.method == 3 && p.joystick) {
        const JoystickPosition j = get_joystick_position(kJoystick, 28, 28);
        DriveInput in;
        if (!j.valid) {
            // Pulled out: straight ahead, not the last lock for the rest of the race.
            in.analog_wheel = kSteerStraight;
            return in;
        }
        in.analog_wheel = j.x < 1 ? 0 : j.x > 28 ? 27 : j.x;
        in.accelerate = (j.directions & 1) != 0;
        in.brake = (j.directions & 2) != 0;
        return in;
    }
    return read_keys(p);
}

namespace {

// Lateral offset of a point from the centre of a chunk (along its l).
float lateral_offset(const Road& road, int32_t chunk, float x, float z) {
    const Vec3& c = road.centre(chunk);
    const Vec3& l = road.lateral(chunk);
    return (x - c.x) * l.x + (z - c.z) * l.z;
}

DriveInput autopilot_input(RaceContext& ctx) {
    PlayerState& p = ctx.player;
    const Road& road = ctx.road;
    const int32_t chunk = std::clamp(p.chunk, 0, road.chunk_count - 1);
    if (!p.autopilot_offset) p.autopilot_offset = lateral_offset(road, chunk, p.x, p.z);
    const float speed = p.controls.speed;
    if (ctx.status.running && speed < 6.0f) {
        if (++p.stuck >= 31) {
            p.stuck = 0;
            p.autopilot_offset = next_stuck_offset(*p.autopilot_offset);
            // A car standing against another cannot turn below speed 4: back off first.
            if (std::fabs(speed) < 1.0f) p.autopilot_reverse = kAutopilotReverseTicks;
        }
    } else {
        p.stuck = 0;
    }
    const int32_t ahead =
        std::clamp(chunk + (ctx.settings.forward ? 2 : -2), 0, road.chunk_count - 1);
    const Vec3& c = road.centre(ahead);
    const Vec3& l = road.lateral(ahead);
    const float tx = c.x + *p.autopilot_offset * l.x, tz = c.z + *p.autopilot_offset * l.z;
    const float hx = cos_at(p.heading + 256), hz = sin_at(p.heading + 256);
    // Positive when the target lies to the side the heading turns to as it grows (left).
    const float e = (tz - p.z) * hx - (tx - p.x) * hz;
    DriveInput in;
    in.left = e > 2.0f;
    in.right = e < -2.0f;
    if (p.autopilot_reverse > 0) {
        --p.autopilot_reverse;
        in.brake = true;
        std::swap(in.left, in.right);  // backwards the wheel turns the other way
        return in;
    }
    in.accelerate = speed < p.autopilot.target_speed;
    return in;
}

void sync_car(RaceContext& ctx, int32_t old_heading) {
    PlayerState& p = ctx.player;
    Car& car = ctx.cars[0];
    car.x = p.x, car.y = p.y, car.z = p.z;
    // The car turns by the change of this tick in the common turning step.
    car.heading = old_heading;
    car.turn = p.heading - old_heading;
    car.speed = p.controls.speed;
    car.chunk = p.chunk;
    car.lane = lane_of(ctx, car);
    enter_grid(ctx, 0);
}

}  // namespace

void create_player_controller(RaceContext& ctx, const char* autopilot) {
    PlayerState& p = ctx.player;
    p = PlayerState{};
    p.autopilot = autopilot_setting(autopilot);
    p.keys = ctx.settings.keys;
    p.method = static_cast<int32_t>(ctx.settings.control);
    calibrate_joysticks();
    p.joystick = (detect_joysticks() & 1) != 0;
    constexpr int kInputs[4] = {kJoyLeft, kJoyRight, kJoyUp, kJoyDown};
    for (size_t i = 0; i < 4; ++i) set_joystick_input_code(kJoystick, kInputs[i], p.keys[i]);
    (void)pad_pulled_out();  // a pad pulled out before the race is no reason to pause
    speed_table();
}

void update_player(RaceContext& ctx, const DriveInput& live_in) {
    PlayerState& p = ctx.player;
    RaceStatus& s = ctx.status;
    leave_grid(ctx, 0);
    if (!p.engine_started && s.running) {
        ctx.events.push_back({.kind = RaceEvent::Kind::engine_start});
        p.engine_started = true;
    }
    const int32_t old_heading = p.heading;
    if (s.controls) {
        DriveInput live;
        if (!ctx.tape.replaying())
            live = p.autopilot.mode != Autopilot::off ? autopilot_input(ctx) : live_in;
        const DriveInput in = ctx.tape.drive(live);
        steer(p.controls, in);
        // Nose against the barrier, a tap moved the wheel a notch and the car crept round by
        // a degree a second: a newcomer held Up and tapped for minutes without coming free.
        if (p.held_by_barrier && std::fabs(p.controls.speed) < kBarrierTurnSpeed &&
            !in.analog_wheel && (in.left != in.right))
            p.controls.wheel = in.left ? 0 : kSteerFullRight;
        p.heading = angle_sum(p.heading, turn_step(p.controls, p.heading));
        const int32_t old_gear = throttle(p.controls, in.accelerate, in.brake);
        if (p.controls.gear != old_gear)
            ctx.events.push_back({.kind = p.controls.gear > old_gear ? RaceEvent::Kind::gear_up
                                                                     : RaceEvent::Kind::gear_down});
        if (s.running)
            ctx.events.push_back({.kind = RaceEvent::Kind::engine,
                                  .pitch = p.controls.pitch,
                                  .engine_load = p.controls.engine_load});
        if (p.autopilot.mode == Autopilot::on) s.fuel = kStartFuel;
    }
    if (p.chunk != p.last_chunk) {
        const bool backwards =
            ctx.settings.forward ? p.chunk < p.last_chunk : p.chunk > p.last_chunk;
        p.last_chunk = p.chunk;
        const int32_t before = s.fuel;
        s.fuel -= 1;
        if (before <= 1) {
            s.ended_by = kEndFuel;
            s.finished_ok = false;
            apply_state_effects(ctx, set_race_state(s, RaceState::OutOfFuel, ctx.now));
            ctx.events.push_back({.name = "sp_p9.wav"});
            s.fuel = 0;
        }
        if (backwards && !p.wrong_way_played) {
            p.wrong_way_played = true;
            ctx.events.push_back({.name = "sp_r3.wav"});
        }
    }
    p.held_by_barrier = false;  // the barrier tells again in this tick's turning
    sync_car(ctx, old_heading);
}

void take_back_player(RaceContext& ctx) {
    PlayerState& p = ctx.player;
    Car& car = ctx.cars[0];
    p.x = car.x, p.y = car.y, p.z = car.z;
    p.controls.speed = car.speed;
    p.heading = car.heading;
    car.bump_x *= 0.75f;
    car.bump_z *= 0.75f;
    p.controls.step = step_for_speed(p.controls.speed);
}

void follow_road(RaceContext& ctx) {
    PlayerState& p = ctx.player;
    const Road& road = ctx.road;
    if (!road.loaded || road.chunk_count <= 0) return;
    p.chunk = find_chunk(road, std::clamp(p.chunk, 0, road.chunk_count - 1), p.x, p.z);
    const int32_t c = p.chunk;
    const float speed = p.controls.speed;
    const float s = std::max(3.0f - std::fabs(speed), 1.0f);
    p.y += (road_height(road, c, p.x, p.z) - p.y) / s;

    const float b = 8 * cos_at(p.heading + 256), cz = 8 * sin_at(p.heading + 256);
    const float u =
        road_height(road, c, p.x - b, p.z - cz) - road_height(road, c, p.x + b, p.z + cz);
    const float pitch = road_tilt(u, 4 * (b * b + cz * cz));
    p.road_pitch += (pitch - p.road_pitch) / std::max(3.0f - speed, 1.0f);

    const float v = 4 * cos_at(p.heading), w = 4 * sin_at(p.heading);
    const float a = road_height(road, c, p.x - v, p.z - w) - road_height(road, c, p.x + v, p.z + w);
    const float roll = road_tilt(a, 4 * (v * v + w * w));
    p.road_roll += (roll - p.road_roll) / 3.0f;
    ctx.cars[0].chunk = c;
    ctx.cars[0].y = p.y;
}

}  // namespace z8
