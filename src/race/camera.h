// The race camera: behind the car, in the car or high above, with the intro's descent. It
// places the 3D view each tick and decides whether the player's own body is drawn.
#pragma once

#include <array>
#include <cstdint>

namespace z8 {

struct RaceCamera {
    int32_t mode = 1;  // 1 behind, 2 in the car, 4 high view
    float height = 15.0f;
    float offset = -31.0f;
    std::array<float, 3> position{};  // stored negated, as the view translation takes it
    // Where the eye is.
    float eye_x() const { return -position[0]; }
    float eye_y() const { return -position[1]; }
    float eye_z() const { return -position[2]; }
    float yaw = 0, pitch = 0;                             // smoothed, 1024 units a turn
    int32_t view_pitch = 0, view_yaw = 0, view_roll = 0;  // for the player's body
    // Modes 1 and 4: how far the camera still is from its place behind the car (it closes a
    // quarter of it each tick), and the mode, height and offset that place was taken for.
    std::array<float, 3> lag{};
    int32_t placed_mode = 0;
    float placed_height = 0, placed_offset = 0;
};

// Modes 1 and 4 keep the camera this much further back than the offset says: the distance at
// which the game's trailing camera followed a car at full speed.
inline constexpr float kChaseTrail = 45.0f;

// Look-down angle by camera height 0..999.
const std::array<int32_t, 1000>& camera_pitch_table();

// What the camera follows this tick.
struct CameraSubject {
    float x, y, z;
    int32_t heading;
    float road_pitch, road_roll;
};

// Moves the camera for one tick (modes 1, 2 and 4; any other mode is fatal). Returns whether
// the player's body is drawn.
bool step_camera(RaceCamera& cam, const CameraSubject& s);

void reset_camera(RaceCamera& cam);

struct RaceContext;
// The camera of one tick: follows the road, places the view, runs the visibility pass and shows
// the player's body except from inside the car.
void update_camera(RaceContext& ctx);

}  // namespace z8
