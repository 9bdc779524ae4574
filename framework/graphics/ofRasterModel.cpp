// The raster model: which pixels the native rasteriser lights for an aliased
// line or point (see ofRasterModel.h). It follows the native pipeline step by
// step, in the same float and fixed-point arithmetic, so that ties fall the
// same way:
//   1. clipping against the view volume, in clip coordinates (w = 1), and the
//      viewport transform of a cut end point;
//   2. the line set-up: the diamond-exit rule moves each end to where the
//      line leaves that end's pixel diamond, the line becomes a quad (x-major:
//      vertical ends, `width` tall; y-major: horizontal ends, `width` wide) on
//      a 1/256-pixel grid, with pixel centres on the integers;
//   3. coverage: a pixel centre is in when it is strictly inside all four
//      edge equations, or on a left or bottom edge (the fill rule), and inside
//      the quad's bounding box and the viewport.
// The rasteriser works with y down from the top row ("device" rows below);
// GL window rows are flipped on the way in and out. Called by renderers that
// draw lines and points as rectangles; keeps no state.
#include "ofRasterModel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

// --- Constants ---
static const int kSubpixelBits = 8;                 // the rasteriser's fixed point: 1/256 pixel
static const int kSubpixelOne = 1 << kSubpixelBits;
static const float kPixelOffset = 0.5f;             // pixel centres at .5 (GL's half-pixel centres)
static const int kBottomEdgeRule = 1;               // y down in the device, so GL's bottom edges are its lower ones
static const float kMinLineWidth = 1.0f;            // the driver's line width range
static const float kMaxLineWidth = 255.0f;
static const float kMaxPointSize = 255.0f;          // the driver's point size range
static const int64_t kNoBound = -(int64_t(1) << 40);  // a floor no run reaches (runs are < 2^31 pixels)

// --- State ---
// None: every call works on its arguments alone.

