// Fuzzes the PCX decoder: a picture it accepts has its claimed size, and no more pixels than its
// data could fill (63 for every run byte pair), so no file is worth more than 63 times its size.
#include <cstdlib>

#include "res/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = z8::decode_pcx(z8::Bytes(data, size));
    if (!image) return 0;
    if (image->pixels.size() != uint64_t{image->width} * image->height) std::abort();
    const size_t data_bytes = size - 897;  // between the header and the palette
    if (image->pixels.size() > 63 * ((data_bytes + 1) / 2)) std::abort();
    return 0;
}
