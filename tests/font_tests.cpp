// TrueType text against the real GL context of the test window (1024 x 768)
// and against FreeType itself: the test renders every glyph alone with the
// same library, places the bitmaps by their advances and blends them over
// the background as GL does, and the window must show that picture, pixel
// for pixel; GL feedback shows where the quads of scaled and turned text
// land. Every texture, its uploads and GL's texture limit are seen through
// link-time wraps (the real GL still does the work).
#include "GlFeedback.h"
#include "ImageFiles.h"
#include "LogLines.h"
#include "TextureLog.h"
#include "ofMain.h"

#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include <gtest/gtest.h>

#include <sys/stat.h>  // mkdir

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kFont = MOUSESKETCH_TEST_FONT;  // DejaVu Sans

// --- FreeType as the model ---
struct Bitmap {
    int left = 0, top = 0;         // from the pen: right, and up from the baseline
    int width = 0, rows = 0;
    float advance = 0;             // pixels
    std::vector<uint8_t> coverage;  // rows top-down, 0..255
};

// The font file opened by FreeType itself at `size` pixels to the em, each
// glyph loaded and rendered alone: the outline hinted by its own
// instructions, in 8-bit grey.
class Reference {
public:
    Reference(const std::string& path, int size) {
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        FT_UInt version = TT_INTERPRETER_VERSION_40;
        FT_Property_Set(library, "truetype", "interpreter-version", &version);
        EXPECT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
        EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)), 0);
    }
    ~Reference() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    Bitmap glyph(char32_t c) const {
        Bitmap b;
        EXPECT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT), 0);
        const FT_GlyphSlot slot = face->glyph;
        b.left = slot->bitmap_left;
        b.top = slot->bitmap_top;
        b.width = static_cast<int>(slot->bitmap.width);
        b.rows = static_cast<int>(slot->bitmap.rows);
        b.advance = slot->advance.x / 64.0f;
        for (int y = 0; y < b.rows; y++)
            for (int x = 0; x < b.width; x++) b.coverage.push_back(slot->bitmap.buffer[y * slot->bitmap.pitch + x]);
        return b;
    }
    bool has(char32_t c) const { return FT_Get_Char_Index(face, c) != 0; }
    float lineHeight() const { return face->size->metrics.height / 64.0f; }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

struct Placed {
    Bitmap bitmap;
    float x = 0, y = 0;  // the bitmap's top-left corner, drawing units
};

// `text` laid out from the baseline's left end (x, y) by FreeType's
// advances; '\n' starts a line one line height lower.
std::vector<Placed> layOut(const Reference& ref, const std::u32string& text, float x, float y) {
    std::vector<Placed> out;
    float penX = x, penY = y;
    for (char32_t c : text) {
        if (c == U'\n') {
            penX = x;
            penY += ref.lineHeight();
            continue;
        }
        Placed p;
        p.bitmap = ref.glyph(c);
        p.x = penX + p.bitmap.left;
        p.y = penY - p.bitmap.top;
        penX += p.bitmap.advance;
        out.push_back(p);
    }
    return out;
}

// The ink of a layout: the rectangle its bitmaps cover; (x, y, 0, 0) without any.
ofRectangle inkOf(const std::vector<Placed>& placed, float x, float y) {
    bool bAny = false;
    float left = 0, top = 0, right = 0, bottom = 0;
    for (const Placed& p : placed) {
        if (p.bitmap.width == 0 || p.bitmap.rows == 0) continue;
        left = bAny ? std::min(left, p.x) : p.x;
        top = bAny ? std::min(top, p.y) : p.y;
        right = bAny ? std::max(right, p.x + p.bitmap.width) : p.x + p.bitmap.width;
        bottom = bAny ? std::max(bottom, p.y + p.bitmap.rows) : p.y + p.bitmap.rows;
        bAny = true;
    }
    return bAny ? ofRectangle(left, top, right - left, bottom - top) : ofRectangle(x, y, 0, 0);
}

struct Rgba8 {
    int r = 255, g = 255, b = 255, a = 255;
};

