// The drawing funnel: every pixel the framework draws goes through these
// calls, from the drawing module, the image module and the window's frame
// loop. One source file per platform implements them, and the build picks
// one: ofRendererGL.cpp issues the fixed-function GL calls at once (client
// vertex arrays, GL's matrix stack), ofRendererWebGL.cpp is the page's own
// WebGL renderer, which transforms vertices itself and draws them in
// batches. Internal to the framework: not installed.
//
// Vertices are in drawing units (window pixels after rendererSetupScreen,
// origin top-left, y down), transformed by the current model-view matrix.
// Colours are fractions 0..1. All calls need the current GL context.
#pragma once

#include "ofGraphics.h"  // ofBlendMode

#include <GL/gl.h>  // GLenum: primitive modes

// --- Frame ---
// The state the framework draws with; once per GL context: positions from a
// vertex array and nothing else, no blending, no smoothing.
void rendererSetupDefaults();
// The viewport of a frame, w x h window pixels (a height of 0 counts as 1).
void rendererViewport(int w, int h);
// Clear colour and depth to rgba.
void rendererClear(const float rgba[4]);
// Load the pixel projection and camera for a w x h window (h >= 1): one
// unit is one pixel in the plane z = 0, origin top-left, y down.
void rendererSetupScreen(int w, int h);
// Everything drawn so far reaches the frame buffer: before a swap and a read-back.
void rendererFlush();

// --- Matrices --- (the model-view matrix; angles in degrees)
void rendererTranslate(float x, float y, float z);
void rendererScale(float x, float y, float z);
void rendererRotate(float degrees, float axisX, float axisY, float axisZ);
void rendererPushMatrix();
void rendererPopMatrix();

// --- State ---
void rendererColor(float red, float green, float blue, float alpha);  // each 0..1
void rendererLineWidth(float width);                                  // pixels
void rendererPointSize(float size);                                   // pixels across
// How what is drawn from now on combines with what is below: an
// ofBlendMode (ofGraphics.h), OF_BLENDMODE_DISABLED at start.
void rendererBlendMode(int mode);
// GL's blend factors for a mode other than OF_BLENDMODE_DISABLED, the one
// table of both renderers (subtraction reverses the equation as well).
inline void rendererBlendFunc(int mode) {
    switch (mode) {
    case OF_BLENDMODE_ALPHA: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    case OF_BLENDMODE_ADD:
    case OF_BLENDMODE_SUBTRACT: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
    case OF_BLENDMODE_MULTIPLY: glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA); break;
    case OF_BLENDMODE_SCREEN: glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE); break;
    default: break;
    }
}
// Anti-aliased lines and outlines, blended, from begin to end; begins and
// ends pair up, and nothing else changes the blending in between.
void rendererBeginSmoothing();
void rendererEndSmoothing();

// --- Drawing ---
// `count` vertices of `dims` (2 or 3) floats each as GL's primitive `mode`
// (GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP, GL_TRIANGLES,
// GL_TRIANGLE_STRIP or GL_TRIANGLE_FAN) in the current colour; lines in the
// current width, points in the current size. The array may be reused at once.
void rendererDraw(GLenum mode, const float* vertices, int dims, int count);
// GLUT's 8 x 13 bitmap text in the current colour, its first baseline
// starting at (x, y) projected to the nearest window pixel; glyphs unscaled
// and unrotated, '\n' 14 pixels down.
void rendererBitmapString(const char* text, float x, float y);

// --- Textures --- (8-bit RGBA pixels, rows top-down)
// A new texture name (never 0), or the pixels of texture `texture` replaced
// by w x h new ones; nearest-texel filtering, edges clamped.
unsigned rendererNewTexture();
void rendererTextureImage(unsigned texture, int w, int h, const unsigned char* rgba);
void rendererDeleteTexture(unsigned texture);
// The largest width or height of a texture, pixels.
int rendererMaxTextureSize();
// A quad of texture `texture`: four corners (x, y) and their texture
// coordinates (s, t), clockwise from the top-left, as a triangle fan;
// multiplied by the current colour, and blended as the blend mode says or,
// when that is off, by the texels' alpha over what is below if bAlphaOver.
void rendererDrawTexture(unsigned texture, const float* corners, const float* texCoords, bool bAlphaOver);
// The same quad as the w x h rectangle at (x, y), drawing units.
inline void rendererDrawTextureRect(unsigned texture, float x, float y, float w, float h, const float* texCoords,
                                    bool bAlphaOver) {
    const float corners[8] = {x, y, x + w, y, x + w, y + h, x, y + h};
    rendererDrawTexture(texture, corners, texCoords, bAlphaOver);
}

// --- Off-screen buffers ---
// A frame buffer whose colour goes into texture `texture` (w x h pixels,
// filled once with rendererTextureImage), with a depth buffer as the
// window's; 0 when GL cannot make one.
unsigned rendererNewFramebuffer(unsigned texture, int w, int h);
void rendererDeleteFramebuffer(unsigned framebuffer);
// Drawing goes into `framebuffer` (w x h pixels) from here to
// rendererEndFramebuffer, in its own pixel space (the projection of
// rendererSetupScreen for w x h, the model-view's top replaced by its camera:
// the caller pushes the model-view first); the viewport, the projection and
// the buffer drawn into before are put back at the end. Begins and ends pair
// up and do not nest.
void rendererBeginFramebuffer(unsigned framebuffer, int w, int h);
void rendererEndFramebuffer();
// The w x h pixels of `framebuffer` into rgba, 4 bytes a pixel, rows bottom-up.
void rendererReadFramebuffer(unsigned framebuffer, int w, int h, unsigned char* rgba);

// --- Meshes ---
// `count` vertices of 3 floats as GL's primitive `mode` (as rendererDraw),
// in one draw: through `indices` (indexCount of them, each below count) when
// not null; each vertex's colour from `colors` (4 floats 0..1 a vertex)
// when not null, else the current colour; textured by `texture` at
// `texCoords` (2 floats a vertex) when texture is not 0, multiplied by the
// colour, and blended as rendererDrawTexture blends with bAlphaOver. The
// current colour is as before afterwards.
void rendererDrawMesh(GLenum mode, const float* vertices, int count, const float* colors, const float* texCoords,
                      unsigned texture, const unsigned* indices, int indexCount);

// --- Read-back ---
// The w x h pixels with bottom-left corner (x, y) in window pixels (rows
// from the bottom, as GL counts them) into rgba, 4 bytes a pixel, rows
// bottom-up; the region lies inside the window.
void rendererReadPixels(int x, int y, int w, int h, unsigned char* rgba);
