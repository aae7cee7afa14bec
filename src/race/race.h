// The race context: the one object of a running race (or race view) that every race operation
// takes first — its world, its scene, and the edge where time and input come in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "race/replay.h"
#include "race/scene.h"
#include "race/world.h"
#include "res/archive.h"

namespace z8 {

// 33 ms a tick; more than 200 ms behind, the target restarts from now instead of catching up.
struct FramePacer {
    uint32_t target = 0;
    void start(uint32_t now) { target = now; }
    // The milliseconds to sleep after a tick that ended at `now`.
    uint32_t after_tick(uint32_t now);
};

struct RaceContext : RaceWorld, RaceScene {
    // Seeds the generator with the game clock's wall-clock second.
    RaceContext(std::filesystem::path data_dir, std::shared_ptr<const RcsArchive> archive);
    RaceContext(const RaceContext&) = delete;
    RaceContext& operator=(const RaceContext&) = delete;

    std::filesystem::path data_dir;
    std::shared_ptr<const RcsArchive> archive;  // RCS
    FramePacer pacer;
    InputTape tape;  // records or replays the race's input
};

// The object pools (their fatal names "objects", "anims", "frames", "vertices", "triangles").
void create_pools(RaceContext& ctx, int32_t objects, int32_t anims, int32_t frames,
                  int32_t vertices = kVertexPoolSize, int32_t triangles = kTrianglePoolSize);

}  // namespace z8