// What the window shows in the w x h rectangle at (x0, y0) after `placed`
// (at whole-pixel positions) is drawn in `colour` over `below`: glyph after
// glyph, each texel's alpha its coverage times the colour's, blended source
// alpha over and stored in 8 bits, as GL does. `scaleX` x `scaleY` pixels a
// texel (nearest-texel sampling) from the layout's origin (ox, oy).
std::vector<Rgb> composite(const std::vector<Placed>& placed, Rgba8 colour, Rgb below, int x0, int y0, int w, int h,
                           int scaleX = 1, int scaleY = 1, int ox = 0, int oy = 0) {
    std::vector<std::array<float, 3>> px(static_cast<size_t>(w) * h, {float(below.r), float(below.g), float(below.b)});
    for (const Placed& p : placed) {
        for (int row = 0; row < p.bitmap.rows; row++)
            for (int col = 0; col < p.bitmap.width; col++) {
                const float a = p.bitmap.coverage[row * p.bitmap.width + col] / 255.0f * (colour.a / 255.0f);
                for (int sy = 0; sy < scaleY; sy++)
                    for (int sx = 0; sx < scaleX; sx++) {
                        const int x = ox + static_cast<int>(p.x) * scaleX + col * scaleX + sx - x0;
                        const int y = oy + static_cast<int>(p.y) * scaleY + row * scaleY + sy - y0;
                        if (x < 0 || y < 0 || x >= w || y >= h) continue;
                        std::array<float, 3>& d = px[static_cast<size_t>(y) * w + x];
                        const float src[3] = {float(colour.r), float(colour.g), float(colour.b)};
                        for (int c = 0; c < 3; c++) d[c] = std::round(src[c] * a + d[c] * (1 - a));
                    }
            }
    }
    std::vector<Rgb> out;
    for (const auto& d : px) out.push_back(Rgb{int(d[0]), int(d[1]), int(d[2])});
    return out;
}

// The window's pixels of that rectangle match `expected` within tol per channel.
testing::AssertionResult windowShows(const std::vector<Rgb>& expected, int x0, int y0, int w, int h, int tol) {
    const std::vector<Rgb> got = pixelsIn(x0, y0, w, h);
    int worst = 0, wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const Rgb& g = got[static_cast<size_t>(y) * w + x];
            const Rgb& e = expected[static_cast<size_t>(y) * w + x];
            const int d = std::max({std::abs(g.r - e.r), std::abs(g.g - e.g), std::abs(g.b - e.b)});
            worst = std::max(worst, d);
            if (d > tol && wrong++ == 0) firstX = x0 + x, firstY = y0 + y;
        }
    if (wrong == 0) return testing::AssertionSuccess() << "worst channel difference " << worst;
    return testing::AssertionFailure() << wrong << " pixels off by more than " << tol << " (worst " << worst
                                       << "), the first at " << firstX << "," << firstY;
}

// UTF-8 of code points, written here so the font's decoder is checked against another coder.
std::string utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

