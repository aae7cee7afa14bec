// An independent PNG decoder for the tests: Python's zlib and struct, run as a child process.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace z8 {

// Decodes with Python's zlib and struct, undoing the five row filters; writes
// "w h colour_type" and the raw bytes (palette first, then the unfiltered rows) for the test to
// compare.
inline std::vector<uint8_t> decode_with_python(const std::filesystem::path& png,
                                               const std::filesystem::path& out,
                                               std::string& header) {
    const char* script = R"(
import sys, struct, zlib
d = open(sys.argv[1], 'rb').read()
assert d[:8] == b'\x89PNG\r\n\x1a\n'
at, plte, idat = 8, b'', b''
while at < len(d):
    n, t = struct.unpack('>I4s', d[at:at + 8])
    body = d[at + 8:at + 8 + n]
    assert struct.unpack('>I', d[at + 8 + n:at + 12 + n])[0] == zlib.crc32(t + body)
    if t == b'IHDR': w, h, depth, ct = struct.unpack('>IIBB', body[:10])
    if t == b'PLTE': plte = body
    if t == b'IDAT': idat += body
    at += 12 + n
raw = zlib.decompress(idat)
bpp = {3: 1, 2: 3, 6: 4}[ct]
stride = w * bpp
rows, prev = bytearray(), bytearray(stride)
for y in range(h):
    f = raw[y * (stride + 1)]
    row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = row[i - bpp] if i >= bpp else 0
        b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
        if f == 0: p = 0
        elif f == 1: p = a
        elif f == 2: p = b
        elif f == 3: p = (a + b) // 2
        elif f == 4:
            q = a + b - c
            pa, pb, pc = abs(q - a), abs(q - b), abs(q - c)
            p = a if pa <= pb and pa <= pc else b if pb <= pc else c
        else: raise ValueError('filter %d' % f)
        row[i] = (row[i] + p) & 255
    rows += row
    prev = row
rows = bytes(rows)
open(sys.argv[2], 'wb').write(plte + rows)
print(w, h, ct, len(plte))
)";
    std::filesystem::path py = out.parent_path() / "decode.py";
    test::write_file(py, script);
    std::filesystem::path text = out.parent_path() / "decode.txt";
    std::string cmd = "python3 '" + py.string() + "' '" + png.string() + "' '" + out.string() +
                      "' > '" + text.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    header = test::read_text(text);
    std::string bytes = test::read_text(out);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace z8
