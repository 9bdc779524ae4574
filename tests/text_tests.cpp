// Bitmap text in the real test window: where each character's bitmap is
// placed (GL feedback reports the raster position of every glBitmap), and
// what it lights in the back buffer. Glyph shapes are GLUT's own, so the
// pixel tests compare drawings with each other rather than with a copy of
// the font; and the glyph runs that the renderers without GLUT draw
// (ofBitmapFont.h, from freeglut's font data) are the pixels GLUT lights.
#include "GlFeedback.h"
#include "ofAppPlatform.h"
#include "ofBitmapFont.h"
#include "ofGraphics.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pixels = std::set<std::pair<int, int>>;  // (x, y), y down

// Every lit (non-black) pixel of the window, after `draw` on black.
Pixels lit(const std::function<void()>& draw) {
    static std::vector<GLubyte> px(kWinW * kWinH * 4);
    clearBlack();
    draw();
    glFinish();
    glReadPixels(0, 0, kWinW, kWinH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    Pixels out;
    for (int row = 0; row < kWinH; row++)
        for (int x = 0; x < kWinW; x++) {
            const GLubyte* p = &px[(row * kWinW + x) * 4];
            if (p[0] || p[1] || p[2]) out.insert({x, kWinH - 1 - row});
        }
    return out;
}

Pixels shifted(const Pixels& pixels, int dx, int dy) {
    Pixels out;
    for (const auto& p : pixels) out.insert({p.first + dx, p.second + dy});
    return out;
}

// Raster positions of the characters drawn, in drawing space (y down).
std::vector<std::pair<float, float>> bitmapOrigins(const std::function<void()>& draw) {
    const Feedback fb = captureFeedback(draw);
    std::vector<std::pair<float, float>> out;
    for (const FbRecord& r : fb.records) {
        EXPECT_EQ(r.token, static_cast<GLenum>(GL_BITMAP_TOKEN));
        out.push_back({r.pts[0].x, kWinH - r.pts[0].y});
    }
    return out;
}

class TextTest : public testing::Test {
protected:
    void SetUp() override {
        setupPixelScreen();
        ofSetColor(255, 255, 255);
    }
};

TEST_F(TextTest, CharactersAdvanceEightPixelsAndLinesFourteen) {
    using Origins = std::vector<std::pair<float, float>>;
    EXPECT_EQ(bitmapOrigins([] { ofDrawBitmapString("ab\ncd", 100, 200); }),
              (Origins{{100, 200}, {108, 200}, {100, 214}, {108, 214}}));
    // An empty line still moves down; nothing is drawn for the newline itself.
    EXPECT_EQ(bitmapOrigins([] { ofDrawBitmapString("a\n\nb", 10, 50); }), (Origins{{10, 50}, {10, 78}}));
    EXPECT_TRUE(bitmapOrigins([] { ofDrawBitmapString("", 10, 50); }).empty());
    // The std::string form is the same call.
    EXPECT_EQ(bitmapOrigins([] { ofDrawBitmapString(std::string("ab\ncd"), 100, 200); }),
              (Origins{{100, 200}, {108, 200}, {100, 214}, {108, 214}}));
}

TEST_F(TextTest, GlyphsStandOnTheBaselineInTheCurrentColour) {
    ofSetColor(255, 80, 0);
    const Pixels h = lit([] { ofDrawBitmapString("H", 100, 100); });
    ASSERT_FALSE(h.empty());
    int bottom = 0;
    for (const auto& p : h) {
        EXPECT_GE(p.first, 100);
        EXPECT_LT(p.first, 108);
        EXPECT_LT(p.second, 100) << "a capital letter stays above its baseline";
        EXPECT_GE(p.second, 100 - 13);
        bottom = std::max(bottom, p.second);
    }
    EXPECT_EQ(bottom, 99) << "and stands on it";
    EXPECT_EQ(pixelAt(static_cast<float>(h.begin()->first), static_cast<float>(h.begin()->second)),
              (Rgb{255, 80, 0}));

    // A descender goes below the baseline.
    int gBottom = 0;
    for (const auto& p : lit([] { ofDrawBitmapString("g", 100, 100); })) gBottom = std::max(gBottom, p.second);
    EXPECT_GT(gBottom, 99);
    ofSetColor(255, 255, 255);
}

TEST_F(TextTest, LinesRepeatTheGlyphsFourteenPixelsLower) {
    const Pixels one = lit([] { ofDrawBitmapString("Hi", 100, 100); });
    const Pixels two = lit([] { ofDrawBitmapString("Hi\nHi", 100, 100); });
    Pixels both = one;
    for (const auto& p : shifted(one, 0, 14)) both.insert(p);
    EXPECT_EQ(two, both);
}

// The transforms move the starting point only; glyphs are never scaled or
// turned, and the start is snapped to the nearest pixel.
TEST_F(TextTest, TransformsMoveOnlyTheSnappedStartingPoint) {
    const Pixels plain = lit([] { ofDrawBitmapString("Hi", 100, 100); });
    ASSERT_FALSE(plain.empty());
    struct Case {
        const char* how;
        std::function<void()> draw;
        int dx;  // the expected pixels are plain's moved right by dx
    };
    const Case cases[] = {
        {"translated", [] { ofTranslate(40, 30); ofDrawBitmapString("Hi", 60, 70); }, 0},
        {"scaled", [] { ofScale(2, 2); ofDrawBitmapString("Hi", 50, 50); }, 0},
        {"rotated", [] { ofTranslate(100, 100); ofRotate(90); ofDrawBitmapString("Hi", 0, 0); }, 0},
        {"a little off the pixel", [] { ofDrawBitmapString("Hi", 100.4f, 99.6f); }, 0},
        {"more than half a pixel on", [] { ofDrawBitmapString("Hi", 100.6f, 100); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ofPushMatrix();
        const Pixels got = lit(c.draw);
        ofPopMatrix();
        EXPECT_EQ(got, shifted(plain, c.dx, 0));
    }
}

// A line that starts left of the window shows the part inside it.
TEST_F(TextTest, TextStartingOffTheWindowShowsItsVisiblePart) {
    const Pixels i = lit([] { ofDrawBitmapString("i", 0, 100); });
    ASSERT_FALSE(i.empty());
    EXPECT_EQ(lit([] { ofDrawBitmapString("Hi", -8, 100); }), i);
}

// Every glyph but NUL and the newline, sixteen to a line, drawn by GLUT from
// whole window positions across the window and over each of its edges: the
// runs hold exactly the pixels it lights inside the window.
TEST_F(TextTest, GlyphRunsAreThePixelsGlutLights) {
    std::string every;
    for (int c = 1; c < 256; c++) {
        if (c == '\n') continue;
        every += static_cast<char>(c);
        if (every.size() % 17 == 16) every += '\n';
    }
    struct Case {
        int left, baseline;  // window pixels, rows up from the bottom
    };
    const Case cases[] = {{10, 700}, {517, 383}, {-5, 100}, {900, 30}, {300, 765}, {-61, 770}};
    for (const Case& c : cases) {
        SCOPED_TRACE("from (" + std::to_string(c.left) + ", " + std::to_string(c.baseline) + ")");
        const Pixels glut = lit([&] { ofPlatform.bitmapString(every.c_str(), c.left, c.baseline); });
        Pixels runs;
        ofBitmapStringRuns(every.c_str(), c.left, c.baseline, [&](int x0, int y, int x1) {
            for (int x = x0; x < x1; x++)
                if (x >= 0 && x < kWinW && y >= 0 && y < kWinH) runs.insert({x, kWinH - 1 - y});
        });
        EXPECT_GT(runs.size(), 100u);  // some of it inside the window
        EXPECT_EQ(runs, glut);
    }
}

}  // namespace