class FontTest : public testing::Test {
protected:
    void SetUp() override {
        setupPixelScreen();
        clearBlack();
        ofSetColor(255, 255, 255);
        texLog.fakeMaxSide = 0;
    }
    void TearDown() override {
        texLog.fakeMaxSide = 0;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    static void clearTo(Rgb c) {
        glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // `font` draws `text` at (x, y) as FreeType's glyphs composited, over
    // the layout's ink and a margin of 3 pixels.
    testing::AssertionResult drawsAsFreeType(ofTrueTypeFont& font, const Reference& ref, const std::string& text,
                                             const std::u32string& model, int x, int y, Rgba8 colour = Rgba8(),
                                             Rgb below = Rgb{0, 0, 0}, int tol = 0) {
        clearTo(below);
        ofSetColor(colour.r, colour.g, colour.b, colour.a);
        font.drawString(text, static_cast<float>(x), static_cast<float>(y));
        ofSetColor(255, 255, 255);
        const std::vector<Placed> placed = layOut(ref, model, static_cast<float>(x), static_cast<float>(y));
        const ofRectangle ink = inkOf(placed, static_cast<float>(x), static_cast<float>(y));
        const int x0 = static_cast<int>(ink.x) - 3, y0 = static_cast<int>(ink.y) - 3;
        const int w = static_cast<int>(ink.width) + 6, h = static_cast<int>(ink.height) + 6;
        return windowShows(composite(placed, colour, below, x0, y0, w, h), x0, y0, w, h, tol);
    }

    imagefiles::TempDir dir;
};

// --- Pixels ---

// Each string's pixels are FreeType's bitmaps blended over the background,
// at sizes from small to large, opaque and translucent, one line and two;
// and the ink the window shows is as wide as stringWidth says.
TEST_F(FontTest, AtNaturalSizeThePixelsAreFreeTypesGlyphsBlendedOverTheBackground) {
    struct Case {
        int size;
        std::u32string text;
        int x, y;
        Rgba8 colour;
        Rgb below;
        int tol;  // white over black is the coverage itself; other blends round either way
    };
    const Case cases[] = {
        {12, U"Hamburgefonstiv 0123 (W) {j}", 40, 60, {255, 255, 255, 255}, {0, 0, 0}, 0},
        {24, U"Sphinx of black quartz, judge my vow.", 40, 140, {255, 255, 255, 255}, {0, 0, 0}, 0},
        {48, U"Typography & ink!\nA second line", 40, 260, {230, 90, 40, 255}, {20, 40, 80}, 1},
        {17, U"Translucent fiff", 40, 450, {255, 255, 255, 128}, {40, 80, 160}, 1},
        {9, U"tiny AVAWAY", 600, 40, {10, 200, 120, 200}, {250, 250, 240}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ": " << utf8(c.text));
        ofTrueTypeFont font;
        ASSERT_TRUE(font.load(kFont, c.size));
        const Reference ref(kFont, c.size);
        EXPECT_TRUE(drawsAsFreeType(font, ref, utf8(c.text), c.text, c.x, c.y, c.colour, c.below, c.tol));

        // The ink in the window: every column with a pixel unlike the background.
        if (c.colour.a == 255) {
            const std::vector<Rgb> px = pixelsIn(0, 0, kWinW, kWinH);
            int left = kWinW, right = -1;
            for (int y = 0; y < kWinH; y++)
                for (int x = 0; x < kWinW; x++)
                    if (!(px[static_cast<size_t>(y) * kWinW + x] == c.below)) left = std::min(left, x), right = std::max(right, x);
            EXPECT_EQ(static_cast<float>(right + 1 - left), font.stringWidth(utf8(c.text)));
            EXPECT_EQ(static_cast<float>(left), font.getStringBoundingBox(utf8(c.text), c.x, c.y).x);
        }
    }
}

// Accented Latin-1 text in UTF-8; characters past Latin-1, rasterised on
// their first use; a character the font lacks (its missing-glyph box); bytes
// that are not UTF-8 (U+FFFD each); control characters (skipped).
TEST_F(FontTest, Utf8TextDrawsItsCharacters) {
    const Reference ref(kFont, 20);
    ASSERT_FALSE(ref.has(U'\u4E2D')) << "the font has the character meant to be missing";
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string model;
    };
    const Case cases[] = {
        {"Latin-1", utf8(U"Ça déjà vu, naïve Zoë: Æsir ß ÿ ¿¡ © ½ ×÷"), U"Ça déjà vu, naïve Zoë: Æsir ß ÿ ¿¡ © ½ ×÷"},
        {"past Latin-1", utf8(U"€ Ωμέγα — Жук “quotes” ﬁ \U0001F600"), U"€ Ωμέγα — Жук “quotes” ﬁ \U0001F600"},
        {"missing", utf8(U"a\u4E2Db"), U"a\u4E2Db"},
        {"Latin-1 bytes, not UTF-8", "caf\xE9 na\xEFve", U"caf\uFFFD na\uFFFDve"},
        {"cut short", "ab\xC3", U"ab\uFFFD"},
        {"stray continuation", "a\x80\xBF" "b", U"a\uFFFD\uFFFDb"},
        {"overlong", "\xC0\xAF\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "x\xED\xA0\x80y", U"x\uFFFD\uFFFD\uFFFDy"},
        {"past U+10FFFF", "\xF4\x90\x80\x80z", U"\uFFFD\uFFFD\uFFFD\uFFFDz"},
        {"three bytes cut by a letter", "\xE2\x82z", U"\uFFFD\uFFFDz"},
        {"controls", "a\tb\rc\x7F" "d" "\xC2\x85" "e", U"abcde"},
    };
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kFont, 20));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(drawsAsFreeType(font, ref, c.bytes, c.model, 30, 100));
        const ofRectangle box = font.getStringBoundingBox(c.bytes, 30, 100);
        const ofRectangle ink = inkOf(layOut(ref, c.model, 30, 100), 30, 100);
        EXPECT_EQ(box.x, ink.x);
        EXPECT_EQ(box.width, ink.width);
    }
}

