// An off-screen buffer as the framework makes one for ofFbo (through the
// native renderer: an 8-bit RGBA colour texture and a depth buffer), for GL
// tests that draw into it directly. The rasteriser draws into it with its
// rows bottom-up (a window's run top-down), which is what such tests are for.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES  // glBindFramebuffer (OpenGL 3.0); before any GL header
#endif
#include "ofRenderer.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

class OffscreenBuffer {
public:
    // A w x h buffer of transparent black; framebuffer() is 0 when GL refused it.
    OffscreenBuffer(int w, int h) : width(w), height(h), texture(rendererNewTexture()) {
        const std::vector<unsigned char> clear(static_cast<size_t>(w) * h * 4, 0);
        rendererTextureImage(texture, w, h, clear.data());
        name = rendererNewFramebuffer(texture, w, h);
    }
    ~OffscreenBuffer() {
        if (name) rendererDeleteFramebuffer(name);
        rendererDeleteTexture(texture);
    }
    OffscreenBuffer(const OffscreenBuffer&) = delete;
    OffscreenBuffer& operator=(const OffscreenBuffer&) = delete;

    // Drawing goes into it from here, the viewport on all of it (the
    // projection is the caller's); unbind() returns to the window.
    void bind() const {
        glBindFramebuffer(GL_FRAMEBUFFER, name);
        glViewport(0, 0, width, height);
    }
    static void unbind() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

    unsigned framebuffer() const { return name; }
    int w() const { return width; }
    int h() const { return height; }

private:
    int width, height;   // pixels
    unsigned texture;    // its colour
    unsigned name = 0;   // the frame buffer object
};

// Buffers made at their first use, one a size, kept until clear(): for a
// fixture that draws into buffers of a few sizes over and over.
class OffscreenBuffers {
public:
    // The buffer of w x h pixels; a test fails when GL refuses to make it.
    const OffscreenBuffer& of(int w, int h) {
        for (const auto& b : made) {
            if (b->w() == w && b->h() == h) return *b;
        }
        made.push_back(std::make_unique<OffscreenBuffer>(w, h));
        EXPECT_NE(made.back()->framebuffer(), 0u) << "a " << w << " x " << h << " buffer";
        return *made.back();
    }
    void clear() { made.clear(); }

private:
    std::vector<std::unique_ptr<OffscreenBuffer>> made;
};