// --- Helpers ---
namespace {

// A vertex after the vertex stage: clip coordinates (w = 1) and device
// position (pixels, y down from the top row).
struct Vertex {
    float cx, cy;   // clip coordinates, -1..1 inside the view volume
    float dx, dy;   // device position
    unsigned mask;  // outside bits: 1 right, 2 left, 4 top, 8 bottom (clip y up)
};

// The line's quad on the subpixel grid, device coordinates, corners in order.
struct Quad {
    int x[4], y[4];
    bool bXMajor;  // ends vertical (one run per column), else horizontal (one per row)
};

// One edge equation: a pixel centre (px, py) is on the inner side when
// c + dy * py - dx * px > 0 (dx, dy already in whole-pixel steps).
struct Edge {
    int64_t c, dx, dy;
};

// Pixel rectangle, inclusive, device rows.
struct Box {
    int x0, y0, x1, y1;
};

// Round half away from zero, in float, as the driver rounds (f + 0.5f may round first).
int roundToInt(float f) {
    return f >= 0.0f ? static_cast<int>(f + 0.5f) : static_cast<int>(f - 0.5f);
}

// A device coordinate on the subpixel grid.
int snap(float a) {
    return roundToInt(static_cast<float>(kSubpixelOne) * a);
}

// The driver's sign test: zero and -0 count as non-negative.
bool nonNegative(float f) {
    return f >= 0;
}

float fraction(float f) {
    return f - std::floor(f);
}

// Floor of a / b (b != 0); also the arithmetic shift of a subpixel value, written out.
int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int floorShift(int a) {
    return static_cast<int>(floorDiv(a, kSubpixelOne));
}

// Narrow [lo, hi] to the integers t with a + b * t > 0.
void solveAbove(int64_t a, int64_t b, int& lo, int& hi) {
    if (b > 0) {
        const int64_t first = floorDiv(-a, b) + 1;  // t > -a / b
        if (first > lo) lo = first > hi ? hi + 1 : static_cast<int>(first);
    } else if (b < 0) {
        const int64_t last = -floorDiv(-a, -b) - 1;  // t < a / -b: ceil(a / -b) - 1
        if (last < hi) hi = last < lo ? lo - 1 : static_cast<int>(last);
    } else if (a <= 0) {
        hi = lo - 1;
    }
}

// floor((n0 + k * i) / m) for i = 0, 1, 2, ... (m > 0), one step at a time
// without a division: q is the floor, r the remainder in 0..m-1.
struct FloorStep {
    int64_t q = 0, r = 0, dq = 0, dr = 0, m = 1;
    void start(int64_t n0, int64_t k, int64_t divisor) {
        m = divisor;
        q = floorDiv(n0, m);
        r = n0 - q * m;
        dq = floorDiv(k, m);
        dr = k - dq * m;
    }
    void next() {
        q += dq;
        r += dr;
        if (r >= m) {
            r -= m;
            q++;
        }
    }
};

Vertex vertexAt(float x, float y, int viewportW, int viewportH) {
    Vertex v;
    // Clip coordinates as an orthographic projection over the viewport gives them.
    v.cx = x * (2.0f / static_cast<float>(viewportW)) - 1.0f;
    v.cy = y * (2.0f / static_cast<float>(viewportH)) - 1.0f;
    v.dx = x;
    v.dy = static_cast<float>(viewportH) - y;
    v.mask = (v.cx > 1.0f ? 1u : 0u) | (0.0f > v.cx + 1.0f ? 2u : 0u) | (v.cy > 1.0f ? 4u : 0u) |
             (0.0f > v.cy + 1.0f ? 8u : 0u);
    return v;
}

// Signed distance of a vertex inside the clip plane `plane` (the mask's bit order).
float clipDistance(const Vertex& v, int plane) {
    switch (plane) {
    case 0: return -v.cx + 1.0f;
    case 1: return v.cx + 1.0f;
    case 2: return -v.cy + 1.0f;
    default: return v.cy + 1.0f;
    }
}

// The vertex a fraction t of the way from `out` to `in`, through the
// viewport transform again (GL y up becomes device y down).
Vertex cutVertex(const Vertex& out, const Vertex& in, float t, int viewportW, int viewportH) {
    const float halfW = 0.5f * static_cast<float>(viewportW);
    const float halfH = 0.5f * static_cast<float>(viewportH);
    Vertex v;
    v.cx = out.cx + t * (in.cx - out.cx);
    v.cy = out.cy + t * (in.cy - out.cy);
    v.dx = v.cx * halfW + halfW;
    v.dy = v.cy * -halfH + (static_cast<float>(viewportH) - halfH);
    v.mask = 0;
    return v;
}

// Clip the segment a -> b to the view volume; false when nothing is left.
// Each outside end is cut by the largest fraction any plane it is outside
// asks for, and a segment with both ends outside one plane is dropped whole.
bool clipLine(Vertex& a, Vertex& b, int viewportW, int viewportH) {
    if ((a.mask | b.mask) == 0) return true;
    if ((a.mask & b.mask) != 0) return false;
    float ta = 0.0f, tb = 0.0f;  // fractions cut from each end
    for (int plane = 0; plane < 4; plane++) {
        if (!((a.mask | b.mask) & (1u << plane))) continue;
        const float da = clipDistance(a, plane), db = clipDistance(b, plane);
        if (db < 0.0f) tb = std::max(tb, db / (db - da));
        if (da < 0.0f) ta = std::max(ta, da / (da - db));
        if (ta + tb >= 1.0f) return false;
    }
    const Vertex a0 = a, b0 = b;
    if (a0.mask) a = cutVertex(a0, b0, ta, viewportW, viewportH);
    if (b0.mask) b = cutVertex(b0, a0, tb, viewportW, viewportH);
    return true;
}

// The quad of the segment from device point (ax, ay) to (bx, by), `fixedWidth`
// in subpixels; false for a segment of zero length, which lights nothing.
// The diamond-exit rule lights a pixel when the segment leaves its diamond
// (the points within half a pixel of its centre, |dx| + |dy| < 1/2), so the
// start pixel is lit when the segment starts inside its diamond or crosses
// it, the end pixel only when the segment has left it again before ending.
// Where the quad from the bare ends would decide an end pixel otherwise, that
// end is moved half a pixel along the major axis, out or in.
bool lineQuad(float ax, float ay, float bx, float by, int fixedWidth, Quad& q) {
    float dx = ax - bx;
    float dy = ay - by;
    if (dx * dx + dy * dy == 0) return false;

    float x1diff = ax - std::floor(ax) - 0.5f;  // offsets from the pixel centres, -0.5..0.5
    float y1diff = ay - std::floor(ay) - 0.5f;
    float x2diff = bx - std::floor(bx) - 0.5f;
    float y2diff = by - std::floor(by) - 0.5f;
    float xOffset = 0, yOffset = 0, xOffsetEnd = 0, yOffsetEnd = 0;  // moves of the first and second corner pair
    const int half = fixedWidth / 2;

    if (std::fabs(dx) >= std::fabs(dy)) {
        const float dydx = dy / dx;
        q.bXMajor = true;
        // An end on a pixel's top edge while the line goes down belongs to the pixel above.
        if (y2diff == -0.5f && dy < 0) y2diff = 0.5f;

        bool bDrawStart, bDrawEnd;
        if (std::fabs(x1diff) + std::fabs(y1diff) < 0.5f) {
            bDrawStart = true;
        } else if (nonNegative(x1diff) == nonNegative(-dx)) {
            bDrawStart = false;
        } else if (nonNegative(-y1diff) != nonNegative(dy)) {
            bDrawStart = true;
        } else {
            const float yCross = fraction(ay) + x1diff * dydx;
            bDrawStart = yCross < 1.0f && yCross > 0.0f;
        }
        if (std::fabs(x2diff) + std::fabs(y2diff) < 0.5f) {
            bDrawEnd = false;
        } else if (nonNegative(x2diff) != nonNegative(-dx)) {
            bDrawEnd = false;
        } else if (nonNegative(-y2diff) == nonNegative(dy)) {
            bDrawEnd = true;
        } else {
            const float yCross = fraction(by) + x2diff * dydx;
            bDrawEnd = yCross < 1.0f && yCross > 0.0f;
        }
        // What the quad from the unmoved ends would light by itself.
        const bool bQuadStart = nonNegative(-x1diff) != nonNegative(dx);
        const bool bQuadEnd = nonNegative(x2diff) == nonNegative(-dx) || x2diff == 0;

        // The quad runs right to left: the first corner pair is at the right end.
        if (dx < 0) {
            std::swap(ax, bx);
            std::swap(ay, by);
            if (bQuadStart != bDrawStart) {
                xOffsetEnd = -x1diff - 0.5f;
                yOffsetEnd = xOffsetEnd * dydx;
            }
            if (bQuadEnd != bDrawEnd) {
                xOffset = -x2diff - 0.5f;
                yOffset = xOffset * dydx;
            }
        } else {
            if (bQuadStart != bDrawStart) {
                xOffset = -x1diff + 0.5f;
                yOffset = xOffset * dydx;
            }
            if (bQuadEnd != bDrawEnd) {
                xOffsetEnd = -x2diff + 0.5f;
                yOffsetEnd = xOffsetEnd * dydx;
            }
        }
        q.x[0] = q.x[3] = snap(ax + xOffset - kPixelOffset);
        q.x[1] = q.x[2] = snap(bx + xOffsetEnd - kPixelOffset);
        const int ya = snap(ay + yOffset - kPixelOffset), yb = snap(by + yOffsetEnd - kPixelOffset);
        q.y[0] = ya - half;
        q.y[1] = yb - half;
        q.y[2] = yb + half;
        q.y[3] = ya + half;
    } else {
        const float dxdy = dx / dy;
        q.bXMajor = false;
        // An end on a pixel's left edge while the line goes right belongs to the pixel to the left.
        if (x2diff == -0.5f && dx < 0) x2diff = 0.5f;

        bool bDrawStart, bDrawEnd;
        if (std::fabs(x1diff) + std::fabs(y1diff) < 0.5f) {
            bDrawStart = true;
        } else if (nonNegative(-y1diff) == nonNegative(dy)) {
            bDrawStart = false;
        } else if (nonNegative(x1diff) != nonNegative(-dx)) {
            bDrawStart = true;
        } else {
            const float xCross = fraction(ax) + y1diff * dxdy;
            bDrawStart = xCross < 1.0f && xCross > 0.0f;
        }
        if (std::fabs(x2diff) + std::fabs(y2diff) < 0.5f) {
            bDrawEnd = false;
        } else if (nonNegative(-y2diff) != nonNegative(dy)) {
            bDrawEnd = false;
        } else if (nonNegative(x2diff) == nonNegative(-dx)) {
            bDrawEnd = true;
        } else {
            // NOTE: >= here where the x-major test has >: the driver's own asymmetry.
            const float xCross = fraction(bx) + y2diff * dxdy;
            bDrawEnd = xCross < 1.0f && xCross >= 0.0f;
        }
        const bool bQuadStart = nonNegative(y1diff) == nonNegative(dy);
        const bool bQuadEnd = nonNegative(-y2diff) == nonNegative(dy) || y2diff == 0;

        // The quad runs top to bottom: the first corner pair is at the top end.
        if (dy > 0) {
            std::swap(ax, bx);
            std::swap(ay, by);
            if (bQuadStart != bDrawStart) {
                yOffsetEnd = -y1diff + 0.5f;
                xOffsetEnd = yOffsetEnd * dxdy;
            }
            if (bQuadEnd != bDrawEnd) {
                yOffset = -y2diff + 0.5f;
                xOffset = yOffset * dxdy;
            }
        } else {
            if (bQuadStart != bDrawStart) {
                yOffset = -y1diff - 0.5f;
                xOffset = yOffset * dxdy;
            }
            if (bQuadEnd != bDrawEnd) {
                yOffsetEnd = -y2diff - 0.5f;
                xOffsetEnd = yOffsetEnd * dxdy;
            }
        }
        const int xa = snap(ax + xOffset - kPixelOffset), xb = snap(bx + xOffsetEnd - kPixelOffset);
        q.x[0] = xa - half;
        q.x[1] = xb - half;
        q.x[2] = xb + half;
        q.x[3] = xa + half;
        q.y[0] = q.y[3] = snap(ay + yOffset - kPixelOffset);
        q.y[1] = q.y[2] = snap(by + yOffsetEnd - kPixelOffset);
    }
    return true;
}

// The quad's edge equations with the fill rule folded in, and its pixel
// bounding box (centres on or right of the left extreme, strictly left of
// the right one; strictly below the top, on or above the bottom).
void quadEdges(const Quad& q, Edge edges[4], Box& box) {
    for (int i = 0; i < 4; i++) {
        const int j = (i + 1) & 3;
        // E(X, Y) = c - ex * X + ey * Y in subpixels, positive inside.
        const int64_t ex = q.y[i] - q.y[j];
        const int64_t ey = q.x[i] - q.x[j];
        int64_t c = ex * q.x[i] - ey * q.y[i];
        if (ex < 0 || (ex == 0 && (kBottomEdgeRule ? ey < 0 : ey > 0))) c++;  // left and bottom edges are in
        edges[i] = Edge{c, ex * kSubpixelOne, ey * kSubpixelOne};
    }
    const int minX = std::min(std::min(q.x[0], q.x[1]), std::min(q.x[2], q.x[3]));
    const int maxX = std::max(std::max(q.x[0], q.x[1]), std::max(q.x[2], q.x[3]));
    const int minY = std::min(std::min(q.y[0], q.y[1]), std::min(q.y[2], q.y[3]));
    const int maxY = std::max(std::max(q.y[0], q.y[1]), std::max(q.y[2], q.y[3]));
    box.x0 = floorShift(minX + kSubpixelOne - 1);
    box.x1 = floorShift(maxX + kSubpixelOne - 1) - 1;
    box.y0 = floorShift(minY + kSubpixelOne - 1 + kBottomEdgeRule);
    box.y1 = floorShift(maxY + kSubpixelOne - 1 + kBottomEdgeRule) - 1;
}

// Append the runs of one segment between GL window points.
void appendLine(float x1, float y1, float x2, float y2, float width, int viewportW, int viewportH,
                std::vector<RasterSpan>& out) {
    assert(width > 0 && "glLineWidth takes positive widths only");
    assert(viewportW > 0 && viewportH > 0 && "the viewport has pixels");
    Vertex a = vertexAt(x1, y1, viewportW, viewportH);
    Vertex b = vertexAt(x2, y2, viewportW, viewportH);
    if (!clipLine(a, b, viewportW, viewportH)) return;

    const float w = std::min(std::max(width, kMinLineWidth), kMaxLineWidth);
    Quad q;
    if (!lineQuad(a.dx, a.dy, b.dx, b.dy, roundToInt(w) * kSubpixelOne, q)) return;
    Edge edges[4];
    Box box;
    quadEdges(q, edges, box);
    box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, viewportW - 1);
    box.y1 = std::min(box.y1, viewportH - 1);
    if (box.x0 > box.x1 || box.y0 > box.y1) return;

