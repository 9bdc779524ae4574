// The raster model (ofRasterModel.h) against the rasteriser it models: seeded
// random lines, points, strips and loops drawn one at a time in the real test
// window, each read back and compared pixel for pixel with the model's runs.
//
// The drawing area is a viewport at the top of the window (1024 x 512, and
// 256 x 128 where clipping is to be frequent), with the scissor on it, so that
// it rasterises as a canvas of that size would: its device rows (y down) are
// the window's top ones. Its projection maps a vertex to the window
// coordinate it names exactly (both sizes are powers of two and every
// coordinate here is a multiple of 1/1024). Each fragment adds 32 to the
// red channel, so a pixel drawn twice (two segments of a strip) reads 64, and
// an occlusion query counts every fragment, so that pixels outside the part
// read back are accounted for too.
#define GL_GLEXT_PROTOTYPES  // glBeginQuery and the other query calls (OpenGL 1.5)
#include "GlFeedback.h"
#include "ofRasterModel.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A viewport at the top of the window, pixels.
struct Viewport {
    int w, h;
    int y() const { return kWinH - h; }  // its bottom row in the window
};
const Viewport kLarge{1024, 512};
const Viewport kSmall{256, 128};
const int kStep = 32;              // what one fragment adds to a pixel's red, 0..255
const float kGrid = 1.0f / 1024;   // every coordinate is a multiple of this (exact in clip space)
const int kMaxReported = 8;        // failing cases described in full; the rest are counted

// So many random cases in that viewport.
struct Batch {
    Viewport vp;
    int count;
};

// A part of the viewport, in its own pixels (origin bottom-left).
struct Region {
    int x0, y0, x1, y1;  // half-open
    int w() const { return x1 - x0; }
    int h() const { return y1 - y0; }
};

// The part of `r` inside the viewport; empty (0 x 0) when none is.
Region clampToViewport(Region r, const Viewport& vp) {
    const Region in{std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, vp.w), std::min(r.y1, vp.h)};
    return in.x0 < in.x1 && in.y0 < in.y1 ? in : Region{0, 0, 0, 0};
}

// What one draw lit: the fragment count and how often each pixel of `part` was drawn.
struct Coverage {
    long fragments = 0;
    Region part{0, 0, 0, 0};
    std::vector<int> counts;  // row after row from the bottom
    int at(int x, int y) const { return counts[static_cast<size_t>(y - part.y0) * part.w() + (x - part.x0)]; }
};

// The model's side: the runs, as the counts of `part` and their total area.
Coverage modelled(const std::vector<RasterSpan>& spans, const Region& part) {
    Coverage c;
    c.part = part;
    c.counts.assign(static_cast<size_t>(part.w()) * part.h(), 0);
    for (const RasterSpan& s : spans) {
        c.fragments += static_cast<long>(s.x1 - s.x0) * (s.y1 - s.y0);
        for (int y = std::max(s.y0, part.y0); y < std::min(s.y1, part.y1); y++) {
            for (int x = std::max(s.x0, part.x0); x < std::min(s.x1, part.x1); x++) {
                c.counts[static_cast<size_t>(y - part.y0) * part.w() + (x - part.x0)]++;
            }
        }
    }
    return c;
}

// The rasteriser's side: clear, draw, count the fragments, read `part` back.
// A pixel that is not a whole number of steps reads as -1 (never modelled).
Coverage drawn(const std::function<void()>& draw, const Region& part, const Viewport& vp, GLuint query) {
    glClear(GL_COLOR_BUFFER_BIT);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    draw();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint fragments = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &fragments);
    Coverage c;
    c.fragments = fragments;
    c.part = part;
    std::vector<GLubyte> red(static_cast<size_t>(part.w()) * part.h());
    if (!red.empty()) {
        glReadPixels(part.x0, part.y0 + vp.y(), part.w(), part.h(), GL_RED, GL_UNSIGNED_BYTE, red.data());
    }
    for (GLubyte v : red) c.counts.push_back(v % kStep ? -1 : v / kStep);
    return c;
}

// The bounding box of `spans` and of `guard` together, inside the viewport.
Region partToRead(const std::vector<RasterSpan>& spans, Region guard, const Viewport& vp) {
    for (const RasterSpan& s : spans) {
        guard.x0 = std::min(guard.x0, s.x0);
        guard.y0 = std::min(guard.y0, s.y0);
        guard.x1 = std::max(guard.x1, s.x1);
        guard.y1 = std::max(guard.y1, s.y1);
    }
    return clampToViewport(guard, vp);
}

