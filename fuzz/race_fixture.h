// What the race fuzzers share: the demo disc written once per process into a folder of its own
// (the targets overwrite its road and scenery files with the fuzzed ones), the disc's race
// archive, a stepped clock, and a race set up headless as the game sets it up.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "demo/demo.h"
#include "platform/clock.h"
#include "race/mod.h"
#include "race/race.h"
#include "res/archive.h"
#include "xvga/race_info.h"

namespace z8::fuzz {

class DemoFolder {
  public:
    DemoFolder()
        : path_(std::filesystem::temp_directory_path() / ("z8fuzz-" + std::to_string(::getpid()))) {
        demo::write_demo_folder(path_);
    }
    ~DemoFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline const std::filesystem::path& demo_folder() {
    static const DemoFolder folder;
    return folder.path();
}

// The race's clock: a fixed start, stepped by hand, so no input waits for the wall clock.
inline SteppedClock& race_clock() {
    static SteppedClock clock{0, 1000000};
    static const ScopedClock scoped{clock};
    return clock;
}

inline void write_data_file(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(demo_folder() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A race of `info` on `archive` (the demo disc's RCS when null) set up without graphics; null
// when set-up refuses it.
inline std::unique_ptr<RaceContext> headless_race(RaceInfo& info, uint32_t seed,
                                                  const char* autopilot,
                                                  std::shared_ptr<const RcsArchive> archive = {}) {
    race_clock() = SteppedClock{0, 1000000};
    if (!archive) {
        static const std::shared_ptr<const RcsArchive> demo =
            open_rcs_archive(demo_folder(), "RCS");
        archive = demo;
    }
    return set_up_headless_race(demo_folder(), info, seed, autopilot, nullptr, std::move(archive));
}

inline void tick(RaceContext& ctx, const RaceKeys& keys = {}) {
    headless_tick(ctx, race_clock(), keys);
}

}  // namespace z8::fuzz
