// The drawing funnel natively (ofRenderer.h): fixed-function OpenGL, each
// call issued at once. Vertices come from client arrays, one glDrawArrays a
// call; the matrices are GL's own stack; the projection is GLU's; text is
// GLUT's bitmap font, placed here at a window pixel and drawn by the window's
// backend; images are 2D textures modulated by the current colour. Called by
// the drawing, image and window modules on the thread that owns the GL
// context.
// Frame buffer objects and glBlendEquation (OpenGL 1.4 / 3.0) are declared
// only with prototypes asked for before the first GL header, which the
// renderer's own header is.
#define GL_GLEXT_PROTOTYPES
#include "ofRenderer.h"

#include "ofAppPlatform.h"     // the backend draws GLUT's glyphs
#include "ofGraphics.h"        // ofBlendMode
#include "ofTransformModel.h"  // the pixel camera's numbers, shared with the page's renderer

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <malloc.h>  // mallopt

#include <cmath>
#include <vector>

// --- Constants ---
// Free memory that the heap keeps at its top rather than giving it back, bytes.
// NOTE: Mesa allocates and frees a buffer for each draw from client memory
// (64 KiB for most); at glibc's default threshold every such free trims the
// heap and the next draw faults the pages in again, which costs more than
// the drawing. 256 MiB keeps them.
static const int kHeapTrimThreshold = 256 << 20;

// --- State ---
static int blendMode = OF_BLENDMODE_DISABLED;  // as rendererBlendMode last set it
static GLint framebufferBefore = 0;            // the buffer drawn into before rendererBeginFramebuffer
static GLint viewportBefore[4] = {0, 0, 0, 0};  // and its viewport, pixels
struct BufferNames {
    GLuint framebuffer, depth;  // a buffer and its depth renderbuffer, deleted together
};
static std::vector<BufferNames> buffers;  // every buffer made and not deleted

// --- Frame ---
void rendererSetupDefaults() {
    mallopt(M_TRIM_THRESHOLD, kHeapTrimThreshold);
    // Positions come from a client vertex array and nothing else; no blending.
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_BLEND);
    blendMode = OF_BLENDMODE_DISABLED;
}

void rendererViewport(int w, int h) {
    glViewport(0, 0, w, h > 0 ? h : 1);
}

void rendererClear(const float rgba[4]) {
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void rendererSetupScreen(int w, int h) {
    const ScreenCamera cam = screenCamera(w, h);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(cam.fovY, cam.aspect, cam.zNear, cam.zFar);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(cam.eyeX, cam.eyeY, cam.eyeZ, cam.eyeX, cam.eyeY, 0, 0, 1, 0);
    // (x, y, z) lands on (x, h - y, z): origin top-left, y down.
    glScalef(1, -1, 1);
    glTranslatef(0, static_cast<float>(-h), 0);
}

void rendererFlush() {
    // Every call has been issued already.
}

// --- Matrices ---
void rendererTranslate(float x, float y, float z) {
    glTranslatef(x, y, z);
}

void rendererScale(float x, float y, float z) {
    glScalef(x, y, z);
}

void rendererRotate(float degrees, float axisX, float axisY, float axisZ) {
    glRotatef(degrees, axisX, axisY, axisZ);
}

void rendererPushMatrix() {
    glPushMatrix();
}

void rendererPopMatrix() {
    glPopMatrix();
}

// --- State ---
void rendererColor(float red, float green, float blue, float alpha) {
    glColor4f(red, green, blue, alpha);
}

void rendererLineWidth(float width) {
    glLineWidth(width);
}

void rendererPointSize(float size) {
    glPointSize(size);
}

void rendererBlendMode(int mode) {
    // Only subtraction changes the equation, and leaving it puts addition
    // back, so smoothing and transparent images blend by alpha whatever came before.
    if ((mode == OF_BLENDMODE_SUBTRACT) != (blendMode == OF_BLENDMODE_SUBTRACT)) {
        glBlendEquation(mode == OF_BLENDMODE_SUBTRACT ? GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD);
    }
    blendMode = mode;
    if (mode == OF_BLENDMODE_DISABLED) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    rendererBlendFunc(mode);
}

void rendererBeginSmoothing() {
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (blendMode == OF_BLENDMODE_SUBTRACT) glBlendEquation(GL_FUNC_ADD);  // put back by the pop
}

void rendererEndSmoothing() {
    glPopAttrib();
}

// --- Drawing ---
void rendererDraw(GLenum mode, const float* vertices, int dims, int count) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(dims, GL_FLOAT, 0, vertices);
    glDrawArrays(mode, 0, count);
}