    // Along the major axis t (columns when x-major, device rows otherwise)
    // each edge reads a(t) + b * u > 0 for the minor coordinate u. The quad's
    // ends (edges 1 and 3) have b = 0 and bound t once; its sides (0 and 2,
    // parallel and opposite) bound u, by a floor that steps from run to run
    // without a division.
    const bool bX = q.bXMajor;
    int t0 = bX ? box.x0 : box.y0, t1 = bX ? box.x1 : box.y1;
    const int u0 = bX ? box.y0 : box.x0, u1 = bX ? box.y1 : box.x1;
    FloorStep first, last;  // sides giving floor(...) + 1 = the first u, -floor(...) - 1 = the last
    first.start(kNoBound, 0, 1);
    last.start(kNoBound, 0, 1);
    for (const Edge& e : edges) {
        if ((bX ? e.dy : e.dx) == 0) solveAbove(e.c, bX ? -e.dx : e.dy, t0, t1);
    }
    for (const Edge& e : edges) {  // now that t0 is final
        const int64_t k = bX ? -e.dx : e.dy;  // a(t) = e.c + k * t
        const int64_t m = bX ? e.dy : -e.dx;  // the edge's b
        if (m > 0) {
            first.start(-e.c - k * t0, -k, m);  // u > -a(t) / b
        } else if (m < 0) {
            last.start(-e.c - k * t0, -k, -m);  // u < a(t) / -b
        }
    }
    for (int t = t0; t <= t1; t++) {
        const int64_t lo = std::max<int64_t>(u0, first.q + 1);
        const int64_t hi = std::min<int64_t>(u1, -last.q - 1);
        first.next();
        last.next();
        if (lo > hi) continue;
        const int ua = static_cast<int>(lo), uz = static_cast<int>(hi);
        // Device rows ua..uz are window rows H-1-uz..H-1-ua.
        out.push_back(bX ? RasterSpan{t, viewportH - 1 - uz, t + 1, viewportH - ua}
                         : RasterSpan{ua, viewportH - 1 - t, uz + 1, viewportH - t});
    }
}

}  // namespace

