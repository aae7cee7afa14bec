// The OpenGL entry points the program uses, fetched through SDL once a context exists: no GL
// library is linked, so every GL call goes through gl().
#pragma once

#include <SDL_opengl.h>

#include <optional>
#include <string>

namespace z8 {

struct GlTable {
    void(GLAPIENTRY* glViewport)(GLint, GLint, GLsizei, GLsizei);
    void(GLAPIENTRY* glScissor)(GLint, GLint, GLsizei, GLsizei);
    void(GLAPIENTRY* glClearColor)(GLclampf, GLclampf, GLclampf, GLclampf);
    void(GLAPIENTRY* glClear)(GLbitfield);
    void(GLAPIENTRY* glEnable)(GLenum);
    void(GLAPIENTRY* glDisable)(GLenum);
    void(GLAPIENTRY* glHint)(GLenum, GLenum);
    void(GLAPIENTRY* glGenTextures)(GLsizei, GLuint*);
    void(GLAPIENTRY* glDeleteTextures)(GLsizei, const GLuint*);
    void(GLAPIENTRY* glBindTexture)(GLenum, GLuint);
    void(GLAPIENTRY* glTexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                   const GLvoid*);
    void(GLAPIENTRY* glTexSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                                      const GLvoid*);
    void(GLAPIENTRY* glTexParameteri)(GLenum, GLenum, GLint);
    void(GLAPIENTRY* glTexEnvi)(GLenum, GLenum, GLint);
    void(GLAPIENTRY* glPixelStorei)(GLenum, GLint);
    void(GLAPIENTRY* glMatrixMode)(GLenum);
    void(GLAPIENTRY* glLoadIdentity)();
    void(GLAPIENTRY* glLoadMatrixf)(const GLfloat*);
    void(GLAPIENTRY* glMultMatrixf)(const GLfloat*);
    void(GLAPIENTRY* glOrtho)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble);
    void(GLAPIENTRY* glBegin)(GLenum);
    void(GLAPIENTRY* glEnd)();
    void(GLAPIENTRY* glTexCoord2f)(GLfloat, GLfloat);
    void(GLAPIENTRY* glVertex2f)(GLfloat, GLfloat);
    void(GLAPIENTRY* glColor4f)(GLfloat, GLfloat, GLfloat, GLfloat);
    void(GLAPIENTRY* glEnableClientState)(GLenum);
    void(GLAPIENTRY* glDisableClientState)(GLenum);
    void(GLAPIENTRY* glVertexPointer)(GLint, GLenum, GLsizei, const GLvoid*);
    void(GLAPIENTRY* glTexCoordPointer)(GLint, GLenum, GLsizei, const GLvoid*);
    void(GLAPIENTRY* glDrawElements)(GLenum, GLsizei, GLenum, const GLvoid*);
    void(GLAPIENTRY* glDrawArrays)(GLenum, GLint, GLsizei);
    void(GLAPIENTRY* glDepthFunc)(GLenum);
    void(GLAPIENTRY* glDepthMask)(GLboolean);
    void(GLAPIENTRY* glBlendFunc)(GLenum, GLenum);
    void(GLAPIENTRY* glAlphaFunc)(GLenum, GLclampf);
    void(GLAPIENTRY* glCullFace)(GLenum);
    void(GLAPIENTRY* glFrontFace)(GLenum);
    void(GLAPIENTRY* glFogi)(GLenum, GLint);
    void(GLAPIENTRY* glFogf)(GLenum, GLfloat);
    void(GLAPIENTRY* glFogfv)(GLenum, const GLfloat*);
    void(GLAPIENTRY* glGenBuffers)(GLsizei, GLuint*);
    void(GLAPIENTRY* glDeleteBuffers)(GLsizei, const GLuint*);
    void(GLAPIENTRY* glBindBuffer)(GLenum, GLuint);
    void(GLAPIENTRY* glBufferData)(GLenum, GLsizeiptr, const GLvoid*, GLenum);
    void(GLAPIENTRY* glReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*);
    GLenum(GLAPIENTRY* glGetError)();
    const GLubyte*(GLAPIENTRY* glGetString)(GLenum);
};

inline constexpr int kGlFunctionCount = 47;

// Looks up a GL function by name; SDL_GL_GetProcAddress in the program.
using GlLookup = void* (*)(const char* name);

// Fetches the 47 functions in table order and stores the table, unless one is stored already.
// Returns "OpenGL: {name} missing" at the first function not found (the table stays absent).
std::optional<std::string> load_gl(GlLookup lookup);
// The same through SDL_GL_GetProcAddress of the current context.
std::optional<std::string> load_gl();

// The stored table; a fatal error when none is loaded.
const GlTable& gl();
bool gl_loaded();

}  // namespace z8
