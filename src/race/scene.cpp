// Drawing the race's 3D scene from the world: the objects in view, then the road chunks in the
// draw range.
#include "race/scene.h"

#include <algorithm>
#include <array>
#include <vector>

#include "race/object3d.h"
#include "race/opponent.h"
#include "race/race.h"
#include "race/render.h"
#include "race/weg.h"
#include "race/world.h"

namespace z8 {

bool camera_inside_car(const RaceContext& ctx, const Car& car) {
    constexpr float kGrow = 1.25f;            // a little round the body: its near faces too
    constexpr float kBelow = 5, kAbove = 25;  // heights of a car body round its position
    const float eye_y = ctx.camera.eye_y();
    if (eye_y < car.y - kBelow || eye_y > car.y + kAbove) return false;
    std::array<Point2, 4> q;
    for (size_t k = 0; k < 4; ++k)
        q[k] = {car.x + kGrow * (car.world_corner_x[k] - car.x),
                car.z + kGrow * (car.world_corner_z[k] - car.z)};
    return point_in_quad(q, {ctx.camera.eye_x(), ctx.camera.eye_z()});
}

void draw_scene(const RaceContext& ctx) {
    const Renderer& r = ctx.renderer;
    begin_scene(r);
    const int32_t n = static_cast<int32_t>(ctx.pools.objects.capacity());
    for (int32_t i = 0; i < n; ++i) {
        const Object3d& obj = ctx.pools.objects[i];
        if (!obj.in_use || !obj.visible || obj.render < 0) continue;
        // A car the camera has come into (a knock in the in-car view, a car close behind the
        // chase camera) would fill the screen with the inside of its body: it is not drawn.
        if (obj.anim_kind == kAnimCarBody && obj.car > 0 &&
            obj.car < static_cast<int32_t>(ctx.cars.size()) &&
            camera_inside_car(ctx, ctx.cars[static_cast<size_t>(obj.car)]))
            continue;
        draw_mesh(r, ctx.object_meshes[static_cast<size_t>(obj.render)], &obj.matrix);
    }
    const Road& road = ctx.road;
    if (road.loaded) {
        std::vector<PlacedMesh> chunks;
        const int32_t end = std::min(ctx.draw_end, road.chunk_count);
        for (int32_t k = std::max(ctx.draw_first, 0); k < end; ++k) {
            const RoadChunk& chunk = road.chunks[static_cast<size_t>(k)];
            if (!chunk.visible || chunk.mesh < 0) continue;
            chunks.push_back({&road.meshes[static_cast<size_t>(chunk.mesh)], nullptr});
        }
        // The objects first, as before: a car's wheels touch the road at its very depth.
        draw_meshes_by_texture(r, chunks);
    }
    end_scene(r);
}

}  // namespace z8