// Glyphs first used after the atlas has gone to GL join it, which grows
// (several hundred at 40 pixels pass its first size); every glyph loaded
// with the font keeps its pixels, and the new ones have theirs.
TEST_F(FontTest, GlyphsOnFirstUseJoinTheAtlasAndItGrows) {
    const Reference ref(kFont, 40);
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kFont, 40));
    const std::u32string latin = U"Grow, atlas: Ægir";
    texLog.uploads.clear();
    EXPECT_TRUE(drawsAsFreeType(font, ref, utf8(latin), latin, 20, 60));
    ASSERT_EQ(texLog.uploads.size(), 1u);
    std::u32string many;
    for (char32_t c = 0x391; c <= 0x3C9; c++) many += c;  // Greek capitals and small letters
    for (char32_t c = 0x410; c <= 0x44F; c++) many += c;  // Cyrillic
    for (char32_t c = 0x100; c <= 0x17F; c++) many += c;  // Latin Extended-A
    clearBlack();
    font.drawString(utf8(many), 0, 100);
    ASSERT_GE(texLog.uploads.size(), 2u);
    const std::pair<int, int> first = texLog.uploads.front(), last = texLog.uploads.back();
    EXPECT_GT(static_cast<int64_t>(last.first) * last.second, static_cast<int64_t>(first.first) * first.second)
        << "the atlas did not grow";
    const size_t uploads = texLog.uploads.size();
    std::u32string preloaded;  // every printable Latin-1 character, 24 a line
    for (char32_t c = 0x21; c <= 0xFF; c++) {
        if (c >= 0x7F && c <= 0xA0) continue;
        preloaded += c;
        if (preloaded.size() % 25 == 24) preloaded += U'\n';
    }
    EXPECT_TRUE(drawsAsFreeType(font, ref, utf8(preloaded), preloaded, 20, 60));
    const std::u32string later = many.substr(0, 20) + U"\n" + many.substr(200, 20);
    EXPECT_TRUE(drawsAsFreeType(font, ref, utf8(later), later, 20, 200));
    EXPECT_EQ(texLog.uploads.size(), uploads) << "glyphs already in the atlas upload nothing";
}

// Whole-number scales: each texel is a block of window pixels (nearest-texel
// sampling), the glyphs' transparent margins keep neighbours out; a quarter
// turn turns the picture.
TEST_F(FontTest, ScaledTextTakesTheNearestTexelForEveryPixel) {
    struct Case {
        int sx, sy;
    };
    const Reference ref(kFont, 16);
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kFont, 16));
    const std::u32string text = U"Scaled: {fig} @ 42%";
    const std::vector<Placed> placed = layOut(ref, text, 0, 0);
    const ofRectangle ink = inkOf(placed, 0, 0);
    for (const Case c : {Case{2, 2}, Case{3, 2}, Case{1, 4}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.sx << " x " << c.sy);
        clearBlack();
        ofPushMatrix();
        ofTranslate(50, 300, 0);
        ofScale(static_cast<float>(c.sx), static_cast<float>(c.sy), 1);
        font.drawString(utf8(text), 0, 0);
        ofPopMatrix();
        const int x0 = 50 + static_cast<int>(ink.x) * c.sx - 4, y0 = 300 + static_cast<int>(ink.y) * c.sy - 4;
        const int w = static_cast<int>(ink.width) * c.sx + 8, h = static_cast<int>(ink.height) * c.sy + 8;
        EXPECT_TRUE(windowShows(composite(placed, Rgba8(), Rgb{0, 0, 0}, x0, y0, w, h, c.sx, c.sy, 50, 300), x0, y0,
                                w, h, 0));
    }

    clearBlack();
    ofPushMatrix();
    ofTranslate(600, 100, 0);
    ofRotateZ(90);  // +x toward +y: the pixel (i, j) from the origin lands on (-j - 1, i)
    font.drawString(utf8(text), 0, 0);
    ofPopMatrix();
    const std::vector<Rgb> upright = composite(placed, Rgba8(), Rgb{0, 0, 0}, static_cast<int>(ink.x),
                                               static_cast<int>(ink.y), static_cast<int>(ink.width),
                                               static_cast<int>(ink.height));
    const int w = static_cast<int>(ink.width), h = static_cast<int>(ink.height);
    std::vector<Rgb> turned(upright.size());
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) turned[static_cast<size_t>(i) * h + (h - 1 - j)] = upright[static_cast<size_t>(j) * w + i];
    // The ink's column j from its top lands on window column 600 - (ink.y + j) - 1.
    EXPECT_TRUE(windowShows(turned, 600 - static_cast<int>(ink.y) - h, 100 + static_cast<int>(ink.x), h, w, 1));
}