// Counts the cases and describes the first few that differ.
struct Tally {
    const char* what;  // the kind of case, for the messages
    int nCases = 0;
    int nMatched = 0;

    explicit Tally(const char* kind) : what(kind) {}
    ~Tally() {
        printf("[ raster ] %s: %d cases, %d matched\n", what, nCases, nMatched);
        fflush(stdout);
    }

    void check(const std::string& description, const Coverage& model, const Coverage& gl) {
        nCases++;
        std::ostringstream diff;
        int differing = 0;
        for (int y = model.part.y0; y < model.part.y1; y++) {
            for (int x = model.part.x0; x < model.part.x1; x++) {
                if (model.at(x, y) == gl.at(x, y)) continue;
                if (differing++ >= 12) continue;
                diff << " (" << x << ", " << y << "): model " << model.at(x, y) << ", GL " << gl.at(x, y);
            }
        }
        if (differing == 0 && model.fragments == gl.fragments) {
            nMatched++;
            return;
        }
        if (nCases - nMatched > kMaxReported) return;
        const Region& r = model.part;
        ADD_FAILURE() << what << " " << description << ": " << differing << " pixels differ in [" << r.x0 << ", "
                      << r.x1 << ") x [" << r.y0 << ", " << r.y1 << "), fragments model " << model.fragments
                      << ", GL " << gl.fragments << ";" << diff.str();
    }
};

// --- Coordinates ---
// The kinds of position that decide ties: pixel centres, edges, corners,
// the diamond's own corners and edges (quarters), the subpixel grid, and
// anything else on the fine grid.
float fractionOfKind(std::mt19937& rng) {
    switch (rng() % 7) {
    case 0: return 0.5f;                                          // centre
    case 1: return 0.0f;                                          // edge or corner
    case 2: return (rng() % 2) ? 0.25f : 0.75f;                   // on a diamond edge with a quarter on the other axis
    case 3: return static_cast<float>(rng() % 256) / 256;         // subpixel grid
    case 4: return 0.5f + ((rng() % 2) ? 1.0f : -1.0f) / 512;     // half a subpixel off a centre: a snapping tie
    default: return static_cast<float>(rng() % 1024) * kGrid;     // anywhere on the fine grid
    }
}

// A coordinate in -margin..extent+margin, of a random kind.
float coordinate(std::mt19937& rng, int extent, int margin) {
    const int whole = static_cast<int>(rng() % static_cast<unsigned>(extent + 2 * margin)) - margin;
    return static_cast<float>(whole) + fractionOfKind(rng);
}

// A step of a random length, of a random kind: mostly short, where the end
// rules show, sometimes across the window.
float step(std::mt19937& rng) {
    const unsigned r = rng() % 10;
    const int reach = r < 4 ? 3 : r < 8 ? 40 : 1200;
    const float whole = static_cast<float>(static_cast<int>(rng() % static_cast<unsigned>(2 * reach + 1)) - reach);
    const float part = fractionOfKind(rng);
    return (rng() % 2) ? whole + part : whole - part;
}

std::string describePoints(const std::vector<float>& xy, float width, const Viewport& vp) {
    std::ostringstream os;
    os.precision(9);
    os << "width " << width << " through";
    for (size_t i = 0; i + 1 < xy.size(); i += 2) os << " (" << xy[i] << ", " << xy[i + 1] << ")";
    os << " in " << vp.w << " x " << vp.h;
    return os.str();
}

float pickWidth(std::mt19937& rng) {
    static const float kWidths[] = {1, 2, 3, 5, 8, 1, 2, 3, 5, 8, 0.5f, 1.49f, 1.5f, 2.5f, 4.6f};
    return kWidths[rng() % (sizeof kWidths / sizeof kWidths[0])];
}

// What a line of `width` through `xy` can reach at most: its points' box, widened.
Region reach(const std::vector<float>& xy, float width) {
    float x0 = xy[0], x1 = xy[0], y0 = xy[1], y1 = xy[1];
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        x0 = std::min(x0, xy[i]);
        x1 = std::max(x1, xy[i]);
        y0 = std::min(y0, xy[i + 1]);
        y1 = std::max(y1, xy[i + 1]);
    }
    const float grow = std::ceil(width) / 2 + 2;
    return Region{static_cast<int>(std::floor(x0 - grow)), static_cast<int>(std::floor(y0 - grow)),
                  static_cast<int>(std::ceil(x1 + grow)), static_cast<int>(std::ceil(y1 + grow))};
}

