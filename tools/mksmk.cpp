// mksmk: writes a made-up Smacker movie (test patterns and a sound track), e.g. as fuzzer seeds
// or to compare players.
//   mksmk <out.smk> [--size W H] [--frames N] [--seed S] [--ms MS] [--sound CHANNELS BITS RATE]
//         [--raw] [--ring]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "demo/smk_patterns.h"
#include "demo/smk_writer.h"

namespace {

// Turns command-line options into a movie of generated frames with an optional generated sound
// track, and writes it to one file. Each option's values are range-checked while parsing, so the
// narrowing casts before the movie is built rely on those limits. The movie is built whole in
// memory before the output file is opened. Bad arguments return 2, a failed write 1.
int usage() {
    std::fprintf(stderr,
                 "usage: mksmk <out.smk> [--size W H] [--frames N] [--seed S] [--ms MS]\n"
                 "             [--sound CHANNELS BITS RATE] [--raw] [--ring]\n");
    return 2;
}

// Accepts only text that is a decimal number to its end: "12x" stops at the x and fails, and empty
// text leaves end at text. The parsed value is stored in out even on failure, so callers must
// check the result.
bool number(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == 0 && out >= low && out <= high;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    long width = 64, height = 48, frames = 10, seed = 1, ms = 66;
    long channels = 0, bits = 16, rate = 22050;
    bool raw = false, ring = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument by advancing the loop's own i, so chained calls read consecutive
        // values and stop at the first bad or absent one.
        auto arg = [&](long low, long high, long& value) {
            return i + 1 < argc && number(argv[++i], low, high, value);
        };
        bool ok = true;
        if (a == "--size")
            ok = arg(4, 4096, width) && arg(4, 4096, height);
        else if (a == "--frames")
            ok = arg(1, 10000, frames);
        else if (a == "--seed")
            ok = arg(0, 1L << 31, seed);
        else if (a == "--ms")
            ok = arg(1, 10000, ms);
        else if (a == "--sound")
            ok = arg(1, 2, channels) && arg(8, 16, bits) && (bits == 8 || bits == 16) &&
                 arg(1000, 0xFFFFFF, rate);
        else if (a == "--raw")
            raw = true;
        else if (a == "--ring")
            ring = true;
        else if (!a.empty() && a[0] != '-' && out.empty())
            out = a;
        else
            ok = false;
        if (!ok) return usage();
    }
    if (out.empty()) return usage();

    const auto w = static_cast<int>(width), h = static_cast<int>(height);
    z8::demo::SmkAudio audio;
    // Zero channels means no --sound was given, and the writer then gets a null audio pointer. The
    // sound's length matches the movie's: 22050 Hz, 10 frames of 66 ms give 22050 * 10 * 66 / 1000
    // = 14553. Dividing last matters, as 66 / 1000 alone would be 0.
    if (channels) {
        audio.channels = static_cast<int>(channels);
        audio.bits = static_cast<int>(bits);
        audio.rate = static_cast<int32_t>(rate);
        audio.compressed = !raw;
        audio.samples =
            z8::demo::pattern_sound(static_cast<uint32_t>(seed),
                                    static_cast<size_t>(rate * frames * ms / 1000), audio.channels);
    }
    const auto movie = z8::demo::write_smk(
        {w, h, static_cast<int32_t>(ms), ring},
        z8::demo::pattern_frames(static_cast<uint32_t>(seed), w, h, static_cast<int>(frames)),
        channels ? &audio : nullptr);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(movie.data()),
               static_cast<std::streamsize>(movie.size()));
    // A failed open leaves the stream in a failed state, so this test reports that too.
    if (!file) {
        std::fprintf(stderr, "mksmk: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