// The quads go through the current transforms: every glyph's corners land
// where translating, turning and scaling its bitmap's rectangle puts them.
TEST_F(FontTest, ScaledAndTurnedTextLandsWhereTheTransformsSay) {
    struct Case {
        float tx, ty, degrees, sx, sy;
    };
    const Reference ref(kFont, 30);
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kFont, 30));
    const std::u32string text = U"Turn\nme";
    const std::vector<Placed> placed = layOut(ref, text, 10, 5);
    for (const Case c : {Case{300, 200, 0, 2, 3}, Case{500, 300, 30, 1, 1}, Case{400, 400, -75, 1.5f, 0.5f},
                         Case{200, 600, 180, 1, -1}}) {
        SCOPED_TRACE(testing::Message() << "translate " << c.tx << "," << c.ty << ", rotate " << c.degrees
                                        << ", scale " << c.sx << " x " << c.sy);
        const Feedback fb = captureFeedback([&] {
            ofPushMatrix();
            ofTranslate(c.tx, c.ty, 0);
            ofRotateZ(c.degrees);
            ofScale(c.sx, c.sy, 1);
            font.drawString(utf8(text), 10, 5);
            ofPopMatrix();
        });
        const double rad = c.degrees * M_PI / 180, cs = std::cos(rad), sn = std::sin(rad);
        auto window = [&](float x, float y) {  // drawing space to window pixels, y up
            const double px = x * c.sx, py = y * c.sy;
            return WinPt{static_cast<float>(c.tx + px * cs - py * sn), static_cast<float>(kWinH - (c.ty + px * sn + py * cs))};
        };
        std::vector<WinPt> expected;  // two triangles a glyph, as the fan of its corners gives them
        for (const Placed& p : placed) {
            if (p.bitmap.width == 0) continue;
            const float x1 = p.x + p.bitmap.width, y1 = p.y + p.bitmap.rows;
            const WinPt k[4] = {window(p.x, p.y), window(x1, p.y), window(x1, y1), window(p.x, y1)};
            for (int i : {0, 1, 2, 0, 2, 3}) expected.push_back(k[i]);
        }
        std::vector<WinPt> got;
        for (const FbRecord& r : fb.polygons()) got.insert(got.end(), r.pts.begin(), r.pts.end());
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); i++) EXPECT_TRUE(near(got[i], expected[i], 0.01f)) << i << ": " << got[i] << " not " << expected[i];
    }
}

// --- Metrics ---

// The bounding box is the ink of FreeType's bitmaps placed by its advances;
// widths and heights are its size; the line height is the face's.
TEST_F(FontTest, MetricsAreThoseOfFreeTypesBitmapsAndAdvances) {
    struct Case {
        std::u32string text;
        float x, y;
    };
    const Case cases[] = {
        {U"Hello", 0, 0},
        {U"  leading spaces", 0, 0},
        {U"trailing spaces  ", 12.5f, 40},
        {U"", 7, 9},
        {U"   ", 7, 9},
        {U"a\nbbbb\n\ncc", 100, 50},
        {U"Wj|g_", -20, 300},
        {U"ÿÄ", 0, 0},
    };
    for (const int size : {11, 36}) {
        const Reference ref(kFont, size);
        ofTrueTypeFont font;
        ASSERT_TRUE(font.load(kFont, size));
        EXPECT_EQ(font.getLineHeight(), ref.lineHeight());
        EXPECT_EQ(font.getSize(), size);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "size " << size << ": \"" << utf8(c.text) << "\"");
            const ofRectangle want = inkOf(layOut(ref, c.text, c.x, c.y), c.x, c.y);
            const ofRectangle box = font.getStringBoundingBox(utf8(c.text), c.x, c.y);
            EXPECT_EQ(box.x, want.x);
            EXPECT_EQ(box.y, want.y);
            EXPECT_EQ(box.width, want.width);
            EXPECT_EQ(box.height, want.height);
            const ofRectangle atOrigin = inkOf(layOut(ref, c.text, 0, 0), 0, 0);
            EXPECT_EQ(font.stringWidth(utf8(c.text)), atOrigin.width);
            EXPECT_EQ(font.stringHeight(utf8(c.text)), atOrigin.height);
        }
    }
}

