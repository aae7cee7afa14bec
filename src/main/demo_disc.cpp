// The disc is written into a temporary folder beside its place and renamed into it, so that a
// start cut short never leaves half a disc that a later start would take for whole.
#include "main/demo_disc.h"

#include <unistd.h>

#include <exception>
#include <string>
#include <system_error>

#include "demo/demo.h"
#include "platform/fatal.h"
#include "platform/log.h"
#include "res/archive.h"

namespace z8 {
namespace fs = std::filesystem;

std::optional<fs::path> prepare_demo_disc(const fs::path& user_data) {
    const fs::path dir = user_data / "demo";
    if (find_file(dir, "J8MRCS.IND")) return dir;
    const fs::path temp = user_data / ("demo.tmp-" + std::to_string(::getpid()));
    log_line("demo: writing the demo disc into " + dir.string() + " (once)");
    std::error_code ec;
    try {
        fs::remove_all(temp, ec);
        demo::write_demo_folder(temp);
        // Whatever stands in the way is no complete disc (it lacks the archive).
        fs::remove_all(dir, ec);
        fs::rename(temp, dir);
    } catch (const std::exception& e) {
        fs::remove_all(temp, ec);
        show_error("Cannot write the demo disc into " + dir.string() + ": " + e.what());
        return std::nullopt;
    }
    log_line("demo: written");
    return dir;
}

}  // namespace z8