// --- Lines ---
void lineSpans(float x1, float y1, float x2, float y2, float width, int viewportW, int viewportH,
               std::vector<RasterSpan>& out) {
    out.clear();
    appendLine(x1, y1, x2, y2, width, viewportW, viewportH, out);
}

void lineStripSpans(const float* xy, int count, bool bLoop, float width, int viewportW, int viewportH,
                    std::vector<RasterSpan>& out) {
    for (int i = 1; i < count; i++) {
        appendLine(xy[2 * i - 2], xy[2 * i - 1], xy[2 * i], xy[2 * i + 1], width, viewportW, viewportH, out);
    }
    if (bLoop && count > 1) {
        appendLine(xy[2 * count - 2], xy[2 * count - 1], xy[0], xy[1], width, viewportW, viewportH, out);
    }
}

// --- Points ---
bool pointSquare(float x, float y, float size, int viewportW, int viewportH, RasterSpan& out) {
    assert(size > 0 && "glPointSize takes positive sizes only");
    const Vertex v = vertexAt(x, y, viewportW, viewportH);
    if (v.mask) return false;

    // Whole pixels, at least one: the size on the subpixel grid, rounded with halves down.
    const float s = std::min(size, kMaxPointSize);
    const int n = std::max(kSubpixelOne, (snap(s) + kSubpixelOne / 2 - 1) & ~(kSubpixelOne - 1)) >> kSubpixelBits;
    const int sx = snap(v.dx);
    const int sy = snap(v.dy) - kBottomEdgeRule;  // a centre on a row boundary goes to the row above
    Box box;
    if (n & 1) {
        box.x0 = floorShift(sx) - (n - 1) / 2;
        box.y0 = floorShift(sy) - (n - 1) / 2;
    } else {
        box.x0 = floorShift(sx + kSubpixelOne / 2) - n / 2;
        box.y0 = floorShift(sy + kSubpixelOne / 2) - n / 2;
    }
    box.x1 = std::min(box.x0 + n - 1, viewportW - 1);
    box.y1 = std::min(box.y0 + n - 1, viewportH - 1);
    box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, 0);
    if (box.x0 > box.x1 || box.y0 > box.y1) return false;
    out = RasterSpan{box.x0, viewportH - 1 - box.y1, box.x1 + 1, viewportH - box.y0};
    return true;
}
