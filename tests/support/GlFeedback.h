// What reaches OpenGL, seen through feedback mode: drawing runs with
// rasterisation off and GL reports each primitive after transformation and
// clipping, with its vertices in window pixels (x right, y UP from the bottom
// row; a drawing-space y lands on windowHeight - y after ofSetupScreen).
//
// Triangles, fans, strips and polygons all come back as GL_POLYGON_TOKEN
// records, one per triangle; lines as one GL_LINE_TOKEN record per segment.
// GL may mark the first segment of a primitive GL_LINE_RESET_TOKEN, but Mesa
// never does, so polylines are recovered by chaining segments end to start.
#pragma once

#include "ofGraphics.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

// A vertex as feedback reports it. GL_2D gives x and y; GL_3D_COLOR also
// the window depth and the colour (RGBA mode).
struct WinPt {
    float x = 0;                 // window pixels, from the left
    float y = 0;                 // window pixels, up from the bottom row
    float depth = 0;             // window depth, 0..1 (GL_3D_COLOR)
    float rgba[4] = {0, 0, 0, 0};  // colour, 0..1 (GL_3D_COLOR)
};

inline std::ostream& operator<<(std::ostream& os, const WinPt& p) {
    return os << "(" << p.x << ", " << p.y << ")";
}

inline bool near(const WinPt& a, const WinPt& b, float tol = 1e-3f) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

struct FbRecord {
    GLenum token = 0;         // GL_POLYGON_TOKEN, GL_LINE(_RESET)_TOKEN, GL_POINT_TOKEN
    std::vector<WinPt> pts;  // window pixels, y up
};

struct Feedback {
    std::vector<FbRecord> records;

    std::vector<FbRecord> polygons() const { return only(GL_POLYGON_TOKEN); }

    // Line segments joined into polylines: a segment that starts where the
    // previous one ended extends it, any other starts a new polyline. A strip
    // and a loop through the same points look alike (the loop ends on its
    // first point), and so do GL_LINES pairs that happen to meet.
    std::vector<std::vector<WinPt>> polylines() const {
        std::vector<std::vector<WinPt>> out;
        for (const FbRecord& r : records) {
            if (r.token != GL_LINE_TOKEN && r.token != GL_LINE_RESET_TOKEN) continue;
            if (r.token == GL_LINE_TOKEN && !out.empty() && near(out.back().back(), r.pts[0])) {
                out.back().push_back(r.pts[1]);
            } else {
                out.push_back(r.pts);
            }
        }
        return out;
    }

private:
    std::vector<FbRecord> only(GLenum token) const {
        std::vector<FbRecord> out;
        for (const FbRecord& r : records) {
            if (r.token == token) out.push_back(r);
        }
        return out;
    }
};

// Run draw() in feedback mode, GL_2D or GL_3D_COLOR, and parse what GL reports.
template <class Draw>
Feedback captureFeedback(Draw draw, GLenum format = GL_2D) {
    static std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), format, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0) << "feedback buffer overflowed";

    Feedback fb;
    const bool bColour = format == GL_3D_COLOR;
    auto vertex = [&](GLint& i) {
        WinPt p;
        p.x = buffer[i];
        p.y = buffer[i + 1];
        if (bColour) {
            p.depth = buffer[i + 2];
            for (int c = 0; c < 4; c++) p.rgba[c] = buffer[i + 3 + c];
        }
        i += bColour ? 7 : 2;  // x, y (, z, RGBA)
        return p;
    };
    for (GLint i = 0; i < n;) {
        FbRecord r;
        r.token = static_cast<GLenum>(buffer[i++]);
        switch (r.token) {
        case GL_POLYGON_TOKEN: {
            const int count = static_cast<int>(buffer[i++]);
            for (int k = 0; k < count; k++) r.pts.push_back(vertex(i));
            break;
        }
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            r.pts.push_back(vertex(i));
            r.pts.push_back(vertex(i));
            break;
        case GL_POINT_TOKEN:
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN:
            r.pts.push_back(vertex(i));
            break;
        case GL_PASS_THROUGH_TOKEN:
            i++;
            break;
        default:
            ADD_FAILURE() << "unknown feedback token " << r.token;
            return fb;
        }
        fb.records.push_back(r);
    }
    return fb;
}

// --- Pixels ---
const int kWinW = 1024;  // the test window's size, pixels
const int kWinH = 768;

// Viewport and pixel projection over the whole test window.
inline void setupPixelScreen() {
    glViewport(0, 0, kWinW, kWinH);
    ofSetupScreen();
}

// Clear the colour buffer to opaque black.
inline void clearBlack() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The pixel under drawing-space point (x, y), y down, after a finished draw.
inline Rgb pixelAt(float x, float y) {
    GLubyte px[4] = {0, 0, 0, 0};
    glFinish();
    glReadPixels(static_cast<GLint>(std::floor(x)), kWinH - 1 - static_cast<GLint>(std::floor(y)), 1, 1,
                 GL_RGBA, GL_UNSIGNED_BYTE, px);
    return Rgb{px[0], px[1], px[2]};
}

// The pixels of the drawing-space rectangle [x, x + w) x [y, y + h) (y down),
// row after row from the top, after a finished draw.
inline std::vector<Rgb> pixelsIn(int x, int y, int w, int h) {
    std::vector<GLubyte> px(static_cast<size_t>(w) * h * 4);
    glFinish();
    glReadPixels(x, kWinH - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    std::vector<Rgb> out;
    for (int row = h - 1; row >= 0; row--) {  // GL's rows run bottom-up
        for (int col = 0; col < w; col++) {
            const GLubyte* p = &px[(static_cast<size_t>(row) * w + col) * 4];
            out.push_back(Rgb{p[0], p[1], p[2]});
        }
    }
    return out;
}
