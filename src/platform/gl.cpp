// The GL table: filled once from the context's entry points, then read by every drawing call.
#include "platform/gl.h"

#include <SDL.h>

#include <array>
#include <cstring>

#include "platform/fatal.h"
#include "platform/single.h"

namespace z8 {
namespace {

// Same order as the members of GlTable.
constexpr std::array<const char*, kGlFunctionCount> kGlNames = {
    "glViewport",
    "glScissor",
    "glClearColor",
    "glClear",
    "glEnable",
    "glDisable",
    "glHint",
    "glGenTextures",
    "glDeleteTextures",
    "glBindTexture",
    "glTexImage2D",
    "glTexSubImage2D",
    "glTexParameteri",
    "glTexEnvi",
    "glPixelStorei",
    "glMatrixMode",
    "glLoadIdentity",
    "glLoadMatrixf",
    "glMultMatrixf",
    "glOrtho",
    "glBegin",
    "glEnd",
    "glTexCoord2f",
    "glVertex2f",
    "glColor4f",
    "glEnableClientState",
    "glDisableClientState",
    "glVertexPointer",
    "glTexCoordPointer",
    "glDrawElements",
    "glDrawArrays",
    "glDepthFunc",
    "glDepthMask",
    "glBlendFunc",
    "glAlphaFunc",
    "glCullFace",
    "glFrontFace",
    "glFogi",
    "glFogf",
    "glFogfv",
    "glGenBuffers",
    "glDeleteBuffers",
    "glBindBuffer",
    "glBufferData",
    "glReadPixels",
    "glGetError",
    "glGetString",
};

static_assert(sizeof(GlTable) == kGlFunctionCount * sizeof(void*),
              "GlTable must hold exactly the listed function pointers");

// Set at the first window and never cleared: the context lives as long as the process draws.
// Read without a lock, as every GL call nests inside others and must stay one load away.
Once<GlTable>& gl_table() {
    static Once<GlTable> slot;
    return slot;
}

void* sdl_lookup(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

}  // namespace

std::optional<std::string> load_gl(GlLookup lookup) {
    std::array<void*, kGlFunctionCount> found{};
    for (size_t i = 0; i < kGlNames.size(); ++i) {
        found[i] = lookup(kGlNames[i]);
        if (!found[i]) return std::string("OpenGL: ") + kGlNames[i] + " missing";
    }
    GlTable table;
    std::memcpy(&table, found.data(), sizeof table);
    gl_table().set(table);  // a table loaded before stays
    return std::nullopt;
}

std::optional<std::string> load_gl() {
    return load_gl(sdl_lookup);
}

const GlTable& gl() {
    const GlTable* table = gl_table().get_if();
    if (!table) fatal("OpenGL not loaded");
    return *table;
}

bool gl_loaded() {
    return gl_table().get_if() != nullptr;
}

}  // namespace z8
