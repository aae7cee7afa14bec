// mkdemo: writes the synthetic Z8 Avire disc as a folder and, on request, as CD images.
//   mkdemo <folder> [--iso <file.iso>] [--bin <file.bin>] [--mode2]
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/iso_writer.h"
#include "demo/raw_image.h"

// Parses the arguments, writes the demo folder, then builds any images from the regular files at
// that folder's top level. The raw image is converted from the cooked one, so a cooked image is
// made whenever either is asked for. Bad arguments return 2 before anything is written; an
// exception thrown by a later step is printed and returns 1.
int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string folder, iso, bin;
    bool mode2 = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A trailing --iso without a value fails this test and, starting with a dash, ends in the
        // usage branch.
        if (a == "--iso" && i + 1 < argc) {
            iso = argv[++i];
        } else if (a == "--bin" && i + 1 < argc) {
            bin = argv[++i];
        } else if (a == "--mode2") {
            mode2 = true;
        } else if (!a.empty() && a[0] != '-' && folder.empty()) {
            folder = a;
        } else {
            std::fprintf(stderr, "usage: mkdemo <folder> [--iso <file.iso>] [--bin <file.bin>] [--mode2]\n");
            return 2;
        }
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: mkdemo <folder> [--iso <file.iso>] [--bin <file.bin>] [--mode2]\n");
        return 2;
    }
    try {
        z8::demo::write_demo_folder(folder);
        if (!iso.empty() || !bin.empty()) {
            std::vector<fs::path> files;
            for (const auto& e : fs::directory_iterator(folder))
                if (e.is_regular_file()) files.push_back(e.path());
            // With only --bin disc.bin, the cooked image goes to disc.bin.iso.tmp and is removed
            // after the conversion.
            fs::path cooked = iso.empty() ? fs::path(bin + ".iso.tmp") : fs::path(iso);
            z8::demo::write_iso_image(files, "Z8AVIRE", cooked);
            if (!bin.empty()) {
                auto error = z8::demo::convert_to_raw_image(
                    cooked, bin, mode2 ? z8::demo::RawMode::mode2_form1 : z8::demo::RawMode::mode1);
                // Turns the returned error into an exception, so it reaches the same handler as
                // the others.
                if (error) throw std::runtime_error(*error);
                if (iso.empty()) fs::remove(cooked);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdemo: %s\n", e.what());
        return 1;
    }
    std::printf("demo disc written to %s\n", folder.c_str());
    return 0;
}
