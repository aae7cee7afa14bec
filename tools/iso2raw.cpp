// iso2raw: writes a raw 2352-byte-sector copy (.bin) of a cooked ISO image, for testing the
// unpacking of raw images. Usage: iso2raw [--mode2] <in.iso> <out.bin>
#include <cstdio>
#include <string_view>

#include "demo/raw_image.h"

int main(int argc, char** argv) {
    z8::demo::RawMode mode = z8::demo::RawMode::mode1;
    int arg = 1;
    if (arg < argc && std::string_view(argv[arg]) == "--mode2") {
        mode = z8::demo::RawMode::mode2_form1;
        ++arg;
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: iso2raw [--mode2] <in.iso> <out.bin>\n");
        return 2;
    }
    if (auto err = z8::demo::convert_to_raw_image(argv[arg], argv[arg + 1], mode)) {
        std::fprintf(stderr, "iso2raw: %s\n", err->c_str());
        return 1;
    }
    return 0;
}
