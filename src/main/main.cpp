// Process entry: the fatal error report and the log first, then the game.
#include <cstdlib>
#include <string>
#include <vector>

#include "main/game.h"
#include "platform/fatal.h"
#include "platform/log.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
    z8::install_fatal_error_report();
    if (auto state = z8::xdg_folder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"),
                                    ".local/state"))
        z8::start_log(*state / "z8avire");
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return z8::run(args);
}
