// The top-level sequence: start-up, the four modes and shutdown.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "main/options.h"
#include "xvga/race_info.h"

namespace z8 {

// Runs the program for the arguments after its name; returns the process exit code.
int run(const std::vector<std::string>& args);

// The made-up result of --fake-race P for 1 <= P <= 6: the player's time and the five drivers'
// positions and times, the drivers filling the positions P leaves free in ascending order.
struct FakeResult {
    int32_t time = 0;
    std::array<int16_t, 5> racer_position{};
    std::array<int32_t, 5> racer_time{};
};
FakeResult fake_result(int32_t position);

// Writes a fake result into `info` as a driven race would (finished, +500 money).
void apply_fake_result(RaceInfo& info, int32_t position);

}  // namespace z8
