// The pixels that the native renderer's rasteriser (Mesa's llvmpipe, as
// Debian 12 ships it, under the window's fixed-function state) lights for an
// aliased line or point, worked out on the CPU without GL. A renderer whose
// own lines and points rasterise differently (WebGL: line widths of 1 only)
// draws these rectangles instead and gets the same pixels. Plain C++, no GL.
// Internal to the framework: not installed.
//
// Coordinates are GL window coordinates inside a viewport of viewportW x
// viewportH pixels at the window's origin that is also the whole drawable
// (the canvas): origin bottom-left, y up, pixel (i, j) spans [i, i + 1) x
// [j, j + 1) with its centre at (i + 0.5, j + 0.5). Primitives are clipped to
// the viewport as GL clips them, and what is lit never leaves it.
//
// Exact as long as the window coordinates are what the rasteriser receives:
// the model recovers clip coordinates from them as an orthographic projection
// over the viewport gives them, which is bit-exact when viewportW and
// viewportH are powers of two; for other sizes a line that is clipped can
// differ from the native one only where its cut end lands on an exact tie.
// NOTE: it models a window with a depth buffer, as the framework's GLUT mode
// asks for. Without depth and stencil buffers the driver takes another path,
// clipping lines only against a band twice the viewport's size and cutting
// at the viewport's edges instead (see the clipping rule below).
#pragma once

#include <vector>

// --- Records ---
// A whole-pixel rectangle, half-open: columns x0..x1-1, rows y0..y1-1, in
// window pixels (origin bottom-left, y up). Never empty.
struct RasterSpan {
    int x0, y0, x1, y1;
};

// --- Lines ---
// The rules below hold for every line function:
// - `width` is glLineWidth's (> 0); it is clamped to 1..255 and rounded to
//   whole pixels, halves up (2.5 draws 3 wide, anything below 1.5 draws 1).
// - A line is one run per covered column when it is x-major (|dx| >= |dy|),
//   one per covered row otherwise; no pixel is in two runs of one segment.
// - A segment of zero length lights nothing (not even a point).
// - End points follow the diamond-exit rule, so segments that meet light
//   their shared pixel once, except where the rule itself gives it to both.
// - NOTE: clipping cuts the segment, not its width: a segment with both ends
//   beyond the same viewport edge lights nothing even where its width would
//   reach inside, and one that crosses an edge ends where its centre line
//   crosses it, so near that edge it lights less than its width covers.

// Replace `out` with the runs of the line from (x1, y1) to (x2, y2). `out`
// keeps its capacity: once it has grown, a call does not allocate.
void lineSpans(float x1, float y1, float x2, float y2, float width, int viewportW, int viewportH,
               std::vector<RasterSpan>& out);

// Append to `out` the runs of the line strip through the `count` points
// `xy` (x, y pairs), segment after segment in drawing order, and of the
// closing segment from the last point back to the first when `bLoop`
// (GL_LINE_LOOP). Segments are kept apart: where two overlap their runs
// overlap too, as GL draws such a pixel twice (which shows under blending).
void lineStripSpans(const float* xy, int count, bool bLoop, float width, int viewportW, int viewportH,
                    std::vector<RasterSpan>& out);

// --- Points ---
// The square of the point at (x, y) of glPointSize `size` (> 0): clamped to
// 255, rounded to whole pixels (halves down: 2.5 draws 2, at least 1), odd
// sizes centred on the pixel under (x, y), even ones on the nearest pixel
// corner. False when nothing is lit: a point whose centre is outside the
// viewport is dropped whole, as GL clips it; one inside is cut at the edges.
bool pointSquare(float x, float y, float size, int viewportW, int viewportH, RasterSpan& out);
