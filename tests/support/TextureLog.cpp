// The wrapped texture calls behind TextureLog.h.
#include "TextureLog.h"

// With --wrap, the linker sends calls to glX from other objects to __wrap_glX and resolves
// __real_glX to GL's own function. C linkage keeps the names unmangled so that they match.
extern "C" void __real_glGenTextures(GLsizei n, GLuint* names);
extern "C" void __real_glDeleteTextures(GLsizei n, const GLuint* names);
extern "C" void __real_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h,
                                    GLint border, GLenum format, GLenum type, const void* data);
extern "C" void __real_glGetIntegerv(GLenum name, GLint* values);
extern "C" void __wrap_glGenTextures(GLsizei n, GLuint* names);
extern "C" void __wrap_glDeleteTextures(GLsizei n, const GLuint* names);
extern "C" void __wrap_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h,
                                    GLint border, GLenum format, GLenum type, const void* data);
extern "C" void __wrap_glGetIntegerv(GLenum name, GLint* values);

// Nothing here clears the log, so entries add up across tests in one process.
TextureLog texLog;

extern "C" void __wrap_glGenTextures(GLsizei n, GLuint* names) {
    // GL fills in the names, so they can be read only after this call.
    __real_glGenTextures(n, names);
    for (GLsizei i = 0; i < n; i++) texLog.made.push_back(names[i]);
}
extern "C" void __wrap_glDeleteTextures(GLsizei n, const GLuint* names) {
    // A name deleted twice counts 2, and a 0 in the array is counted too.
    for (GLsizei i = 0; i < n; i++) texLog.deletes[names[i]]++;
    __real_glDeleteTextures(n, names);
}
extern "C" void __wrap_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h,
                                    GLint border, GLenum format, GLenum type, const void* data) {
    // Logged for any target and mipmap level, before GL can reject the call.
    texLog.uploads.push_back({w, h});
    __real_glTexImage2D(target, level, internalFormat, w, h, border, format, type, data);
}
extern "C" void __wrap_glGetIntegerv(GLenum name, GLint* values) {
    __real_glGetIntegerv(name, values);
    // Overwrites GL's answer: with fakeMaxSide 64 the caller reads 64, though GL's real limit is
    // unchanged.
    if (name == GL_MAX_TEXTURE_SIZE && texLog.fakeMaxSide > 0) values[0] = texLog.fakeMaxSide;
}
