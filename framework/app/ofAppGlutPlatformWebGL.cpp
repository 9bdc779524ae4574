// The GL and GLUT calls that the browser lacks, for the window module's
// platform part in the browser: Emscripten's immediate-mode emulation over
// WebGL 1 has no attribute stack, no glGetDoublev, no window position and no
// bitmaps, and its GLUT no bitmap fonts. The drawing and image modules call
// them as they do natively; here they are made of what the emulation has, so
// that they change the same pixels and the same state:
//   - glPushAttrib/glPopAttrib save and restore the enable, colour-buffer and
//     texture state that the emulation keeps (the list below);
//   - glGetDoublev gives the matrices, as the emulation keeps them;
//   - glWindowPos2i sets the raster position in window pixels and latches the
//     current colour, glBitmap draws a bitmap's set pixels there as
//     whole-pixel quads and moves the raster position on;
//   - glutBitmapCharacter draws GLUT's glyphs (the 8 x 13 font: freeglut's
//     data, app/web/fontData.h) through glBitmap, as GLUT does.
// All of it runs on the thread of the canvas's GL context.
#define GL_GLEXT_PROTOTYPES  // glBlendFuncSeparate, glBlendEquationSeparate
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glut.h>
#include <emscripten.h>

#include "web/fontData.h"

#include <cmath>

// --- Constants ---
static const int kMaxAttribDepth = 16;  // glPushAttrib's stack, as GL's minimum

// The capabilities that GL_ENABLE_BIT saves, among those the emulation keeps
// (it ignores line smoothing and the other desktop-only ones); GL_TEXTURE_2D,
// which the emulation keeps apart, is saved on its own.
static const GLenum kEnableCaps[] = {GL_BLEND,        GL_CULL_FACE,    GL_DEPTH_TEST,          GL_DITHER,
                                     GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_POLYGON_OFFSET_FILL, GL_ALPHA_TEST};
static const int kEnableCapCount = sizeof kEnableCaps / sizeof kEnableCaps[0];

// --- State ---
struct Attributes {
    GLbitfield mask;                     // what glPushAttrib was asked to save
    GLboolean enabled[kEnableCapCount];  // GL_ENABLE_BIT: kEnableCaps in order,
    bool bTexture2D;                     // and 2D texturing of the active unit
    GLboolean bBlend;                    // GL_COLOR_BUFFER_BIT: blending, its function and equation,
    GLint blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha;
    GLint blendEquationRgb, blendEquationAlpha;
    GLboolean colorMask[4];              // the colour mask
    GLfloat clearColor[4];               // and the clear colour
    GLint texture2D;                     // GL_TEXTURE_BIT: the active unit's 2D texture
    GLint envMode;                       // and its environment mode
};
static Attributes attribStack[kMaxAttribDepth];  // what glPushAttrib saved
static int attribDepth = 0;                      // entries in attribStack

static float rasterX = 0;                    // the raster position, window pixels from the bottom-left
static float rasterY = 0;
static float rasterColor[4] = {1, 1, 1, 1};  // the colour latched with it, fractions 0..1

// --- The emulation's own state ---
// Its current colour (what glColor last set), fractions 0..1.
EM_JS(void, currentColor, (float* out), {
    HEAPF32.set(GLImmediate.clientColor, out >> 2);
});

// Whether the active texture unit has 2D texturing on.
EM_JS(int, texture2DEnabled, (), {
    var unit = GLctx.getParameter(GLctx.ACTIVE_TEXTURE) - GLctx.TEXTURE0;
    return GLImmediate.TexEnvJIT.getTexUnitType(unit) == 0x0DE1 ? 1 : 0;  // GL_TEXTURE_2D
});

// --- Helpers ---
static void setEnabled(GLenum cap, bool bOn) {
    if (bOn) {
        glEnable(cap);
    } else {
        glDisable(cap);
    }
}

// The set pixels of a bitmap with its bottom-left corner at window pixel
// (left, bottom): each run of set pixels in a row is one quad of whole
// pixels, so every pixel centre lies half a pixel inside or outside it and
// any rasteriser covers exactly the bitmap's pixels. In the current colour,
// through the viewport (the window's, as the window module sets it).
static void drawBitmapPixels(int left, int bottom, int width, int height, int rowBytes, const GLubyte* bits) {
    GLint viewport[4];
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(viewport[0], viewport[0] + viewport[2], viewport[1], viewport[1] + viewport[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glBegin(GL_QUADS);
    for (int row = 0; row < height; row++) {
        const GLubyte* line = bits + row * rowBytes;
        const float y0 = static_cast<float>(bottom + row), y1 = y0 + 1;
        for (int x = 0; x < width;) {
            if (!(line[x >> 3] & (0x80 >> (x & 7)))) {
                x++;
                continue;
            }
            const int start = x;
            while (x < width && (line[x >> 3] & (0x80 >> (x & 7)))) x++;
            const float x0 = static_cast<float>(left + start), x1 = static_cast<float>(left + x);
            glVertex2f(x0, y0);
            glVertex2f(x1, y0);
            glVertex2f(x1, y1);
            glVertex2f(x0, y1);
        }
    }
    glEnd();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(matrixMode));
}

// glBitmap with rows of rowBytes bytes.
static void bitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove,
                   const GLubyte* bits, int rowBytes) {
    if (bits && width > 0 && height > 0) {
        float saved[4];
        currentColor(saved);
        glColor4f(rasterColor[0], rasterColor[1], rasterColor[2], rasterColor[3]);
        drawBitmapPixels(static_cast<int>(std::floor(rasterX - xorig)), static_cast<int>(std::floor(rasterY - yorig)),
                         width, height, rowBytes, bits);
        glColor4f(saved[0], saved[1], saved[2], saved[3]);
    }
    rasterX += xmove;
    rasterY += ymove;
}

