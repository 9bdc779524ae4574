// Every texture the code under test makes, deletes and uploads, and GL's
// texture limit as it is told: executables that link TextureLog.cpp are
// linked with -Wl,--wrap=glGenTextures,--wrap=glDeleteTextures,
// --wrap=glTexImage2D,--wrap=glGetIntegerv, and the real GL still does the work.
#pragma once

#include <GL/gl.h>

#include <map>
#include <utility>
#include <vector>

struct TextureLog {
    std::vector<GLuint> made;                    // names from glGenTextures, in order
    std::map<GLuint, int> deletes;               // glDeleteTextures calls per name
    std::vector<std::pair<int, int>> uploads;    // glTexImage2D sizes, in order
    int fakeMaxSide = 0;                         // GL_MAX_TEXTURE_SIZE as reported; 0: GL's own
};
extern TextureLog texLog;
