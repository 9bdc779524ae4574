#include "ofRasterModel.h"
#include <cmath>
#include <algorithm>
void lineSpans(float x1, float y1, float x2, float y2, float width, int vw, int vh, RasterRects& out) {
    out.clear();
    float dx = x2 - x1, dy = y2 - y1;
    int w = std::max(1, (int)std::lround(width));
    if (std::fabs(dx) >= std::fabs(dy)) {
        if (dx == 0) return;
        int xa = (int)std::floor(std::min(x1, x2) + 0.5f), xb = (int)std::floor(std::max(x1, x2) + 0.5f);
        for (int x = xa; x < xb; x++) {
            float y = y1 + (x + 0.5f - x1) * dy / dx;
            int y0 = (int)std::floor(y - w * 0.5f + 0.5f);
            if (x < 0 || x >= vw) continue;
            out.push_back({x, std::max(0, y0), x + 1, std::min(vh, y0 + w)});
        }
    } else {
        int ya = (int)std::floor(std::min(y1, y2) + 0.5f), yb = (int)std::floor(std::max(y1, y2) + 0.5f);
        for (int y = ya; y < yb; y++) {
            float x = x1 + (y + 0.5f - y1) * dx / dy;
            int x0 = (int)std::floor(x - w * 0.5f + 0.5f);
            if (y < 0 || y >= vh) continue;
            out.push_back({std::max(0, x0), y, std::min(vw, x0 + w), y + 1});
        }
    }
}
void pointSquare(float x, float y, float size, int, int, RasterRects& out) {
    out.clear();
    int s = std::max(1, (int)std::lround(size));
    int x0 = (int)std::floor(x - s * 0.5f + 0.5f), y0 = (int)std::floor(y - s * 0.5f + 0.5f);
    out.push_back({x0, y0, x0 + s, y0 + s});
}
