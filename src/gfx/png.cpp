// PNG files: stored deflate blocks in one IDAT for the tests' pictures, zlib for screenshots.
#include "gfx/png.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "gfx/screen.h"
#include "platform/fatal.h"
#include "platform/log.h"
#include "platform/sys.h"
#include "res/readfile.h"

namespace z8 {
namespace {

// A stored deflate block gives its length in 16 bits, so 65535 bytes is the most one block can
// carry and store() splits longer data.
constexpr size_t kMaxStoredBlock = 65535;

// Entry n is what byte n leaves after eight shifts, low bit first, through the reflected CRC-32
// polynomial, so that crc32 needs one lookup per byte instead of eight steps.
std::array<uint32_t, 256> make_crc_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// PNG lengths, sizes and checksums, and the checksum that ends a zlib stream, are stored high byte
// first.
void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The array of 5 takes a four-letter literal with its closing zero, so a type of another length
// does not compile; the zero is not written.
void put_chunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
    put_be32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is out, because a chunk's CRC covers its type and data but not the
    // length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, crc32(std::span(out).subspan(start)));
}

// The stored-block zlib stream of the filtered rows.
std::vector<uint8_t> store(const std::vector<uint8_t>& raw) {
    // The zlib header: deflate with a 32 KB window. The two bytes read as one number must divide
    // by 31, and 0x7801 = 30721 = 31 * 991 does.
    std::vector<uint8_t> z = {0x78, 0x01};
    z.reserve(raw.size() + raw.size() / kMaxStoredBlock * 5 + 16);
    size_t at = 0;
    // The body runs at least once, so empty input still gives the final block a deflate stream
    // must end with. 70000 bytes give a block of 65535 with flag 0, then one of 4465 with flag 1.
    do {
        size_t n = std::min(kMaxStoredBlock, raw.size() - at);
        bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        // The length goes low byte first, then its bitwise complement, which a reader compares
        // with it.
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
    } while (at < raw.size());
    // The checksum is of the bytes before packing, not of the blocks around them.
    put_be32(z, adler32(raw));
    return z;
}

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c. Ties go to
// a, then b, and must stay so, as a decoder repeats the same choice. For a = 100, b = 120, c = 100
// the estimate is 120, so b is taken.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Gives every row (filter byte 0, then its bytes) the filter whose output has the smallest sum
// of magnitudes, the usual guess at what deflate packs best.
void filter_rows(std::vector<uint8_t>& raw, size_t row, size_t bpp, int height) {
    // The row above the first one counts as zeros, hence the cleared start of previous.
    std::vector<uint8_t> previous(row, 0), current(row), best(row), trial(row);
    for (int y = 0; y < height; ++y) {
        uint8_t* line = raw.data() + static_cast<size_t>(y) * (row + 1);
        // Predictions use unfiltered bytes, but the row is overwritten in place, so its original
        // is kept here and becomes previous for the next row.
        std::copy_n(line + 1, row, current.begin());
        uint64_t best_cost = UINT64_MAX;
        uint8_t best_filter = 0;
        for (uint8_t f = 0; f < 5; ++f) {
            uint64_t cost = 0;
            for (size_t i = 0; i < row; ++i) {
                const int a = i >= bpp ? current[i - bpp] : 0, b = previous[i],
                          c = i >= bpp ? previous[i - bpp] : 0;
                const int predicted = f == 0   ? 0
                                      : f == 1 ? a
                                      : f == 2 ? b
                                      : f == 3 ? (a + b) / 2
                                               : paeth(a, b, c);
                // The difference wraps modulo 256 and a decoder adds it back the same way, so
                // nothing is lost.
                trial[i] = static_cast<uint8_t>(current[i] - predicted);
                // The byte is weighed as signed: 255 stands for -1 and costs 1, not 255.
                cost += static_cast<uint64_t>(std::abs(static_cast<int8_t>(trial[i])));
            }
            // Strictly smaller, so a tie keeps the lower filter number. Filter 0 beats the
            // starting cost, so best is filled for each row; the swap hands trial an old buffer
            // that the next filter overwrites in full.
            if (cost < best_cost) {
                best_cost = cost;
                best_filter = f;
                best.swap(trial);
            }
        }
        line[0] = best_filter;
        std::copy_n(best.begin(), row, line + 1);
        previous.swap(current);
    }
}

std::vector<uint8_t> deflate(const std::vector<uint8_t>& raw) {
    // compressBound is the worst-case size, so the buffer cannot be too short; compress2 then puts
    // the real length into size, and the resize below cuts the rest.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(size);
    if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return store(raw);  // only a lack of memory fails here; the picture still gets written
    z.resize(size);
    return z;
}

}  // namespace

