// Process entry: the fatal error report first, then the game.
#include <string>
#include <vector>

#include "main/game.h"
#include "platform/fatal.h"

int main(int argc, char** argv) {
    z8::install_fatal_error_report();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return z8::run(args);
}
