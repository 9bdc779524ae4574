// TEMPORARY stand-in until the exact model lands.
#pragma once
#include <vector>
struct RasterRect { int x0, y0, x1, y1; };
using RasterRects = std::vector<RasterRect>;
void lineSpans(float x1, float y1, float x2, float y2, float width, int vw, int vh, RasterRects& out);
void pointSquare(float x, float y, float size, int vw, int vh, RasterRects& out);