// The register is inverted on entry and again on exit, so an earlier result passed as crc carries
// on from there: crc32(b, crc32(a)) equals the CRC of a followed by b.
uint32_t crc32(std::span<const uint8_t> data, uint32_t crc) {
    static const std::array<uint32_t, 256> table = make_crc_table();
    uint32_t c = crc ^ 0xffffffffu;
    for (uint8_t b : data) c = table[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// Two running sums, a of the bytes and b of the values of a. Empty data gives 1; the single byte
// 97 makes both sums 98, so the result is 0x00620062.
uint32_t adler32(std::span<const uint8_t> data) {
    constexpr uint32_t kMod = 65521;
    uint32_t a = 1, b = 0;
    // 5552 bytes is the most that can be summed before the 32-bit sums could overflow.
    for (size_t i = 0; i < data.size();) {
        size_t end = std::min(data.size(), i + 5552);
        for (; i < end; ++i) {
            a += data[i];
            b += a;
        }
        a %= kMod;
        b %= kMod;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> encode_png(std::span<const uint8_t> pixels, int width, int height,
                                int bytes_per_pixel, std::span<const uint8_t> palette,
                                PngPacking packing) {
    // Negative widths end here too; the division by width further down relies on this. A negative
    // height only becomes a picture without rows.
    if (width <= 0) fatal("write_png: width 0");
    if (height < 0) height = 0;
    std::vector<uint8_t> out = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a};

    std::vector<uint8_t> header;
    put_be32(header, static_cast<uint32_t>(width));
    put_be32(header, static_cast<uint32_t>(height));
    // Colour types: 3 palette, 2 RGB, 6 RGB with alpha.
    const uint8_t colour_type = bytes_per_pixel == 1 ? 3 : bytes_per_pixel == 4 ? 6 : 2;
    // 8 bits a sample, then the colour type, then zeros for deflate, the standard filter set and
    // no interlacing.
    header.insert(header.end(), {8, colour_type, 0, 0, 0});
    put_chunk(out, "IHDR", header);

    if (bytes_per_pixel == 1) {
        // Always 256 entries: a shorter palette is filled up with black and a longer one is cut.
        std::array<uint8_t, 768> plte{};
        std::copy_n(palette.begin(), std::min(palette.size(), plte.size()), plte.begin());
        put_chunk(out, "PLTE", plte);
    }

    // Filter byte 0 before each row; rows are taken while pixels remain.
    size_t row = static_cast<size_t>(width) * (bytes_per_pixel == 1 ? 1 : colour_type == 6 ? 4 : 3);
    std::vector<uint8_t> raw;
    raw.reserve((row + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        size_t from = static_cast<size_t>(y) * row;
        // Pixels that run out early are no error: missing rows, and the missing end of a partial
        // row, become zeros. With rows of 12 bytes and 20 bytes given, the second row gets 8 bytes
        // and 4 zeros.
        if (from >= pixels.size()) {
            raw.resize(raw.size() + row, 0);
            continue;
        }
        size_t n = std::min(row, pixels.size() - from);
        raw.insert(raw.end(), pixels.begin() + from, pixels.begin() + from + n);
        raw.resize(raw.size() + (row - n), 0);
    }

    std::vector<uint8_t> z;
    if (packing == PngPacking::deflated) {
        // row / width recovers the bytes per pixel actually used (1, 3 or 4), which is how far
        // back the filters find the left neighbour.
        filter_rows(raw, row, row / static_cast<size_t>(width), height);
        z = deflate(raw);
    } else {
        z = store(raw);
    }
    put_chunk(out, "IDAT", z);
    put_chunk(out, "IEND", {});
    return out;
}

std::optional<std::string> write_png(const std::string& path, std::span<const uint8_t> pixels,
                                     int width, int height, int bytes_per_pixel,
                                     std::span<const uint8_t> palette, PngPacking packing) {
    std::vector<uint8_t> file =
        encode_png(pixels, width, height, bytes_per_pixel, palette, packing);
    return write_replacing(path, file);
}

std::optional<std::string> write_screen_png(const std::string& path) {
    // The snapshot is a copy, so the screen's lock is not held while the file is encoded and
    // written.
    auto shot = snapshot();
    return write_png(path, shot->pixels, kScreenW, kScreenH, 1, shot->palette.rgb);
}

void save_screen_png(const std::string& path) {
    if (auto error = write_screen_png(path))
        log_line("screenshot: cannot write " + path + ": " + *error);
}

void save_rgb_png(const std::string& path, std::span<const uint8_t> rgb, int width, int height) {
    // Checked here because encode_png treats such a width as fatal, while this function drops its
    // errors.
    if (width <= 0) return;
    (void)write_png(path, rgb, width, height, 3, {});
}

std::string screenshot_name(const std::tm& when, int n) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
    return std::string("z8avire-") + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
}

ScreenshotWriter::ScreenshotWriter(std::filesystem::path folder) : folder_(std::move(folder)) {}

ScreenshotWriter::~ScreenshotWriter() {
    // Destroying a std::thread that is still joinable ends the program, so the join is required
    // and not just polite.
    if (worker_.joinable()) worker_.join();
}

void ScreenshotWriter::write(std::vector<uint8_t> rgb, int width, int height) {
    // Assigning a new thread over a joinable one would end the program. The wait also puts the
    // earlier file on disk, so the name search below can see it.
    if (worker_.joinable()) worker_.join();
    if (width <= 0 || height <= 0) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Failure is not checked here; it shows up as the worker's write error.
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // The name is chosen here, on the game's thread, once the last picture is on disk.
    std::filesystem::path path;
    for (int n = 1; n < 1000; ++n) {
        path = folder_ / screenshot_name(local, n);
        if (!std::filesystem::exists(path, ec)) break;
    }
    // The pixels move into the closure and the path is copied, so the worker uses neither this
    // object nor the caller's memory.
    worker_ = std::thread([path, rgb = std::move(rgb), width, height] {
        if (auto error = write_png(path.string(), rgb, width, height, 3, {}, PngPacking::deflated))
            log_line("screenshot: cannot write " + path.string() + ": " + *error);
        else
            log_line("screenshot: " + path.string());
    });
}

void install_png_writers() {
    set_screenshot_handler(save_screen_png);
    set_glshot_writer(save_rgb_png);
}

}  // namespace z8
