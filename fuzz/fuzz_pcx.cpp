// Fuzzes the PCX decoder.
#include <cstdlib>

#include "res/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = z8::decode_pcx(z8::Bytes(data, size));
    if (image && image->pixels.size() != uint64_t{image->width} * image->height) std::abort();
    return 0;
}
