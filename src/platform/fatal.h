// Fatal error report and start-up error messages: the two ways the program tells the user it stops.
#pragma once

#include <source_location>
#include <string_view>

namespace z8 {

// Installs the handler that reports broken invariants and uncaught exceptions. Call first in main.
void install_fatal_error_report();

// Reports a broken invariant (stderr and a message box) and ends the process with exit code 101.
// Safe from any thread.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

// Expected start-up failure: the text on stderr, then an error message box titled "Z8 Avire".
void show_error(std::string_view text);

inline constexpr int kFatalExitCode = 101;

}  // namespace z8