// --- Failures ---

// Files that are not fonts both builds read, and sizes that are none or too
// large: one line naming the file, the font unloaded, nothing drawn.
TEST_F(FontTest, ABadFileOrSizeLogsOneLineAndLeavesTheFontUnloaded) {
    const std::string ttf = harness::readFile(kFont);
    ASSERT_GT(ttf.size(), 10000u);
    auto fixture = [&](const std::string& name, const std::string& bytes) {
        const std::string path = dir.file(name);
        imagefiles::writeBytes(path, bytes);
        return path;
    };
    mkdir(dir.file("folder.ttf").c_str(), 0700);
    struct Case {
        std::string path;
        int size;
        std::string reason;  // part of the line
    };
    const Case cases[] = {
        {dir.file("missing.ttf"), 12, "cannot read \"" + dir.file("missing.ttf") + "\": No such file or directory"},
        {dir.file("folder.ttf"), 12, "Is a directory"},
        {fixture("empty.ttf", ""), 12, "the file is empty"},
        {fixture("text.ttf", "this is not a font\n"), 12, "not a TrueType font"},
        {fixture("cut.ttf", ttf.substr(0, 2000)), 12, "damaged font file (FreeType error"},
        {fixture("signature.ttf", ttf.substr(0, 4) + std::string(200, '\xff')), 12, "damaged font file (FreeType error"},
        {fixture("cff.otf", "OTTO" + ttf.substr(4)), 12, "OpenType with PostScript (CFF) outlines, which are not read"},
        {fixture("web.woff", "wOFF" + ttf.substr(4)), 12, "a compressed web font (WOFF), which is not read"},
        {kFont, 0, "at size 0: the size must be at least 1 pixel"},
        {kFont, -12, "at size -12: the size must be at least 1 pixel"},
        {kFont, 1000, "at size 1000: its glyphs need an atlas over the limit of 32768 pixels a side and 256 MiB"},
        {kFont, 40000, "at size 40000: its glyphs need an atlas over the limit"},
        {kFont, 100000, "at size 100000: its glyphs need an atlas over the limit"},
    };
    ofTrueTypeFont font;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " at " + std::to_string(c.size));
        ASSERT_TRUE(font.load(kFont, 20));  // a failed load unloads a loaded font
        font.drawString("before", 10, 40);
        clearBlack();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(font.load(c.path, c.size));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(oneErrorLine(testing::internal::GetCapturedStdout(), "ofTrueTypeFont::load", c.path, c.reason));
        EXPECT_EQ(err, "");
        EXPECT_FALSE(font.isLoaded());
        EXPECT_EQ(font.getSize(), 0);
        EXPECT_EQ(font.getLineHeight(), 0);
        EXPECT_EQ(font.stringWidth("width"), 0);
        testing::internal::CaptureStdout();
        font.drawString("drawn after a failed load", 10, 40);
        testing::internal::GetCapturedStdout();
        const std::vector<Rgb> px = pixelsIn(0, 0, 400, 100);
        EXPECT_EQ(std::count(px.begin(), px.end(), Rgb{0, 0, 0}), 400 * 100) << "drawing it changed pixels";
    }
    // A large size within the limits loads.
    EXPECT_TRUE(font.load(kFont, 600));
}

