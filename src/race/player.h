// The player's car: the speed table, steering, throttle and brake, fuel and the autopilot's
// choices. The per-tick driving against the road and the car table lives in player.cpp too.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace z8 {

struct SpeedEntry {
    int32_t pitch;  // engine pitch, 0..79 after limiting (sound and rev counter)
    float speed;    // world units per tick
    int32_t gear;
};

inline constexpr int kSpeedSteps = 151;
inline constexpr int kZeroStep = 7;
inline constexpr int kTopStep = kSpeedSteps - 1;
using SpeedTable = std::array<SpeedEntry, kSpeedSteps>;

// Built with float additions as the game did, so the top speed is 14.9125 and not 14.925.
const SpeedTable& speed_table();

inline constexpr int kSteerStraight = 14;
inline constexpr int kSteerFullRight = 28;
inline constexpr float kSteerRateMax = 6.0f;

// Degrees of lock per wheel position (14 - wheel) and the speed divisors of turning.
int32_t turn_of_wheel(int32_t wheel);
float turn_divisor(float speed);

enum class Autopilot { off, on, on_nofuel };

// J8_AUTOPILOT: unset off, "nofuel" uses fuel, "fast" aims at 16, anything else at 9.
struct AutopilotSetting {
    Autopilot mode = Autopilot::off;
    float target_speed = 9.0f;
};
AutopilotSetting autopilot_setting(const char* value);

enum class Direction { none = 0, forward = 1, reverse = 2 };

// The input of one tick, whatever device gave it.
struct DriveInput {
    bool left = false, right = false, accelerate = false, brake = false;
    std::optional<int32_t> analog_wheel;  // the steering wheel's position, when it steers
};

struct PlayerControls {
    int32_t steering = kSteerStraight;  // 0..28, below 14 is left
    float rate = 1.0f;                  // 1..6, grows while a steering key is held
    int32_t wheel = kSteerStraight;     // what turns the car
    int32_t step = kZeroStep;           // speed table entry
    Direction direction = Direction::none;
    float speed = 0.0f;
    int32_t pitch = 0;
    int32_t gear = 1;
    bool engine_load = false;  // accelerating, or braking harder backwards: the engine works
};

// The player's side of the race context.
struct PlayerState {
    PlayerControls controls;
    float x = 0, y = 0, z = 0;
    int32_t heading = 0;
    int32_t chunk = 0;
    int32_t last_chunk = 0;  // the chunk of the previous tick, for fuel and the wrong way
    int32_t method = 1;      // 1 keyboard, 2 joystick as keys, 3 analog joystick
    bool joystick = false;   // joystick 1 was found
    std::array<int32_t, 4> keys = {37, 39, 38, 40};  // left, right, accelerate, brake
    AutopilotSetting autopilot;
    std::optional<float> autopilot_offset;  // set when first needed
    int32_t stuck = 0;
    int32_t autopilot_reverse = 0;  // ticks left of backing off when stuck
    float road_pitch = 0, road_roll = 0;
    bool wrong_way_played = false;
    bool held_by_barrier = false;  // the barrier held the car back in the last tick
    bool engine_started = false;
};

struct RaceContext;

// At set-up: J8_AUTOPILOT (the value given, null for unset), the keys and control method from
// the settings, the joystick's four inputs carrying the driving keys.
void create_player_controller(RaceContext& ctx, const char* autopilot);

// What the player's keys, pad or joystick say this tick, by the control method.
DriveInput read_drive_input(const PlayerState& p);

// The first step of the car update each tick: input (`live` when the player drives, the
// autopilot's or the tape's otherwise), steering, speed, fuel; the player's car record (slot 0)
// takes the result.
void update_player(RaceContext& ctx, const DriveInput& live = {});

// After the other cars and the collisions: slot 0 back into the player state.
void take_back_player(RaceContext& ctx);

// Chunk, height, pitch and roll of the player's car along the road.
void follow_road(RaceContext& ctx);

// Steering: keys move the steering by the growing rate; nothing held lets it return to 14.
void steer(PlayerControls& c, const DriveInput& in);

// Below this speed a car that the barrier holds turns at full lock while a steering key is
// down, so a tap turns it away from the barrier.
inline constexpr float kBarrierTurnSpeed = 4.0f;

// Heading change of this tick (already truncated), 0 when the car stands or has no direction.
int32_t turn_step(const PlayerControls& c, int32_t heading);

// Throttle and brake move one table step; returns the gear before the step so the caller can
// play the gear change.
int32_t throttle(PlayerControls& c, bool accelerate, bool brake);

// After collisions lowered the speed: the highest entry whose speed is not above it.
int32_t step_for_speed(float speed);

// Fuel and money the bonus items give, with their caps.
int32_t fuel_after_bonus(int32_t fuel);
int32_t money_after_bonus(int32_t money);

// The autopilot's lateral target when it got stuck: the next offset of its cycle, sign kept.
float next_stuck_offset(float offset);

}  // namespace z8
