// The pixels that the native renderer's rasteriser (Mesa's llvmpipe, as
// Debian 12 ships it, under the framework's fixed-function state) lights for
// an aliased line, point or filled triangle, in the window or in an
// off-screen buffer, worked out on the CPU without GL.
// A renderer whose own rasteriser places edges differently (WebGL: lines one
// pixel wide, its own subpixel precision) draws these rectangles instead and
// gets the same pixels: every rasteriser covers a whole-pixel rectangle alike.
// Plain C++, no GL. Internal to the framework: not installed.
//
// Input is the vertex stage's output: clip coordinates (x, y, z, w), 4 floats
// a vertex, as ofTransformModel.h forms them. The model takes them through the
// rest of the native pipeline: the clip test against the view volume, the
// clipper's cuts, the viewport transform into the target (a viewport at the
// drawable's origin that is the whole drawable: the window, or canvas, or an
// off-screen buffer), and the rasteriser's set-up and coverage rules. What is
// lit never leaves the viewport.
//
// Output is the target's GL window pixels, origin bottom-left, y up: pixel
// (i, j) spans [i, i + 1) x [j, j + 1) (in a buffer, row j is its texture's).
// The same vertices may light other pixels in a buffer than in a window of
// the same size where they lie on ties: the rasteriser works in the
// drawable's own rows (ofTransformModel.h), top-down in a window and
// bottom-up in a buffer, and its rules for ends, snapping and edges are not
// symmetric in y.
// NOTE: it models a drawable with a depth buffer, as the framework's GLUT
// mode asks for and its off-screen buffers have. Without depth and stencil
// buffers the driver takes other paths:
// lines and triangles are clipped only against a band twice the viewport's
// size and cut at the viewport's edges instead, and axis-aligned rectangles
// go to a rasteriser of their own, which rounds their corners otherwise.
#pragma once

#include "ofTransformModel.h"  // RowOrder

#include <vector>

// --- Records ---
// A whole-pixel rectangle, half-open: columns x0..x1-1, rows y0..y1-1, in
// window pixels (origin bottom-left, y up). Never empty.
struct RasterSpan {
    int x0, y0, x1, y1;
};

// The drawable drawn into.
struct RasterTarget {
    int w, h;       // the viewport, all of the drawable: pixels, at least 1 each
    RowOrder rows;  // TopDown: a window's; BottomUp: an off-screen buffer's
};

// The primitives of a draw: GL's GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP;
// GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN.
enum class RasterLines { List, Strip, Loop };
enum class RasterTriangles { List, Strip, Fan };

// Every function below replaces `out` with its result; `out` keeps its
// capacity, so once it (and the model's own scratch space) has grown, a call
// does not allocate. `clip` holds `count` vertices of 4 floats each.

// --- Lines ---
// - `width` is glLineWidth's (> 0); it is clamped to 1..255 and rounded to
//   whole pixels, halves up (2.5 draws 3 wide, anything below 1.5 draws 1).
// - A segment is one run per covered column when it is x-major (|dx| >= |dy|
//   on the device), one per covered row otherwise; no pixel is in two runs of
//   one segment. Segments are kept apart, in drawing order: where two overlap
//   their runs overlap too, as GL draws such a pixel twice (which shows under
//   blending).
// - A segment of zero length lights nothing (not even a point).
// - End points follow the diamond-exit rule, so segments that meet light
//   their shared pixel once, except where the rule itself gives it to both.
// - NOTE: clipping cuts the segment, not its width: a segment with both ends
//   beyond the same viewport edge lights nothing even where its width would
//   reach inside, and one that crosses an edge ends where its centre line
//   crosses it, so near that edge it lights less than its width covers.
void lineSpans(RasterLines mode, const float* clip, int count, float width, const RasterTarget& target,
               std::vector<RasterSpan>& out);

// --- Points ---
// One square per point of glPointSize `size` (> 0): clamped to 255, rounded
// to whole pixels (halves down: 2.5 draws 2, at least 1), odd sizes centred
// on the pixel under the point, even ones on the nearest pixel corner. A point
// outside the view volume is dropped whole, as GL clips it; one inside is cut
// at the viewport's edges.
void pointSpans(const float* clip, int count, float size, const RasterTarget& target, std::vector<RasterSpan>& out);

// --- Filled triangles ---
// The pixels of a draw of filled triangles, as few rectangles as the
// coverage allows: the runs of all its triangles merged where they touch or
// overlap, one run per row where they join up, and consecutive rows with the
// same run one rectangle. So a pixel lit by two triangles of the draw is in
// one rectangle only: right for the framework's filled shapes, which are
// neither blended nor depth-tested.
// - A pixel is lit when its centre is inside a triangle, or on an edge that
//   is a left edge or a bottom edge of it (horizontal, the triangle above it
//   in GL's window pixels, in a window and in a buffer alike), with the
//   vertices on the rasteriser's 1/256-pixel grid of the target's own rows;
//   triangles of no area there light nothing.
// - A triangle across the view volume's faces is cut to the polygon inside,
//   which the clipper fans out into triangles again.
// - A draw of 9 to 11 GL_TRIANGLES vertices (or the last 9 of a longer one,
//   which the pipeline hands on 4095 vertices at a time), none outside the
//   view volume, whose third triangle lies along one device row lights
//   nothing at all, or only the rectangle of its first two when they form an
//   axis-aligned one (rounded onto the grid its own way): the driver takes
//   such a draw for a special case of its own.
void triangleSpans(RasterTriangles mode, const float* clip, int count, const RasterTarget& target,
                   std::vector<RasterSpan>& out);
