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
// multiplied by the current colour, blended over what is below when bBlend.
void rendererDrawTexture(unsigned texture, const float* corners, const float* texCoords, bool bBlend);

// --- Read-back ---
// The w x h pixels with bottom-left corner (x, y) in window pixels (rows
// from the bottom, as GL counts them) into rgba, 4 bytes a pixel, rows
// bottom-up; the region lies inside the window.
void rendererReadPixels(int x, int y, int w, int h, unsigned char* rgba);
