// Fatal error report and start-up error messages: the two ways the program tells the user it stops.
#pragma once

#include <string_view>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace z8 {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// clang before 15 lacks the builtin behind std::source_location; the older builtins give the same.
struct SourceLocation {
    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            unsigned line = __builtin_LINE(),
                                            unsigned column = __builtin_COLUMN()) {
        SourceLocation l;
        l.file_ = file, l.line_ = line, l.column_ = column;
        return l;
    }
    constexpr const char* file_name() const { return file_; }
    constexpr unsigned line() const { return line_; }
    constexpr unsigned column() const { return column_; }

private:
    const char* file_ = "";
    unsigned line_ = 0, column_ = 0;
};
#endif

// Installs the handler that reports broken invariants and uncaught exceptions. Call first in main.
void install_fatal_error_report();

// Reports a broken invariant (stderr and a message box) and ends the process with exit code 101.
// Safe from any thread.
[[noreturn]] void fatal(std::string_view message, SourceLocation where = SourceLocation::current());

// Expected start-up failure: the text on stderr, then an error message box titled "Z8 Avire".
void show_error(std::string_view text);

inline constexpr int kFatalExitCode = 101;

// Set (to anything but "0") in the environment, the reports stay on stderr and no box opens. The
// test programs set it for themselves and every process they start.
inline constexpr const char* kNoMessageBoxVariable = "Z8_NO_MESSAGE_BOX";

}  // namespace z8
