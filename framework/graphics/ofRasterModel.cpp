// The raster model: which pixels the native rasteriser lights for an aliased
// line, a point or a filled triangle (see ofRasterModel.h). It follows the
// native pipeline step by step, in the same float and fixed-point
// arithmetic, so that ties fall the same way:
//   1. the vertex stage (ofTransformModel.h): each vertex's clip mask and
//      device position; a primitive with a vertex outside the view volume is
//      cut by the clipper, in clip coordinates, and its cut vertices mapped
//      to the device again;
//   2. lines: the diamond-exit rule moves each end to where the line leaves
//      that end's pixel diamond, and the line becomes a quad (x-major:
//      vertical ends, `width` tall; y-major: horizontal ends, `width` wide) on
//      a 1/256-pixel grid, with pixel centres on the integers; points become
//      squares on the same grid; triangles are snapped to it, and those of no
//      area there are dropped;
//   3. coverage: a pixel centre is in when it is strictly inside every edge
//      equation, or on a left or bottom edge (the fill rule), and inside the
//      primitive's bounding box and the viewport.
// The rasteriser works in the drawable's own rows ("device" rows below): a
// window's run down from the top row, and GL window rows are flipped on the
// way out; an off-screen buffer's run up and are GL's window rows. The state
// tracker flips the fill rule for horizontal edges with them. Coverage is
// solved a row (or a column) at a time: each edge bounds the run by a floor that steps from run
// to run without a division. Called by renderers that draw lines, points and
// filled shapes as rectangles; keeps no state between calls beyond the
// capacity of its scratch space.
#include "ofRasterModel.h"

#include "ofTransformModel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

// --- Constants ---
static const int kSubpixelBits = 8;                 // the rasteriser's fixed point: 1/256 pixel
static const int kSubpixelOne = 1 << kSubpixelBits;
static const float kPixelOffset = 0.5f;             // pixel centres at .5 (GL's half-pixel centres)
static const float kMinLineWidth = 1.0f;            // the driver's line width range
static const float kMaxLineWidth = 255.0f;
static const float kMaxPointSize = 255.0f;          // the driver's point size range
static const int64_t kNoBound = -(int64_t(1) << 40);  // a floor no run reaches (runs are < 2^31 pixels)
// The draw module runs GL_TRIANGLES in parts of at most 4096 vertices, whole
// triangles: 4095.
static const int kTrianglesPerPart = 4095;
// The vertex count of a GL_TRIANGLES part that the driver checks for a
// rectangle drawn as two triangles and a third of no height.
static const int kRectanglePartCount = 9;
// The clipper's room for a triangle's polygon and for the vertices it makes
// (sized for its six planes and eight of the user's): a cut that would need
// more drops the triangle, as the clipper does.
static const int kMaxCutVertices = 2 * (6 + 8) + 1;
static const int kMaxMadeVertices = kMaxCutVertices + 1;
static const double kRoundToEven = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds a double to an integer, ties to even

// --- Records ---
namespace {

// A vertex after the vertex stage.
struct Vertex {
    float clip[4];  // clip coordinates
    float dx, dy;   // device position (pixels, y down from the top row)
    unsigned mask;  // the view volume's planes it is outside (ofTransformModel.h)
};

// One run of pixels on a device row: columns x0..x1-1.
struct RowRun {
    int row, x0, x1;
};

// A rectangle being grown down the rows: device columns x0..x1-1, rows top..bottom.
struct OpenRect {
    int x0, x1, top, bottom;
};
const OpenRect kNoRect = {0, 0, 0, -2};  // none yet: no run (never empty) extends it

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

}  // namespace

// --- State ---
// Scratch space, reused by every call; no call reads what an earlier one left.
static std::vector<Vertex> vertices;     // a draw's vertices after the vertex stage
static std::vector<RowRun> runs;         // the runs of a draw's triangles, in the order found
static std::vector<RowRun> runsByRow;    // the same, gathered row by row
static std::vector<int> rowCounts;       // runs a row, then where each row's runs start
static std::vector<int> polyX, polyY;    // a fan's vertices on the subpixel grid
static std::vector<int> rowLo, rowHi;    // a convex polygon's bounds a row, inclusive columns
static std::vector<OpenRect> openRects;  // rectangles that may grow by the next row
static std::vector<OpenRect> nextRects;
static int builderRow = 0;               // the device row the open rectangles end on