// --- GL ---
extern "C" void glPushAttrib(GLbitfield mask) {
    if (attribDepth == kMaxAttribDepth) return;  // GL reports GL_STACK_OVERFLOW and saves nothing
    Attributes& a = attribStack[attribDepth++];
    a.mask = mask;
    if (mask & GL_ENABLE_BIT) {
        for (int i = 0; i < kEnableCapCount; i++) a.enabled[i] = glIsEnabled(kEnableCaps[i]);
        a.bTexture2D = texture2DEnabled() != 0;
    }
    if (mask & GL_COLOR_BUFFER_BIT) {
        a.bBlend = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_BLEND_SRC_RGB, &a.blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &a.blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &a.blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &a.blendDstAlpha);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &a.blendEquationRgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &a.blendEquationAlpha);
        glGetBooleanv(GL_COLOR_WRITEMASK, a.colorMask);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, a.clearColor);
    }
    if (mask & GL_TEXTURE_BIT) {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &a.texture2D);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &a.envMode);
    }
}

extern "C" void glPopAttrib() {
    if (attribDepth == 0) return;  // GL_STACK_UNDERFLOW
    const Attributes& a = attribStack[--attribDepth];
    if (a.mask & GL_ENABLE_BIT) {
        for (int i = 0; i < kEnableCapCount; i++) setEnabled(kEnableCaps[i], a.enabled[i]);
        setEnabled(GL_TEXTURE_2D, a.bTexture2D);
    }
    if (a.mask & GL_COLOR_BUFFER_BIT) {
        setEnabled(GL_BLEND, a.bBlend);
        glBlendFuncSeparate(static_cast<GLenum>(a.blendSrcRgb), static_cast<GLenum>(a.blendDstRgb),
                            static_cast<GLenum>(a.blendSrcAlpha), static_cast<GLenum>(a.blendDstAlpha));
        glBlendEquationSeparate(static_cast<GLenum>(a.blendEquationRgb), static_cast<GLenum>(a.blendEquationAlpha));
        glColorMask(a.colorMask[0], a.colorMask[1], a.colorMask[2], a.colorMask[3]);
        glClearColor(a.clearColor[0], a.clearColor[1], a.clearColor[2], a.clearColor[3]);
    }
    if (a.mask & GL_TEXTURE_BIT) {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(a.texture2D));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, a.envMode);
    }
}

// NOTE: the matrices only (16 values each); other names leave params as they are.
extern "C" void glGetDoublev(GLenum pname, GLdouble* params) {
    if (pname != GL_MODELVIEW_MATRIX && pname != GL_PROJECTION_MATRIX && pname != GL_TEXTURE_MATRIX) return;
    GLfloat m[16];
    glGetFloatv(pname, m);
    for (int i = 0; i < 16; i++) params[i] = m[i];
}

// A window position is always valid, inside the window or not.
extern "C" void glWindowPos2i(GLint x, GLint y) {
    rasterX = static_cast<float>(x);
    rasterY = static_cast<float>(y);
    currentColor(rasterColor);
}

// Rows as the default unpack state and the current unpack alignment give them.
extern "C" void glBitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove,
                         const GLubyte* bits) {
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    const int rowBytes = ((width + 7) / 8 + alignment - 1) / alignment * alignment;
    bitmap(width, height, xorig, yorig, xmove, ymove, bits, rowBytes);
}

// --- GLUT ---
extern "C" {
void* glutBitmap8By13 = nullptr;  // only its address counts: GLUT_BITMAP_8_BY_13
}

// As GLUT draws one: characters 1 to 255 of a known font, rows of whole bytes
// (an unpack alignment of 1), the raster position moved on by the glyph's width.
extern "C" void glutBitmapCharacter(void* font, int character) {
    if (font != GLUT_BITMAP_8_BY_13 || character < 1 || character > 255) return;
    const SFG_Font& f = fgFontFixed8x13;
    const GLubyte* face = f.Characters[character];
    bitmap(face[0], f.Height, f.xorig, f.yorig, face[0], 0, face + 1, (face[0] + 7) / 8);
}