void rendererBitmapString(const char* text, float x, float y) {
    // Bitmaps are placed in window pixels: project the starting point through
    // the current transforms, then round, so a point that lands a rounding
    // error beside a pixel boundary still starts on its pixel. A window
    // position is always valid, so text that begins off the window still
    // shows the part inside it.
    GLdouble modelview[16], projection[16], wx, wy, wz;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (gluProject(x, y, 0, modelview, projection, viewport, &wx, &wy, &wz) != GL_TRUE) return;
    const int left = static_cast<int>(std::lround(wx));
    const int baseline = static_cast<int>(std::lround(wy));  // window rows count up from the bottom
    ofPlatform.bitmapString(text, left, baseline);
}

// --- Textures ---
unsigned rendererNewTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    return texture;
}

void rendererTextureImage(unsigned texture, int w, int h, const unsigned char* rgba) {
    glPushAttrib(GL_TEXTURE_BIT);  // the binding, restored after
    glBindTexture(GL_TEXTURE_2D, texture);
    // Nearest texel, no mipmaps: each window pixel takes exactly one image pixel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // RGBA rows are whole multiples of 4 bytes: the default unpack alignment
    // fits. The internal format unsized; GL keeps 8 bits a channel for it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPopAttrib();
}

void rendererDeleteTexture(unsigned texture) {
    glDeleteTextures(1, &texture);
}

int rendererMaxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

void rendererDrawTexture(unsigned texture, const float* corners, const float* texCoords, bool bAlphaOver) {
    // Texturing from unit 0, modulated by the current colour; blended as the
    // blend mode says, or by source alpha when that is off and asked for.
    // Depth, culling and lighting stay as the defaults left them (off).
    // Everything changed here is put back.
    const bool bBlend = bAlphaOver && blendMode == OF_BLENDMODE_DISABLED;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (bBlend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);  // the defaults keep it off
    glPopAttrib();
}

// --- Off-screen buffers ---
unsigned rendererNewFramebuffer(unsigned texture, int w, int h) {
    GLint before = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
    GLuint framebuffer = 0, depth = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // A depth buffer, as the window has: without one the driver clips lines
    // another way, and they would light other pixels near the edges.
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const bool bComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(before));
    if (!bComplete) {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &depth);
        return 0;
    }
    buffers.push_back({framebuffer, depth});
    return framebuffer;
}

void rendererDeleteFramebuffer(unsigned framebuffer) {
    for (size_t i = 0; i < buffers.size(); i++) {
        if (buffers[i].framebuffer != framebuffer) continue;
        glDeleteFramebuffers(1, &buffers[i].framebuffer);
        glDeleteRenderbuffers(1, &buffers[i].depth);
        buffers.erase(buffers.begin() + static_cast<long>(i));
        return;
    }
}

void rendererBeginFramebuffer(unsigned framebuffer, int w, int h) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferBefore);
    glGetIntegerv(GL_VIEWPORT, viewportBefore);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    rendererSetupScreen(w, h);  // leaves the model-view current
}

void rendererEndFramebuffer() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebufferBefore));
    glViewport(viewportBefore[0], viewportBefore[1], viewportBefore[2], viewportBefore[3]);
}

void rendererReadFramebuffer(unsigned framebuffer, int w, int h, unsigned char* rgba) {
    GLint before = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(before));
}

// --- Meshes ---
void rendererDrawMesh(GLenum mode, const float* vertices, int count, const float* colors, const float* texCoords,
                      unsigned texture, const unsigned* indices, int indexCount) {
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);  // a colour array leaves the current colour undefined
    const bool bTextured = texture != 0 && texCoords;
    if (bTextured) {
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, texture);
        if (blendMode == OF_BLENDMODE_DISABLED) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    }
    if (colors) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, colors);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    if (indices) {
        glDrawElements(mode, indexCount, GL_UNSIGNED_INT, indices);
    } else {
        glDrawArrays(mode, 0, count);
    }
    if (colors) {
        glDisableClientState(GL_COLOR_ARRAY);  // the defaults keep it off
        glColor4fv(colour);
    }
    if (bTextured) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glPopAttrib();
    }
}

// --- Read-back ---
void rendererReadPixels(int x, int y, int w, int h, unsigned char* rgba) {
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}