// --- Helpers ---
namespace {

// Round half away from zero, in float, as the driver rounds (f + 0.5f may round first).
int roundToInt(float f) {
    return f >= 0.0f ? static_cast<int>(f + 0.5f) : static_cast<int>(f - 0.5f);
}

// A device coordinate on the subpixel grid, as lines, points and rectangles snap.
int snap(float a) {
    return roundToInt(static_cast<float>(kSubpixelOne) * a);
}

// A triangle's device coordinate on the subpixel grid, as the triangle set-up
// snaps it (the processor's conversion: ties to even, and the "integer
// indefinite" INT32_MIN for what does not fit).
int snapTriangle(float a) {
    const float f = (a - kPixelOffset) * static_cast<float>(kSubpixelOne);
    if (!(std::fabs(f) < 2147483520.0f)) return INT32_MIN;
    // Rounded by the addition; the integer is then the low 32 bits of the
    // double's significand, two's complement (no conversion instruction needed).
    const double rounded = static_cast<double>(f) + kRoundToEven;
    uint64_t bits;
    memcpy(&bits, &rounded, sizeof bits);
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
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

int floorShift(int64_t a) {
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

// floor(a / m) and the remainder, for m > 0. The quotient of the doubles is
// within one of the floor while |a| < 2^52 (both exact, one rounding, then
// truncation), and the remainder puts it right: a division in floating point
// is several times cheaper than one of 64-bit integers, most of all in wasm.
void floorDivMod(int64_t a, int64_t m, int64_t& q, int64_t& r) {
    if (a >= (int64_t(1) << 52) || a <= -(int64_t(1) << 52)) {
        q = floorDiv(a, m);
        r = a - q * m;
        return;
    }
    q = static_cast<int64_t>(static_cast<double>(a) / static_cast<double>(m));
    r = a - q * m;
    while (r < 0) {
        q--;
        r += m;
    }
    while (r >= m) {
        q++;
        r -= m;
    }
}

// floor((n0 + k * i) / m) for i = 0, 1, 2, ... (m > 0), one step at a time
// without a division: q is the floor, r the remainder in 0..m-1.
struct FloorStep {
    int64_t q = 0, r = 0, dq = 0, dr = 0, m = 1;
    void start(int64_t n0, int64_t k, int64_t divisor) {
        m = divisor;
        floorDivMod(n0, m, q, r);
        floorDivMod(k, m, dq, dr);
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

Vertex vertexAt(const float* clip, const ViewportMap& vp) {
    Vertex v;
    memcpy(v.clip, clip, sizeof v.clip);
    v.mask = clipMask(clip);
    float device[2];
    clipToDevice(clip, vp, device);
    v.dx = device[0];
    v.dy = device[1];
    return v;
}

// The vertex a fraction t of the way from `out` to `in`, as the clipper makes it.
Vertex cutAt(const Vertex& out, const Vertex& in, float t, const ViewportMap& vp) {
    Vertex v;
    float device[2];
    cutVertex(out.clip, in.clip, t, vp, v.clip, device);
    v.dx = device[0];
    v.dy = device[1];
    v.mask = 0;
    return v;
}

bool finite(float f) {
    return std::isfinite(f);
}

// The rasteriser's rule for a pixel centre on a horizontal edge, as the
// state tracker sets it: 1 keeps it on edges whose inside is above them on
// the device (lower y), 0 on those whose inside is below. A window's rows
// run down, so 1 keeps GL's bottom edges; a buffer's run up, and 0 does.
int bottomEdgeRule(const ViewportMap& vp) {
    return vp.rows == RowOrder::TopDown ? 1 : 0;
}

// Spans are formed in a window's GL rows, its device rows flipped (device
// rows top..bottom are GL rows H-1-bottom..H-1-top). A buffer's device rows
// are its GL rows: its spans are flipped back once a draw is done, which
// keeps the loops that form them free of the row order.
void toTargetRows(const ViewportMap& vp, std::vector<RasterSpan>& out) {
    if (vp.rows == RowOrder::TopDown) return;
    for (RasterSpan& r : out) {
        const int y0 = r.y0;
        r.y0 = vp.h - r.y1;
        r.y1 = vp.h - y0;
    }
}

// Cut `box` to the viewport's pixels; false when none of it is left.
bool clipToViewport(Box& box, const ViewportMap& vp) {
    box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, vp.w - 1);
    box.y1 = std::min(box.y1, vp.h - 1);
    return box.x0 <= box.x1 && box.y0 <= box.y1;
}

// --- Line set-up ---
// Clip the segment a -> b to the view volume; false when nothing is left.
// Each outside end is cut by the largest fraction any plane it is outside
// asks for, and a segment with both ends outside one plane is dropped whole.
bool clipLine(Vertex& a, Vertex& b, const ViewportMap& vp) {
    if ((a.mask | b.mask) == 0) return true;
    if ((a.mask & b.mask) != 0) return false;
    float ta = 0.0f, tb = 0.0f;  // fractions cut from each end
    for (int plane = 0; plane < kClipPlanes; plane++) {
        if (!((a.mask | b.mask) & (1u << plane))) continue;
        const float da = clipDistance(a.clip, plane), db = clipDistance(b.clip, plane);
        if (!finite(da) || !finite(db)) return false;
        if (db < 0.0f) tb = std::max(tb, db / (db - da));
        if (da < 0.0f) ta = std::max(ta, da / (da - db));
        if (ta + tb >= 1.0f) return false;
    }
    const Vertex a0 = a, b0 = b;
    if (a0.mask) a = cutAt(a0, b0, ta, vp);
    if (b0.mask) b = cutAt(b0, a0, tb, vp);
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

// The edge equation of the edge from (xi, yi) to (xj, yj) of a line's quad,
// a positive triangle or a convex polygon, E(X, Y) = c - ex * X + ey * Y in
// subpixels, positive inside, the fill rule folded in: left edges, and
// horizontal ones at the bottom (going right), keep the pixel centres on them.
Edge edgeOf(int xi, int yi, int xj, int yj, int edgeRule) {
    const int64_t ex = int64_t(yi) - yj;  // the driver's dcdx
    const int64_t ey = int64_t(xi) - xj;  // and dcdy
    int64_t c = ex * xi - ey * yi;
    if (ex < 0 || (ex == 0 && (edgeRule ? ey < 0 : ey > 0))) c++;
    return Edge{c, ex * kSubpixelOne, ey * kSubpixelOne};
}

// The quad's edge equations with the fill rule folded in, and its pixel
// bounding box (centres on or right of the left extreme, strictly left of
// the right one; strictly below the top, on or above the bottom).
void quadEdges(const Quad& q, int edgeRule, Edge edges[4], Box& box) {
    for (int i = 0; i < 4; i++) {
        const int j = (i + 1) & 3;
        edges[i] = edgeOf(q.x[i], q.y[i], q.x[j], q.y[j], edgeRule);
    }
    const int minX = std::min(std::min(q.x[0], q.x[1]), std::min(q.x[2], q.x[3]));
    const int maxX = std::max(std::max(q.x[0], q.x[1]), std::max(q.x[2], q.x[3]));
    const int minY = std::min(std::min(q.y[0], q.y[1]), std::min(q.y[2], q.y[3]));
    const int maxY = std::max(std::max(q.y[0], q.y[1]), std::max(q.y[2], q.y[3]));
    box.x0 = floorShift(minX + kSubpixelOne - 1);
    box.x1 = floorShift(maxX + kSubpixelOne - 1) - 1;
    box.y0 = floorShift(minY + kSubpixelOne - 1 + edgeRule);
    box.y1 = floorShift(maxY + kSubpixelOne - 1 + edgeRule) - 1;
}

// Append the runs of the segment a -> b (after the vertex stage).
void appendLine(Vertex a, Vertex b, float width, const ViewportMap& vp, std::vector<RasterSpan>& out) {
    if (!clipLine(a, b, vp)) return;

    const float w = std::min(std::max(width, kMinLineWidth), kMaxLineWidth);
    Quad q;
    if (!lineQuad(a.dx, a.dy, b.dx, b.dy, roundToInt(w) * kSubpixelOne, q)) return;
    Edge edges[4];
    Box box;
    quadEdges(q, bottomEdgeRule(vp), edges, box);
    if (!clipToViewport(box, vp)) return;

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
    const int h = vp.h;
    for (int t = t0; t <= t1; t++) {
        const int64_t lo = std::max<int64_t>(u0, first.q + 1);
        const int64_t hi = std::min<int64_t>(u1, -last.q - 1);
        first.next();
        last.next();
        if (lo > hi) continue;
        const int ua = static_cast<int>(lo), uz = static_cast<int>(hi);
        // Device rows ua..uz are window rows H-1-uz..H-1-ua.
        out.push_back(bX ? RasterSpan{t, h - 1 - uz, t + 1, h - ua} : RasterSpan{ua, h - 1 - t, uz + 1, h - t});
    }
}

// --- Point set-up ---
// The square of the point at device position (x, y); false when nothing is lit.
bool pointSquare(float x, float y, float size, const ViewportMap& vp, RasterSpan& out) {
    // Whole pixels, at least one: the size on the subpixel grid, rounded with halves down.
    const float s = std::min(size, kMaxPointSize);
    const int n = std::max(kSubpixelOne, (snap(s) + kSubpixelOne / 2 - 1) & ~(kSubpixelOne - 1)) >> kSubpixelBits;
    const int sx = snap(x);
    const int sy = snap(y) - bottomEdgeRule(vp);  // a centre on a row boundary goes to the row above it on the screen
    Box box;
    if (n & 1) {
        box.x0 = floorShift(sx) - (n - 1) / 2;
        box.y0 = floorShift(sy) - (n - 1) / 2;
    } else {
        box.x0 = floorShift(sx + kSubpixelOne / 2) - n / 2;
        box.y0 = floorShift(sy + kSubpixelOne / 2) - n / 2;
    }
    box.x1 = box.x0 + n - 1;
    box.y1 = box.y0 + n - 1;
    if (!clipToViewport(box, vp)) return false;
    out = RasterSpan{box.x0, vp.h - 1 - box.y1, box.x1 + 1, vp.h - box.y0};
    return true;
}

// --- Triangle set-up ---
// A triangle's vertices on the subpixel grid, ordered so that its area is
// positive (counter-clockwise on the screen); false when it has none.
struct Snapped {
    int x[3], y[3];
};

bool snapTriangle(const Vertex& a, const Vertex& b, const Vertex& c, Snapped& s) {
    s = Snapped{{snapTriangle(a.dx), snapTriangle(b.dx), snapTriangle(c.dx)},
                {snapTriangle(a.dy), snapTriangle(b.dy), snapTriangle(c.dy)}};
    const int64_t dx01 = int64_t(s.x[0]) - s.x[1], dy01 = int64_t(s.y[0]) - s.y[1];
    const int64_t dx20 = int64_t(s.x[2]) - s.x[0], dy20 = int64_t(s.y[2]) - s.y[0];
    const int64_t area = dx01 * dy20 - dx20 * dy01;
    if (area == 0) return false;
    if (area < 0) {  // the set-up swaps the first two
        std::swap(s.x[0], s.x[1]);
        std::swap(s.y[0], s.y[1]);
    }
    return true;
}

// Append the runs of a positive triangle on the subpixel grid, row by row.
void appendTriangleRuns(const Snapped& s, const ViewportMap& vp) {
    const int minX = std::min(std::min(s.x[0], s.x[1]), s.x[2]);
    const int maxX = std::max(std::max(s.x[0], s.x[1]), s.x[2]);
    const int minY = std::min(std::min(s.y[0], s.y[1]), s.y[2]);
    const int maxY = std::max(std::max(s.y[0], s.y[1]), s.y[2]);
    // The set-up's bounding box: inclusive, the last column and the first row
    // rounded as the fill rule needs them.
    const int edgeRule = bottomEdgeRule(vp);
    Box box{floorShift(minX), floorShift(int64_t(minY) + edgeRule), floorShift(int64_t(maxX) - 1),
            floorShift(int64_t(maxY) - 1 + edgeRule)};
    if (!clipToViewport(box, vp)) return;

    // Each edge reads a(py) + b * px > 0 with a(py) = c + dy * py, b = -dx:
    // a horizontal edge bounds the rows, the others the run of each row.
    Edge edges[3];
    for (int i = 0; i < 3; i++) {
        const int j = i == 2 ? 0 : i + 1;
        edges[i] = edgeOf(s.x[i], s.y[i], s.x[j], s.y[j], edgeRule);
    }
    int y0 = box.y0, y1 = box.y1;
    for (const Edge& e : edges) {
        if (e.dx == 0) solveAbove(e.c, e.dy, y0, y1);
    }
    FloorStep firsts[2], lasts[2];  // at most two edges bound each side
    int nFirst = 0, nLast = 0;
    for (const Edge& e : edges) {
        if (e.dx < 0) {
            firsts[nFirst++].start(-e.c - e.dy * y0, -e.dy, -e.dx);  // px > -a / b
        } else if (e.dx > 0) {
            lasts[nLast++].start(-e.c - e.dy * y0, -e.dy, e.dx);  // px < a / -b
        }
    }
    for (int py = y0; py <= y1; py++) {
        int64_t lo = box.x0, hi = box.x1;
        for (int i = 0; i < nFirst; i++) {
            lo = std::max(lo, firsts[i].q + 1);
            firsts[i].next();
        }
        for (int i = 0; i < nLast; i++) {
            hi = std::min(hi, -lasts[i].q - 1);
            lasts[i].next();
        }
        if (lo <= hi) runs.push_back(RowRun{py, static_cast<int>(lo), static_cast<int>(hi) + 1});
    }
}

// Append the runs of triangle a, b, c as the rest of the pipeline draws it:
// whole when no vertex is outside the view volume, dropped when all are
// outside one plane, else cut plane by plane (the clipper's walk round the
// polygon, interpolating from the vertex nearer the plane so that a shared
// edge is cut alike from both sides) and fanned out from its first vertex.
void appendTriangle(const Vertex& a, const Vertex& b, const Vertex& c, const ViewportMap& vp) {
    unsigned planes = a.mask | b.mask | c.mask;
    Snapped s;
    if (planes == 0) {
        if (snapTriangle(a, b, c, s)) appendTriangleRuns(s, vp);
        return;
    }
    if (a.mask & b.mask & c.mask) return;

    Vertex made[kMaxMadeVertices];  // the cut vertices
    int nMade = 0;
    const Vertex* lists[2][kMaxCutVertices];
    const Vertex** in = lists[0];
    const Vertex** out = lists[1];
    in[0] = &a;
    in[1] = &b;
    in[2] = &c;
    int n = 3;
    while (planes && n >= 3) {
        const int plane = __builtin_ctz(planes);
        planes &= planes - 1;
        const Vertex* prev = in[0];
        float dPrev = clipDistance(prev->clip, plane);
        if (!finite(dPrev)) return;  // NaN or infinite: the clipper drops the triangle
        if (n >= kMaxCutVertices) return;
        in[n] = in[0];
        int nOut = 0;
        for (int i = 1; i <= n; i++) {
            const Vertex* v = in[i];
            const float d = clipDistance(v->clip, plane);
            if (!finite(d)) return;
            bool bCrosses;
            if (dPrev >= 0.0f) {
                if (nOut >= kMaxCutVertices) return;
                out[nOut++] = prev;
                bCrosses = d < 0.0f;
            } else {
                bCrosses = !(d < 0.0f);
            }
            if (bCrosses) {
                if (nMade >= kMaxMadeVertices || nOut >= kMaxCutVertices) return;
                const float denom = d - dPrev;
                Vertex& cut = made[nMade++];
                if (d < 0.0f) {  // leaving
                    cut = -d < dPrev ? cutAt(*v, *prev, d / denom, vp) : cutAt(*prev, *v, -dPrev / denom, vp);
                } else {  // coming back
                    cut = -dPrev < d ? cutAt(*prev, *v, -dPrev / denom, vp) : cutAt(*v, *prev, d / denom, vp);
                }
                out[nOut++] = &cut;
            }
            prev = v;
            dPrev = d;
        }
        std::swap(in, out);
        n = nOut;
    }
    for (int i = 2; i < n; i++) {
        if (snapTriangle(*in[i - 1], *in[i], *in[0], s)) appendTriangleRuns(s, vp);
    }
}

// The rectangle whose corners v0, v1, v2 are (as the driver takes them; see
// isRectanglePair): drawn by the driver's rectangle set-up, with its own
// rounding onto the grid, and only when it runs one way round.
void appendRectangle(const Vertex* v, const ViewportMap& vp) {
    const int x0 = snap(v[0].dx - kPixelOffset), x1 = snap(v[1].dx - kPixelOffset), x2 = snap(v[2].dx - kPixelOffset);
    const int y0 = snap(v[0].dy - kPixelOffset), y1 = snap(v[1].dy - kPixelOffset), y2 = snap(v[2].dy - kPixelOffset);
    if ((x2 < x1) != (y0 < y2)) return;  // culled as clockwise
    const int adjust = bottomEdgeRule(vp);
    Box box{floorShift(int64_t(std::min(std::min(x0, x1), x2)) + kSubpixelOne - 1),
            floorShift(int64_t(std::min(std::min(y0, y1), y2)) + kSubpixelOne - 1 + adjust),
            floorShift(int64_t(std::max(std::max(x0, x1), x2)) + kSubpixelOne - 1) - 1,
            floorShift(int64_t(std::max(std::max(y0, y1), y2)) + kSubpixelOne - 1 + adjust) - 1};
    if (!clipToViewport(box, vp)) return;
    for (int py = box.y0; py <= box.y1; py++) runs.push_back(RowRun{py, box.x0, box.x1 + 1});
}

// Whether triangles v0 v1 v2 and v3 v4 v5 are the axis-aligned rectangle
// (X0, Y0) (X0, Y1) (X1, Y1), (X1, Y0) (X1, Y1) (X0, Y0), device coordinates compared exactly.
bool isRectanglePair(const Vertex* v) {
    return v[0].dx == v[1].dx && v[0].dx == v[5].dx && v[2].dx == v[3].dx && v[2].dx == v[4].dx &&
           v[0].dy == v[3].dy && v[0].dy == v[5].dy && v[1].dy == v[2].dy && v[1].dy == v[4].dy;
}

// A GL_TRIANGLES part of `count` vertices, as the driver draws it.
void appendTrianglePart(const Vertex* v, int count, const ViewportMap& vp) {
    if (count == kRectanglePartCount) {
        unsigned anyOutside = 0;
        for (int i = 0; i < count; i++) anyOutside |= v[i].mask;
        // Unclipped, it reaches the driver as it is, which looks for a
        // rectangle when the last triangle lies along one row, and then draws
        // the rectangle or nothing.
        if (!anyOutside && v[6].dy == v[7].dy && v[6].dy == v[8].dy) {
            if (isRectanglePair(v)) appendRectangle(v, vp);
            return;
        }
    }
    for (int i = 0; i + 2 < count; i += 3) appendTriangle(v[i], v[i + 1], v[i + 2], vp);
}

// --- Convex fans ---
// A fan whose vertices, on the subpixel grid, go once round a convex polygon
// lights the pixels of that polygon under the same fill rule. The rule lights
// a pixel when its centre, moved an infinitesimal step right (and a far
// smaller one up), is inside: so the triangles of a tiling share out the
// pixels on their common edges and vertices, each to exactly one of them, and
// each row's run is bounded by the polygon's own edges, about two a row,
// instead of by three edges a triangle.

// Whether the snapped polygon xs / ys (n vertices) is convex and goes
// round once, and which way: +1 when its fan's triangles have positive area,
// -1 when negative, 0 when it is not such a polygon (or has no area).
int convexOrientation(const int* xs, const int* ys, int n) {
    int64_t turnSign = 0, area = 0;
    int changes = 0, firstDy = 0, lastDy = 0;
    int64_t px = 0, py = 0;  // the last edge of non-zero length
    bool bHavePrev = false;
    int64_t firstX = 0, firstY = 0;
    for (int i = 0; i < n; i++) {
        const int j = i + 1 == n ? 0 : i + 1;
        const int64_t ex = int64_t(xs[j]) - xs[i], ey = int64_t(ys[j]) - ys[i];
        area += (int64_t(xs[0]) - xs[i]) * (int64_t(ys[j]) - ys[0]) - (int64_t(xs[j]) - xs[0]) * (int64_t(ys[0]) - ys[i]);
        if (ex == 0 && ey == 0) continue;
        if (bHavePrev) {
            const int64_t turn = px * ey - py * ex;
            if (turn == 0 ? px * ex + py * ey <= 0 : (turnSign != 0 && (turn > 0) != (turnSign > 0))) return 0;
            if (turn != 0) turnSign = turn;
        } else {
            firstX = ex;
            firstY = ey;
            bHavePrev = true;
        }
        px = ex;
        py = ey;
        if (ey != 0) {
            const int dy = ey > 0 ? 1 : -1;
            if (lastDy != 0 && dy != lastDy) changes++;
            if (firstDy == 0) firstDy = dy;
            lastDy = dy;
        }
    }
    if (!bHavePrev) return 0;
    // The turn from the last edge round to the first, and the direction change there.
    const int64_t turn = px * firstY - py * firstX;
    if (turn == 0 ? px * firstX + py * firstY <= 0 : (turnSign != 0 && (turn > 0) != (turnSign > 0))) return 0;
    if (turn != 0) turnSign = turn;
    if (lastDy != 0 && firstDy != lastDy) changes++;
    if (turnSign == 0 || area == 0 || changes != 2) return 0;
    return area > 0 ? 1 : -1;
}

// --- Rectangles from runs ---
// Runs arrive row by row, top down, each row's sorted and apart; a run with
// the columns of one in the row above extends its rectangle down.
void emitRect(const OpenRect& r, int h, std::vector<RasterSpan>& out) {
    // Device rows top..bottom are window rows H-1-bottom..H-1-top.
    out.push_back(RasterSpan{r.x0, h - 1 - r.bottom, r.x1, h - r.top});
}

// The run x0..x1-1 of device row `row`, after the runs of the rows above it
// when each row has one at most: a run like the one above extends its
// rectangle `open`; any other emits `open` (unless it is kNoRect) and opens
// the next.
void addRowRun(OpenRect& open, int row, int x0, int x1, int h, std::vector<RasterSpan>& out) {
    if (row == open.bottom + 1 && x0 == open.x0 && x1 == open.x1) {
        open.bottom = row;
        return;
    }
    if (open.bottom >= open.top) emitRect(open, h, out);
    open = OpenRect{x0, x1, row, row};
}

void closeRects(int h, std::vector<RasterSpan>& out) {
    for (const OpenRect& r : openRects) emitRect(r, h, out);
    openRects.clear();
}

void addRow(int row, const RowRun* rowRuns, int n, int h, std::vector<RasterSpan>& out) {
    if (row != builderRow + 1) closeRects(h, out);
    nextRects.clear();
    size_t i = 0;
    for (int k = 0; k < n; k++) {
        const RowRun& r = rowRuns[k];
        while (i < openRects.size() && openRects[i].x0 < r.x0) emitRect(openRects[i++], h, out);
        if (i < openRects.size() && openRects[i].x0 == r.x0 && openRects[i].x1 == r.x1) {
            OpenRect grown = openRects[i++];
            grown.bottom = row;
            nextRects.push_back(grown);
        } else {
            nextRects.push_back(OpenRect{r.x0, r.x1, row, row});
        }
    }
    while (i < openRects.size()) emitRect(openRects[i++], h, out);
    std::swap(openRects, nextRects);
    builderRow = row;
}

// The runs gathered in `runs`, merged where they touch or overlap, as rectangles.
void emitRuns(int h, std::vector<RasterSpan>& out) {
    openRects.clear();
    builderRow = INT32_MIN;
    if (runs.empty()) return;
    // Already one run a row, top down (a single triangle, a convex fan's runs)?
    bool bOrdered = true;
    for (size_t i = 1; i < runs.size() && bOrdered; i++) bOrdered = runs[i].row > runs[i - 1].row;
    if (!bOrdered) {
        // Gather the runs row by row (a counting sort), then sort each row by
        // its first column: rows hold a few runs each.
        int minRow = runs[0].row, maxRow = runs[0].row;
        for (const RowRun& r : runs) {
            minRow = std::min(minRow, r.row);
            maxRow = std::max(maxRow, r.row);
        }
        rowCounts.assign(static_cast<size_t>(maxRow - minRow) + 2, 0);
        for (const RowRun& r : runs) rowCounts[static_cast<size_t>(r.row - minRow) + 1]++;
        for (size_t i = 1; i < rowCounts.size(); i++) rowCounts[i] += rowCounts[i - 1];
        runsByRow.resize(runs.size());
        for (const RowRun& r : runs) runsByRow[static_cast<size_t>(rowCounts[static_cast<size_t>(r.row - minRow)]++)] = r;
        // rowCounts[i] is now where row minRow + i ends.
        int start = 0;
        for (int row = minRow; row <= maxRow; row++) {
            const int end = rowCounts[static_cast<size_t>(row - minRow)];
            RowRun* rowRuns = runsByRow.data() + start;
            const int n = end - start;
            for (int i = 1; i < n; i++) {  // insertion sort by x0
                const RowRun r = rowRuns[i];
                int j = i;
                for (; j > 0 && rowRuns[j - 1].x0 > r.x0; j--) rowRuns[j] = rowRuns[j - 1];
                rowRuns[j] = r;
            }
            int merged = 0;
            for (int i = 0; i < n; i++) {
                if (merged > 0 && rowRuns[i].x0 <= rowRuns[merged - 1].x1) {
                    rowRuns[merged - 1].x1 = std::max(rowRuns[merged - 1].x1, rowRuns[i].x1);
                } else {
                    rowRuns[merged++] = rowRuns[i];
                }
            }
            if (merged > 0) addRow(row, rowRuns, merged, h, out);
            start = end;
        }
        closeRects(h, out);
        return;
    }
    OpenRect open = kNoRect;
    for (const RowRun& r : runs) addRowRun(open, r.row, r.x0, r.x1, h, out);
    if (open.bottom >= open.top) emitRect(open, h, out);
}

// Append to `out` the rectangles of the convex polygon xs / ys (n vertices,
// snapped), one run a row, taking its vertices in the order `step` (+1 or
// -1) that makes it positive.
void appendConvexRuns(const int* xs, const int* ys, int n, int step, const ViewportMap& vp,
                      std::vector<RasterSpan>& out) {
    int minY = ys[0], maxY = ys[0];
    for (int i = 1; i < n; i++) {
        minY = std::min(minY, ys[i]);
        maxY = std::max(maxY, ys[i]);
    }
    // Rows whose centre lies within the polygon's height.
    const int top = std::max(0, floorShift(int64_t(minY) + kSubpixelOne - 1));
    const int bottom = std::min(vp.h - 1, floorShift(maxY));
    if (top > bottom) return;
    rowLo.assign(static_cast<size_t>(bottom - top) + 1, 0);
    rowHi.assign(static_cast<size_t>(bottom - top) + 1, vp.w - 1);
    const int edgeRule = bottomEdgeRule(vp);
    for (int k = 0; k < n; k++) {
        const int i = step > 0 ? k : n - 1 - k;
        const int j = step > 0 ? (k + 1 == n ? 0 : k + 1) : (i == 0 ? n - 1 : i - 1);
        if (xs[i] == xs[j] && ys[i] == ys[j]) continue;
        const Edge e = edgeOf(xs[i], ys[i], xs[j], ys[j], edgeRule);
        if (e.dx == 0) {
            // Horizontal: a bound only on a row whose centres it runs through.
            if (floorShift(ys[i]) * kSubpixelOne != ys[i]) continue;
            const int py = floorShift(ys[i]);
            if (py < top || py > bottom || e.c + e.dy * py > 0) continue;
            rowHi[static_cast<size_t>(py - top)] = -1;
            continue;
        }
        // Every other edge bounds the rows its height spans (ends included):
        // from the left when it runs down the device, else from the right.
        const int r0 = std::max(top, floorShift(int64_t(std::min(ys[i], ys[j])) + kSubpixelOne - 1));
        const int r1 = std::min(bottom, floorShift(std::max(ys[i], ys[j])));
        if (r0 > r1) continue;
        // Most edges of a small figure span a row or two: the step is only
        // worth its division beyond one.
        const int64_t m = e.dx < 0 ? -e.dx : e.dx;
        FloorStep f;
        if (r0 == r1) {
            floorDivMod(-e.c - e.dy * r0, m, f.q, f.r);
        } else {
            f.start(-e.c - e.dy * r0, -e.dy, m);
        }
        for (int py = r0; py <= r1; py++, f.next()) {
            const size_t at = static_cast<size_t>(py - top);
            if (e.dx < 0) {
                rowLo[at] = static_cast<int>(std::max<int64_t>(rowLo[at], std::min<int64_t>(f.q + 1, vp.w)));
            } else {
                rowHi[at] = static_cast<int>(std::min<int64_t>(rowHi[at], std::max<int64_t>(-f.q - 1, -1)));
            }
        }
    }
    // The rows, top down, straight to rectangles.
    OpenRect open = kNoRect;
    for (int py = top; py <= bottom; py++) {
        const size_t at = static_cast<size_t>(py - top);
        const int x0 = rowLo[at], x1 = rowHi[at] + 1;
        if (x0 < x1) addRowRun(open, py, x0, x1, vp.h, out);
    }
    if (open.bottom >= open.top) emitRect(open, vp.h, out);
}

}  // namespace

// --- Lines ---
void lineSpans(RasterLines mode, const float* clip, int count, float width, const RasterTarget& target,
               std::vector<RasterSpan>& out) {
    assert(width > 0 && "glLineWidth takes positive widths only");
    assert(target.w > 0 && target.h > 0 && "the viewport has pixels");
    out.clear();
    const ViewportMap vp = viewportMap(target.w, target.h, target.rows);
    vertices.resize(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; i++) vertices[static_cast<size_t>(i)] = vertexAt(clip + 4 * i, vp);
    const Vertex* v = vertices.data();
    if (mode == RasterLines::List) {
        for (int i = 0; i + 1 < count; i += 2) appendLine(v[i], v[i + 1], width, vp, out);
    } else {
        for (int i = 1; i < count; i++) appendLine(v[i - 1], v[i], width, vp, out);
        if (mode == RasterLines::Loop && count > 1) appendLine(v[count - 1], v[0], width, vp, out);
    }
    toTargetRows(vp, out);
}

// --- Points ---
void pointSpans(const float* clip, int count, float size, const RasterTarget& target, std::vector<RasterSpan>& out) {
    assert(size > 0 && "glPointSize takes positive sizes only");
    assert(target.w > 0 && target.h > 0 && "the viewport has pixels");
    out.clear();
    const ViewportMap vp = viewportMap(target.w, target.h, target.rows);
    for (int i = 0; i < count; i++) {
        const Vertex v = vertexAt(clip + 4 * i, vp);
        RasterSpan square;
        if (v.mask == 0 && pointSquare(v.dx, v.dy, size, vp, square)) out.push_back(square);
    }
    toTargetRows(vp, out);
}

// --- Filled triangles ---
void triangleSpans(RasterTriangles mode, const float* clip, int count, const RasterTarget& target,
                   std::vector<RasterSpan>& out) {
    assert(target.w > 0 && target.h > 0 && "the viewport has pixels");
    out.clear();
    runs.clear();
    if (count < 3) return;
    const ViewportMap vp = viewportMap(target.w, target.h, target.rows);
    vertices.resize(static_cast<size_t>(count));
    unsigned anyOutside = 0;
    for (int i = 0; i < count; i++) {
        vertices[static_cast<size_t>(i)] = vertexAt(clip + 4 * i, vp);
        anyOutside |= vertices[static_cast<size_t>(i)].mask;
    }
    const Vertex* v = vertices.data();
    switch (mode) {
    case RasterTriangles::Fan:
        if (!anyOutside) {
            polyX.resize(static_cast<size_t>(count));
            polyY.resize(static_cast<size_t>(count));
            for (int i = 0; i < count; i++) {
                polyX[static_cast<size_t>(i)] = snapTriangle(v[i].dx);
                polyY[static_cast<size_t>(i)] = snapTriangle(v[i].dy);
            }
            const int orientation = convexOrientation(polyX.data(), polyY.data(), count);
            if (orientation != 0) {
                appendConvexRuns(polyX.data(), polyY.data(), count, orientation, vp, out);
                toTargetRows(vp, out);
                return;
            }
        }
        for (int i = 1; i + 1 < count; i++) appendTriangle(v[0], v[i], v[i + 1], vp);
        break;
    case RasterTriangles::Strip:
        // Every other triangle turned round, as GL's strip order has it.
        for (int i = 0; i + 2 < count; i++) {
            if (i & 1) {
                appendTriangle(v[i + 1], v[i], v[i + 2], vp);
            } else {
                appendTriangle(v[i], v[i + 1], v[i + 2], vp);
            }
        }
        break;
    case RasterTriangles::List: {
        const int whole = count - count % 3;
        for (int start = 0; start < whole; start += kTrianglesPerPart) {
            appendTrianglePart(v + start, std::min(kTrianglesPerPart, whole - start), vp);
        }
        break;
    }
    }
    emitRuns(vp.h, out);
    toTargetRows(vp, out);
}
