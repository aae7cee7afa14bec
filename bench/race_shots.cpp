// Pictures of a race on the demo disc at fixed ticks of a stepped clock, read back from the
// window (as glshot does), to compare the drawing of two builds pixel for pixel.
// Usage: race_shots <output folder> <dashboard 0|1> <tick> [tick ...]
// Run with SDL_VIDEODRIVER=offscreen (or under xvfb-run).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "gfx/png.h"
#include "gfx/screen.h"
#include "platform/clock.h"
#include "platform/sys.h"
#include "race/mod.h"
#include "race/race.h"
#include "xvga/fileio.h"
#include "xvga/inifile.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    using namespace z8;
    if (argc < 4) {
        std::fprintf(stderr, "usage: race_shots <folder> <dashboard 0|1> <tick> [tick ...]\n");
        return 2;
    }
    const fs::path out = argv[1];
    std::set<long> ticks;
    for (int i = 3; i < argc; ++i) ticks.insert(std::strtol(argv[i], nullptr, 10));
    if (auto error = platform_init("race shots", 1, "", false)) {
        std::fprintf(stderr, "race_shots: %s\n", error->c_str());
        return 1;
    }
    const fs::path work = fs::temp_directory_path() / "z8-race-shots";
    fs::create_directories(work / "save");
    fs::create_directories(out);
    if (!fs::exists(work / "demo" / "RCS.IMG")) demo::write_demo_folder(work / "demo");
    set_save_dir(work / "save");
    SteppedClock clock(0, 1000000);
    ScopedClock scoped(clock);
    RaceInfo info = race_info_defaults();
    info.dashboard = static_cast<int16_t>(std::atoi(argv[2]));
    save_race_info(info);
    RaceContext ctx(work / "demo", open_rcs_archive(work / "demo", "RCS"));
    if (auto why = setup_race(ctx, info, true, "fast")) {
        std::fprintf(stderr, "race_shots: the race did not start\n");
        return 1;
    }
    set_glshot_writer([](const std::string& path, std::span<const uint8_t> rgb, int w, int h) {
        if (auto err = write_png(path, rgb, w, h, 3, {}))
            std::fprintf(stderr, "%s\n", err->c_str());
    });
    for (long tick = 0; tick <= *ticks.rbegin(); ++tick) {
        if (ticks.count(tick)) {
            // The script's glshot, taken when this tick's frame is finished.
            const fs::path script = work / "glshot.txt";
            std::FILE* f = std::fopen(script.c_str(), "w");
            std::fprintf(f, "glshot %s\n",
                         (out / ("tick" + std::to_string(tick) + ".png")).c_str());
            std::fclose(f);
            load_script(script.string());
            InputSnapshot input;
            poll_input(input);
        }
        race_tick(ctx, {}, true);
        clock.advance(33);
    }
    ctx.renderer.textures.release_all();
    platform_shutdown();
    return 0;
}
