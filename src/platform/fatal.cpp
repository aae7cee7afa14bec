// Every fatal error ends here: a report on stderr, a message box for users without a console, exit 101.
#include "platform/fatal.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/log.h"

namespace z8 {
namespace {

// Whether a report is under way; any thread may fail while another reports.
std::atomic<bool>& reporting() {
    static std::atomic<bool> flag{false};
    return flag;
}

// Tests (and anything they start) turn the box off: it would wait for a click that never comes.
bool message_boxes_off() {
    const char* off = std::getenv(kNoMessageBoxVariable);
    return off && *off && std::string_view(off) != "0";
}

void show_box(const std::string& text) {
    if (message_boxes_off()) return;
    // A failure to show the box (no display) only leaves the stderr report.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Z8 Avire", text.c_str(), nullptr);
}

[[noreturn]] void report_and_exit(std::string_view message, const char* file, unsigned line,
                                  unsigned column) {
    // A second fatal error while the first is being shown (another thread, or the box itself
    // failing badly) must not recurse; it waits for the first report to end the process, in a
    // real sleep: a stepped clock's sleep passes no time and would spin on a core meanwhile.
    if (reporting().exchange(true)) {
        for (;;) SDL_Delay(1000);
    }
    std::string where = std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column);
    // The plain report, as a console user would expect from a crashing program.
    std::fprintf(stderr, "z8avire: fatal error at %s: %.*s\n", where.c_str(),
                 static_cast<int>(message.size()), message.data());
    std::string text = "Z8 Avire stopped with an error:\n\n" + where + ": " + std::string(message);
    if (auto log = log_path()) text += "\n\nWhat happened before is in " + log->string() + ".";
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    show_box(text);
    std::_Exit(kFatalExitCode);
}

[[noreturn]] void on_terminate() {
    std::string message = "uncaught exception";
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            message = std::string("uncaught exception: ") + e.what();
        } catch (...) {
        }
    }
    report_and_exit(message, "<terminate>", 0, 0);
}

}  // namespace

void install_fatal_error_report() { std::set_terminate(on_terminate); }

void fatal(std::string_view message, SourceLocation where) {
    report_and_exit(message, where.file_name(), where.line(), where.column());
}

void show_error(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
    show_box(std::string(text));
}

}  // namespace z8
