// Writes the program's icon as PNG files in the sizes of a freedesktop icon theme:
// mkicons DIR NAME gives DIR/{size}x{size}/apps/NAME.png.
#include <filesystem>
#include <iostream>
#include <string>

#include "gfx/icon.h"
#include "gfx/png.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mkicons <dir> <name>\n";
        return 2;
    }
    namespace fs = std::filesystem;
    for (int size : z8::kIconSizes) {
        const std::string s = std::to_string(size);
        const fs::path dir = fs::path(argv[1]) / (s + "x" + s) / "apps";
        std::error_code ec;
        fs::create_directories(dir, ec);
        const fs::path file = dir / (std::string(argv[2]) + ".png");
        if (auto err = z8::write_png(file.string(), z8::draw_icon(size), size, size, 4, {})) {
            std::cerr << "mkicons: " << file.string() << ": " << *err << "\n";
            return 1;
        }
    }
    return 0;
}
