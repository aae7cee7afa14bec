// The race's scene: what is drawn and heard from the world — the renderer and its meshes, what
// the camera's view takes in, the HUD's page and the race's voices.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "race/hud.h"
#include "race/mapexec.h"
#include "race/render.h"
#include "race/sndfx.h"
#include "res/archive.h"

namespace z8 {

struct RaceScene {
    Renderer renderer;
    std::vector<Mesh> object_meshes;         // Object3d::render indexes this
    std::array<int32_t, 48> kind_texture{};  // texture number of each scenery kind, -1 none

    // What the view takes in: the box and wedge of the last visibility pass, and the road chunks
    // drawn (first .. end - 1).
    VisibilityBox box;
    Wedge wedge;
    int32_t draw_first = 0, draw_end = 0;

    HudState hud;
    bool hud_f5_held = false;
    RaceSound sound;
    std::shared_ptr<const SpriteArchive> sprites;  // GAMESPR
};

struct Car;
struct RaceContext;

// The 3D scene of one frame: the visible objects in pool order, then the visible chunks of the
// draw range. Car bodies the camera is inside are left out.
void draw_scene(const RaceContext& ctx);
// Whether the camera stands in (or right at) the body of `car`.
bool camera_inside_car(const RaceContext& ctx, const Car& car);

}  // namespace z8
