// PCX writer. Lines are padded to an even byte count, as the format's readers expect.
#include "demo/pcx_writer.h"

#include <algorithm>
#include <stdexcept>

#include "res/bytes.h"

namespace z8::demo {

std::vector<uint8_t> write_pcx(const Picture& p) {
    if (p.width == 0 || p.height == 0 || p.pixels.size() != size_t{p.width} * p.height)
        throw std::runtime_error("pcx: picture size does not match its pixels");
    const uint16_t bytes_per_line = static_cast<uint16_t>((p.width + 1) & ~1);
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version 3.0 with palette
    out[2] = 1;   // run-length encoded
    out[3] = 8;   // bits per pixel
    put_u16(&out[8], static_cast<uint16_t>(p.width - 1));
    put_u16(&out[10], static_cast<uint16_t>(p.height - 1));
    put_u16(&out[12], 72);
    put_u16(&out[14], 72);
    out[65] = 1;  // planes
    put_u16(&out[66], bytes_per_line);
    put_u16(&out[68], 1);  // colour palette
    std::vector<uint8_t> line(bytes_per_line, 0);
    for (uint16_t y = 0; y < p.height; ++y) {
        std::copy_n(p.pixels.begin() + size_t{y} * p.width, p.width, line.begin());
        // Runs never cross a line; values of 192 and up always need a run byte.
        size_t x = 0;
        while (x < line.size()) {
            uint8_t v = line[x];
            size_t run = 1;
            while (x + run < line.size() && line[x + run] == v && run < 63) ++run;
            if (run > 1 || v >= 192) {
                out.push_back(static_cast<uint8_t>(0xC0 | run));
                out.push_back(v);
            } else {
                out.push_back(v);
            }
            x += run;
        }
    }
    out.push_back(12);
    out.insert(out.end(), p.palette.begin(), p.palette.end());
    return out;
}

}  // namespace z8::demo
