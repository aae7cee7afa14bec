// The end of the game when the connection to the X server breaks (the server stopped or was
// killed): one line on stderr and an immediate exit.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform_state.h"

namespace z8 {
namespace {

// Xlib's default answer prints a few lines and calls exit(), whose handlers run the static
// destructors; those shut SDL down over the dead connection and never return. Nothing can be
// saved or shown any more, so the process ends at once.
[[noreturn]] int on_io_error(void* /*display*/) {
    std::fputs(kDisplayLostText, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::_Exit(kDisplayLostExitCode);
}

}  // namespace

void end_on_display_loss() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // SDL loads Xlib itself; its handle is borrowed for the one function and never closed, as
    // Xlib stays loaded as long as SDL's video does.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler")))
        set(on_io_error);
}

}  // namespace z8
