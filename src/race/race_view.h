// The race view: a camera flying along a stage's road at four chunks a second, showing the road,
// the stage's scenery, the sky dome and the background picture until Escape.
#pragma once

#include <cstdint>
#include <memory>

#include "race/race.h"
#include "race/render.h"
#include "race/weg.h"
#include "xvga/game_context.h"

namespace z8 {

// The flight along the road: t in chunks, advanced by the clock.
struct Flight {
    float t = 0;
    // Advances by elapsed_ms (0.004 chunks a millisecond) and returns the chunk o; starts again
    // at chunk 0 when o reaches chunk_count - 2.
    int32_t advance(uint32_t elapsed_ms, int32_t chunk_count);
};

struct ViewCamera {
    float x = 0, y = 0, z = 0;
    Mat4 rotation = identity_matrix();
    Mat4 translation = identity_matrix();
};
// The camera above chunk o at fraction f = t - o: 25 units up and 60 units along l.
ViewCamera race_view_camera(const Road& road, int32_t o, float t);

// Half the side of the square around the camera in which objects are drawn.
inline constexpr int32_t kRaceViewReach = 4000;

// Set-up of the race view's world for a stage (archive, pools, textures, road, the
// "race view: ..." line, scenery textures, sky, the stage's scenery). Null when it cannot start
// (the reason printed); a missing texture or model is fatal.
std::unique_ptr<RaceContext> open_race_view(const GameContext& context, int32_t stage);
// One frame: the flight advanced by elapsed_ms, camera, visibility, objects and road.
void draw_race_view_frame(RaceContext& ctx, Flight& flight, uint32_t elapsed_ms);

// Runs the race view of stage index `stage`; 0 after a normal end, 1 when it did not start.
int race_view(const GameContext& context, int32_t stage);

}  // namespace z8
