// The demo disc for the race tests: written once per test program, at its first use, into a
// temporary folder that goes when the program ends.
#pragma once

#include <filesystem>

#include "demo/demo.h"
#include "support/temp_dir.h"

namespace z8::test {

inline const std::filesystem::path& demo_disc() {
    static const TempDir dir;
    [[maybe_unused]] static const bool written = (demo::write_demo_folder(dir.path()), true);
    return dir.path();
}

}  // namespace z8::test
