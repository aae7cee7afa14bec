// Fuzzes the stage scenery (.OMP) reader and its skip rules.
#include <cstdlib>

#include "race/statobj.h"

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
    return 0;
}