class RasterModelTest : public testing::Test {
protected:
    void SetUp() override {
        useViewport(kLarge);
        glEnable(GL_SCISSOR_TEST);
        // Aliased, unstippled, untextured; every fragment adds kStep.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_POINT_SMOOTH);
        glDisable(GL_LINE_STIPPLE);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_DITHER);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glColor4ub(kStep, kStep, kStep, 255);
        glClearColor(0, 0, 0, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);  // rows of one byte per pixel, unpadded
        glGenQueries(1, &query);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Viewport and scissor on `v`; its window coordinates straight to clip coordinates.
    void useViewport(const Viewport& v) {
        vp = v;
        glViewport(0, vp.y(), vp.w, vp.h);
        glScissor(0, vp.y(), vp.w, vp.h);
        const GLfloat ortho[16] = {2.0f / vp.w, 0, 0, 0, 0, 2.0f / vp.h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(ortho);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    void TearDown() override {
        glDeleteQueries(1, &query);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glViewport(0, 0, kWinW, kWinH);
        glLineWidth(1);
        glPointSize(1);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Draw the strip (or loop, or lone segment) through `xy` and compare.
    void checkLines(Tally& tally, GLenum mode, const std::vector<float>& xy, float width) {
        const int count = static_cast<int>(xy.size() / 2);
        spans.clear();
        if (mode == GL_LINES) {
            lineSpans(xy[0], xy[1], xy[2], xy[3], width, vp.w, vp.h, spans);
        } else {
            lineStripSpans(xy.data(), count, mode == GL_LINE_LOOP, width, vp.w, vp.h, spans);
        }
        const Region part = partToRead(spans, reach(xy, width), vp);
        const Coverage gl = drawn(
            [&] {
                glLineWidth(width);
                glBegin(mode);
                for (int i = 0; i < count; i++) glVertex2f(xy[2 * i], xy[2 * i + 1]);
                glEnd();
            },
            part, vp, query);
        tally.check(describePoints(xy, width, vp), modelled(spans, part), gl);
    }

    void checkPoint(Tally& tally, float x, float y, float size) {
        RasterSpan square{0, 0, 0, 0};
        spans.clear();
        if (pointSquare(x, y, size, vp.w, vp.h, square)) spans.push_back(square);
        const Region part = partToRead(spans, reach({x, y}, size), vp);
        const Coverage gl = drawn(
            [&] {
                glPointSize(size);
                glBegin(GL_POINTS);
                glVertex2f(x, y);
                glEnd();
            },
            part, vp, query);
        std::ostringstream os;
        os.precision(9);
        os << "size " << size << " at (" << x << ", " << y << ") in " << vp.w << " x " << vp.h;
        tally.check(os.str(), modelled(spans, part), gl);
    }

    // A segment from a random point, of a random length, mostly short, in any
    // direction or along one that ties (horizontal, vertical, diagonal), or
    // of zero length; the first point up to `margin` pixels outside.
    void checkRandomLine(Tally& tally, std::mt19937& rng, int margin) {
        const float x1 = coordinate(rng, vp.w, margin), y1 = coordinate(rng, vp.h, margin);
        float x2 = x1 + step(rng), y2 = y1 + step(rng);
        switch (rng() % 10) {
        case 0: y2 = y1; break;
        case 1: x2 = x1; break;
        case 2: y2 = y1 + ((rng() % 2) ? 1.0f : -1.0f) * (x2 - x1); break;
        case 3:
            if (rng() % 2) {
                x2 = x1;
                y2 = y1;
            }
            break;
        default: break;
        }
        checkLines(tally, GL_LINES, {x1, y1, x2, y2}, pickWidth(rng));
    }

    // A strip or loop of 2 to 8 points a few pixels apart, so that the
    // segments' shared ends and overlaps show.
    void checkRandomStrip(Tally& tally, std::mt19937& rng, GLenum mode) {
        std::vector<float> xy = {coordinate(rng, vp.w, 6), coordinate(rng, vp.h, 6)};
        const int count = 2 + static_cast<int>(rng() % 7);
        for (int k = 1; k < count; k++) {
            const float x = xy[xy.size() - 2] + static_cast<float>(static_cast<int>(rng() % 13) - 6);
            const float y = xy[xy.size() - 1] + static_cast<float>(static_cast<int>(rng() % 13) - 6);
            xy.push_back(x + fractionOfKind(rng));
            xy.push_back(y + fractionOfKind(rng));
        }
        static const float kStripWidths[] = {1, 2, 3, 5};
        checkLines(tally, mode, xy, kStripWidths[rng() % 4]);
    }

    Viewport vp = kLarge;           // the current viewport
    GLuint query = 0;
    std::vector<RasterSpan> spans;  // the model's runs of the current case
};

// The premise of every comparison below: a vertex lands on exactly the window
// coordinate it names, however fine its fraction, at the edges too.
TEST_F(RasterModelTest, VerticesLandExactlyOnTheWindowCoordinatesTheyName) {
    const float cases[][2] = {{0, 0}, {1023.999f, 511.999f}, {0.5f, 0.5f}, {100.25f, 200.75f},
                              {511.0009765625f, 3.9990234375f}, {1024, 512}, {7.00390625f, 500.001953125f}};
    for (const auto& c : cases) {
        const Feedback fb = captureFeedback([&] {
            glBegin(GL_POINTS);
            glVertex2f(c[0], c[1]);
            glEnd();
        });
        ASSERT_EQ(fb.records.size(), 1u) << c[0] << ", " << c[1];
        EXPECT_EQ(fb.records[0].pts[0].x, c[0]);
        EXPECT_EQ(fb.records[0].pts[0].y, c[1] + kLarge.y());
    }
}

TEST_F(RasterModelTest, LinesLightTheRasterisersPixels) {
    Tally tally("lines");
    // The cases where the rules decide: zero length, widths that round, ends
    // on centres, edges, corners and diamond corners, the 45-degree tie,
    // lines along pixel edges, and lines outside or across the viewport's
    // edges (clipped, or culled whole although their width would reach in).
    const float table[][5] = {
        {100.5f, 100.5f, 100.5f, 100.5f, 1}, {100, 100, 100, 100, 3},        // zero length: nothing
        {10.5f, 10.5f, 20.5f, 10.5f, 1},     {20.5f, 10.5f, 10.5f, 10.5f, 1},  // along a row, both ways
        {10, 10, 20, 10, 1},                 {10, 10, 20, 10, 2},              // on a row boundary
        {10, 10, 10, 20, 1},                 {10, 20, 10, 10, 2},              // on a column boundary
        {10, 10, 20, 20, 1},                 {20, 20, 10, 10, 1},              // 45 degrees through corners
        {10.5f, 10.5f, 20.5f, 20.5f, 3},     {10.5f, 20.5f, 20.5f, 10.5f, 3},  // 45 degrees through centres
        {10.25f, 10.25f, 13.75f, 10.75f, 1}, {10.75f, 10.5f, 10.25f, 13.5f, 1},  // ends on diamond edges
        {10.5f, 10, 14.5f, 11, 1},           {10, 10.5f, 11, 14.5f, 1},        // ends on diamond corners
        {10, 10, 10.375f, 10.1875f, 1},      {30.5f, 30.5f, 31.5f, 30.5f, 1},  // shorter than a pixel, one pixel
        {50, 50, 90, 60, 0.5f},              {50, 50, 90, 60, 1.49f},          // widths below and around 1.5
        {50, 50, 90, 60, 1.5f},              {50, 50, 90, 60, 2.5f},
        {50, 50, 90, 60, 4.6f},              {50, 50, 90, 60, 300},            // and beyond the maximum
        {-20, 5.5f, 40, 5.5f, 1},            {1000, 300.25f, 1100, 301, 3},    // across the left and right edges
        {30.5f, -40, 35.5f, 40, 5},          {600, 480.5f, 630, 600, 8},       // across the bottom and top edges
        {-50, -30, 1100, 560, 2},            {-10, 600, 1050, -20, 1},         // corner to corner, beyond both
        {100, -0.5f, 200, -0.5f, 5},         {100, 512.5f, 200, 512.5f, 5},    // just outside: culled whole
        {-0.5f, 100, -0.5f, 200, 5},         {1024.5f, 100, 1024.5f, 200, 8},
        {100, 0, 200, 0, 3},                 {100, 512, 200, 512, 3},          // on the view volume's edges
        {0, 100, 0, 200, 3},                 {1024, 100, 1024, 200, 3},
        {-3000, -2000, 4000, 2500, 3},       {512, 256, 9000.5f, 256.25f, 2},  // far outside
    };
    for (const auto& c : table) checkLines(tally, GL_LINES, {c[0], c[1], c[2], c[3]}, c[4]);

    std::mt19937 rng(20240611);
    const Batch batches[] = {{kLarge, 4000}, {kSmall, 1600}};
    for (const Batch& batch : batches) {
        useViewport(batch.vp);
        for (int i = 0; i < batch.count; i++) checkRandomLine(tally, rng, (i % 10 == 0) ? 400 : 6);
        // Long lines from well outside the viewport, most of them cut at one or two edges.
        for (int i = 0; i < batch.count / 4; i++) {
            const float x1 = coordinate(rng, vp.w, 1500), y1 = coordinate(rng, vp.h, 1500);
            const float x2 = coordinate(rng, vp.w, 1500), y2 = coordinate(rng, vp.h, 1500);
            checkLines(tally, GL_LINES, {x1, y1, x2, y2}, pickWidth(rng));
        }
    }
    EXPECT_EQ(tally.nMatched, tally.nCases);
}

TEST_F(RasterModelTest, PointsLightTheRasterisersPixels) {
    Tally tally("points");
    // Sizes that round, and centres on the viewport's edges (kept, cut) and
    // just outside them (dropped whole, although the square would reach in).
    const float table[][3] = {
        {100.5f, 100.5f, 0.5f}, {100.5f, 100.5f, 1.5f}, {100.5f, 100.5f, 2.5f},  {100.5f, 100.5f, 2.51f},
        {100, 100, 3.5f},       {100, 100, 7.9f},       {100, 100, 300},         {0, 0, 4},
        {1024, 512, 4},         {0, 256, 3},            {1024, 256, 5},          {500, 0, 8},
        {500, 512, 8},          {-kGrid, 256, 8},       {1024 + kGrid, 256, 8},  {500, -kGrid, 8},
        {500, 512 + kGrid, 8},  {100.5f, 512, 1},       {1024, 100.5f, 1},       {0, 0, 1},
    };
    for (const auto& c : table) checkPoint(tally, c[0], c[1], c[2]);

    std::mt19937 rng(20240612);
    static const float kSizes[] = {1, 2, 3, 4, 5, 6, 7, 8, 0.5f, 1.5f, 2.5f, 2.51f, 3.5f, 7.9f};
    const Batch batches[] = {{kLarge, 2000}, {kSmall, 1000}};
    for (const Batch& batch : batches) {
        useViewport(batch.vp);
        for (int i = 0; i < batch.count; i++) {
            const float x = coordinate(rng, vp.w, 6), y = coordinate(rng, vp.h, 6);
            checkPoint(tally, x, y, kSizes[rng() % (sizeof kSizes / sizeof kSizes[0])]);
        }
    }
    EXPECT_EQ(tally.nMatched, tally.nCases);
}

TEST_F(RasterModelTest, StripsAndLoopsLightEachSharedPixelAsOftenAsTheRasteriser) {
    Tally tally("strips and loops");
    // Strips through centres, corners and edges of pixels, a repeated point,
    // and a loop of two points (the segment there and back, so that most of
    // its pixels are drawn twice).
    const std::vector<std::vector<float>> table = {
        {10.5f, 10.5f, 20.5f, 10.5f, 20.5f, 20.5f, 10.5f, 20.5f},
        {10, 10, 20, 10, 20, 20, 10, 20},
        {10, 10.5f, 14, 12.5f, 18, 10.5f, 22, 12.5f},
        {30.25f, 30.75f, 33.75f, 30.25f, 33.75f, 34.25f},
        {40.5f, 40.5f, 45.5f, 42.5f, 45.5f, 42.5f, 50.5f, 40.5f},
        {60, 60, 70.5f, 65.25f},
        {-5, 100, 5, 100.5f, -5, 101},
    };
    for (const auto& xy : table) {
        for (GLenum mode : {GL_LINE_STRIP, GL_LINE_LOOP}) {
            for (float width : {1.0f, 2.0f, 3.0f}) checkLines(tally, mode, xy, width);
        }
    }

    std::mt19937 rng(20240613);
    const Batch batches[] = {{kLarge, 600}, {kSmall, 300}};
    for (const Batch& batch : batches) {
        useViewport(batch.vp);
        for (int i = 0; i < batch.count; i++) checkRandomStrip(tally, rng, (i % 2) ? GL_LINE_LOOP : GL_LINE_STRIP);
    }
    EXPECT_EQ(tally.nMatched, tally.nCases);
}

}  // namespace
