// Fuzzes the stage scenery (.OMP) reader and its skip rules, then the placement of what it reads
// on the demo disc's stage road: the file stands in for the disc's ETAPPE1.OMP and a headless
// race of stage 1 is set up with scenery detail on, so load_stage_scenery and place_scenery run
// as in the game, and the race runs a few ticks.
#include <cstdlib>

#include "race/statobj.h"
#include "race_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto records = z8::read_omp(z8::Bytes(data, size));
    if (!records) {
        if (size >= 4) std::abort();
        return 0;
    }
    if (4 + 20 * records->size() > size) std::abort();
    for (const z8::OmpRecord& r : *records) {
        if (z8::omp_record_usable(r, 100) && (r.kind < 0 || r.kind > 47 || r.chunk >= 100))
            std::abort();
    }

    z8::fuzz::write_data_file(z8::stage_scenery_file(0), data, size);
    z8::RaceInfo info = z8::race_info_defaults();
    info.stage = 0;
    info.detail = 1;
    const auto ctx = z8::fuzz::headless_race(info, 7, "fast");
    if (!ctx) std::abort();  // the demo disc's stage always starts
    // A few ticks animate the placed objects beside the cars.
    for (int k = 0; k < 10; ++k) z8::fuzz::tick(*ctx);
    return 0;
}
