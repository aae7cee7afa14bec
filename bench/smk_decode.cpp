// smk_decode: decodes every video frame of a Smacker file and prints the frame count. The
// whole-process side of bench_smacker, started the same way as ffmpeg.
//   smk_decode <file.smk>
#include <cstdio>
#include <filesystem>

#include "res/archive.h"
#include "res/smacker.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: smk_decode <file.smk>\n");
        return 2;
    }
    const std::filesystem::path path = argv[1];
    auto bytes = z8::read_file(path.parent_path().empty() ? "." : path.parent_path(),
                               path.filename().string());
    if (!bytes) {
        std::fprintf(stderr, "smk_decode: cannot read %s\n", argv[1]);
        return 1;
    }
    auto movie = z8::open_smacker(std::move(*bytes));
    if (!movie) {
        std::fprintf(stderr, "smk_decode: %s is not a Smacker movie\n", argv[1]);
        return 1;
    }
    int frames = 0;
    while (z8::decode_next_frame(*movie)) ++frames;
    std::printf("%d frames\n", frames);
    return frames == movie->frame_count ? 0 : 1;
}
