// Fuzzes what a race takes from hand-editable files: J8.INI's tuning and INFIO.INI's hand-off
// record. The input is both files, split at its first zero byte; whatever they hold, the values
// the race goes on with must lie inside the ranges its tables and divisions take.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "race/settings.h"
#include "xvga/fileio.h"
#include "xvga/inifile.h"

namespace {

// The static initialiser runs once per process: it makes a folder named after the process id, so
// parallel fuzzers don't overwrite each other's files, and makes it the save folder before
// load_race_info is first called.
std::filesystem::path folder() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        auto d = base / ("z8-fuzz-race-ini-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        z8::set_save_dir(d);
        return d;
    }();
    return dir;
}

// Truncating keeps a longer earlier input from leaving its tail behind; the temporary stream
// closes at the end of the statement, so the file is complete before it is read.
void write(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path dir = folder();
    // The zero byte itself goes to neither file: for "AB", 0, "CDE", j8_size is 2 and rest is 3.
    // Without one, J8.INI gets everything and INFIO.INI is written empty.
    const auto* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t j8_size = zero ? static_cast<size_t>(zero - data) : size;
    const size_t rest = zero ? size - j8_size - 1 : 0;
    write(dir / "J8.INI", data, j8_size);
    write(dir / "INFIO.INI", zero ? zero + 1 : data, rest);

    const z8::Tweaks t = z8::read_tweaks(dir / "J8.INI");
    check(t.police_count >= 1 && t.police_count <= z8::kMaxPoliceCount);
    check(t.civil_count >= 1 && t.civil_count <= z8::kMaxCivilCount);
    // A NaN fails both comparisons, so it aborts too.
    for (float s : {t.racer_high_speed, t.racer_low_speed, t.police_speed, t.racer_speed})
        check(s >= 0.0f && s <= z8::kMaxTweakSpeed);
    for (int32_t s : {t.bonus_time, t.time_limits[0], t.time_limits[1], t.time_limits[2]})
        check(s >= 0 && s <= z8::kMaxMinutes * 60);

    z8::RaceInfo info;
    z8::load_race_info(info);
    const z8::RaceSettings s = z8::settings_from_race_info(info);
    check(s.stage >= 0 && s.stage <= 5);
    check(s.money >= 1 && s.money <= 9999);
    bool seen[7] = {};
    for (int32_t p : s.grid) {
        // The range test comes first so that seen[p] stays inside its 7 slots; a repeated position
        // aborts.
        check(p >= 1 && p <= 6 && !seen[p]);
        seen[p] = true;
    }
    check(z8::stage_time_limit(t, s.stage) >= 0);
    for (int32_t chunks : {0, 26, 90, 91, 1000, 200000}) {
        const bool refused = z8::check_road_for_race(chunks, t).has_value();
        // The halving is integer division: 91 chunks take up to 45 police cars, while 90 are
        // refused whatever the count.
        check(refused == (chunks <= 90 || t.police_count > chunks / 2));
    }
    return 0;
}