// Drawing a font that was never loaded, or was moved from, says so once and draws nothing.
TEST_F(FontTest, DrawingBeforeALoadLogsOneLineOnceAndDrawsNothing) {
    ofTrueTypeFont never, movedFrom;
    ASSERT_TRUE(movedFrom.load(kFont, 20));
    const ofTrueTypeFont taker(std::move(movedFrom));
    EXPECT_TRUE(taker.isLoaded());
    for (ofTrueTypeFont* font : {&never, &movedFrom}) {
        EXPECT_FALSE(font->isLoaded());
        testing::internal::CaptureStdout();
        font->drawString("nothing", 10, 40);
        EXPECT_TRUE(oneErrorLine(testing::internal::GetCapturedStdout(), "ofTrueTypeFont::drawString", "",
                                 "no font is loaded: nothing drawn"));
        testing::internal::CaptureStdout();
        font->drawString("nothing again", 10, 40);
        font->drawString("and again", 10, 80);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the line comes once, not every frame";
        const std::vector<Rgb> px = pixelsIn(0, 0, 400, 100);
        EXPECT_EQ(std::count(px.begin(), px.end(), Rgb{0, 0, 0}), 400 * 100) << "drawing it changed pixels";
        const ofRectangle box = font->getStringBoundingBox("box", 3, 4);
        EXPECT_EQ(box.x, 3);
        EXPECT_EQ(box.y, 4);
        EXPECT_EQ(box.width, 0);
        EXPECT_EQ(box.height, 0);
    }
}

// An atlas larger than GL's textures (a limit of 128 pixels, as GL reports
// it here) draws nothing, saying so once at its first draw.
TEST_F(FontTest, AnAtlasOverTheTextureLimitSaysSoAtItsFirstDrawAndDrawsNothing) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kFont, 40));
    texLog.fakeMaxSide = 128;
    texLog.uploads.clear();
    testing::internal::CaptureStdout();
    font.drawString("Too large", 10, 60);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(oneErrorLine(out, "ofTrueTypeFont::drawString", kFont, "at size 40: its "));
    EXPECT_NE(out.find(" glyph atlas passes GL's texture limit of 128 pixels a side"), std::string::npos) << out;
    testing::internal::CaptureStdout();
    font.drawString("Too large", 10, 60);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the line comes once, not every frame";
    EXPECT_TRUE(texLog.uploads.empty());
    const std::vector<Rgb> px = pixelsIn(0, 0, 400, 100);
    EXPECT_EQ(std::count(px.begin(), px.end(), Rgb{0, 0, 0}), 400 * 100) << "drawing it changed pixels";

    texLog.fakeMaxSide = 0;
    ASSERT_TRUE(font.load(kFont, 40));  // loaded again, it draws
    const Reference ref(kFont, 40);
    EXPECT_TRUE(drawsAsFreeType(font, ref, "Fits", U"Fits", 10, 60));
}

// --- Lifetime ---

// Loading uses no GL; the atlas's texture is made at the first draw, taken
// by a move, and deleted once by its one owner (a new load, or the end).
TEST_F(FontTest, TheAtlasTextureIsMadeAtTheFirstDrawAndDeletedOnce) {
    texLog.made.clear();
    texLog.deletes.clear();
    const Reference ref(kFont, 22);
    {
        ofTrueTypeFont a;
        ASSERT_TRUE(a.load(kFont, 22));
        EXPECT_TRUE(texLog.made.empty());
        a.drawString("a", 0, 30);
        ASSERT_EQ(texLog.made.size(), 1u);
        ofTrueTypeFont b(std::move(a));
        EXPECT_TRUE(drawsAsFreeType(b, ref, "Moved", U"Moved", 20, 50));
        ofTrueTypeFont c;
        c = std::move(b);
        EXPECT_TRUE(drawsAsFreeType(c, ref, "Moved again", U"Moved again", 20, 50));
        EXPECT_EQ(texLog.made.size(), 1u) << "a move takes the texture";
        EXPECT_TRUE(texLog.deletes.empty());
        ASSERT_TRUE(c.load(kFont, 22));
        EXPECT_EQ(texLog.deletes.size(), 1u) << "a new load deletes the old texture";
        c.drawString("c", 0, 30);
        std::vector<ofTrueTypeFont> fonts(3);
        for (ofTrueTypeFont& f : fonts) {
            ASSERT_TRUE(f.load(kFont, 12));
            f.drawString("f", 0, 30);
        }
        fonts.erase(fonts.begin());
        fonts.push_back(std::move(c));
    }
    ASSERT_EQ(texLog.made.size(), 5u);
    std::map<GLuint, int> makes;
    for (GLuint name : texLog.made) makes[name]++;
    EXPECT_EQ(texLog.deletes, makes);
}

}  // namespace
