// Images against the real GL context of the test window (1024 x 768): files
// the tests write byte by byte, decoded and drawn, read back with
// glReadPixels; failures; screen grabs and saved files read back; copies and
// moves, with every texture seen through link-time wraps of glGenTextures,
// glDeleteTextures and glTexImage2D (the real ones still do the work).
#include "GlFeedback.h"
#include "ImageFiles.h"
#include "ofMain.h"

#include <FreeImage.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>  // mkdir
#include <unistd.h>    // access

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using imagefiles::kPatternH;
using imagefiles::kPatternW;
using imagefiles::pattern;
using imagefiles::PixelFn;
using imagefiles::Rgba;

// --- Texture seams ---
struct TextureLog {
    // The length counts creations, not distinct names: a name that GL frees and hands out again
    // appears here twice.
    std::vector<GLuint> made;        // names from glGenTextures, in order
    // Every name passed is counted, including 0, which GL itself ignores. A stray delete of 0
    // would therefore show up as a key that no creation matches.
    std::map<GLuint, int> deletes;   // glDeleteTextures calls per name
    int uploads = 0;                 // glTexImage2D calls
};
// One log for the whole test program, filled by the wraps below whichever test is running. A test
// that checks absolute counts has to assign a fresh TextureLog first.
TextureLog texLog;

// With the linker's --wrap option, calls to glGenTextures go to __wrap_glGenTextures, while
// __real_glGenTextures names the library's own function; the same holds for the other two. The
// signatures must match GL's exactly, since C linkage would not reveal a difference.
extern "C" void __real_glGenTextures(GLsizei n, GLuint* names);
extern "C" void __real_glDeleteTextures(GLsizei n, const GLuint* names);
extern "C" void __real_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h,
                                    GLint border, GLenum format, GLenum type, const void* data);
extern "C" void __wrap_glGenTextures(GLsizei n, GLuint* names) {
    // The real call has to come first: it is what fills in the names that the loop then records.
    __real_glGenTextures(n, names);
    for (GLsizei i = 0; i < n; i++) texLog.made.push_back(names[i]);
}
extern "C" void __wrap_glDeleteTextures(GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; i++) texLog.deletes[names[i]]++;
    __real_glDeleteTextures(n, names);
}
extern "C" void __wrap_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h,
                                    GLint border, GLenum format, GLenum type, const void* data) {
    // Counts calls, not bytes. A call with null data, which only reserves storage, would count as
    // an upload too.
    texLog.uploads++;
    __real_glTexImage2D(target, level, internalFormat, w, h, border, format, type, data);
}

namespace {

Rgb rgb(const Rgba& c) {
    return Rgb{c.r, c.g, c.b};
}

PixelFn patternFn(bool bAlpha = false, int variant = 0) {
    // Captures by value, because the returned function is used after this call's parameters are
    // gone.
    return [=](int x, int y) { return pattern(x, y, bAlpha, variant); };
}

// Each channel is compared on its own and the bound is included: with tol 1, a wanted 100 accepts
// 99, 100 and 101. With tol 0 the colours must be equal.
bool near(const Rgb& a, const Rgb& b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// The w x h window pixels at (x0, y0) (drawing space) are expected(x, y)
// within tol per channel, and the one-pixel ring around them is `ring`.
testing::AssertionResult drawnAt(int x0, int y0, int w, int h, const std::function<Rgb(int, int)>& expected,
                                 const Rgb& ring, int tol = 0) {
    // Reads one extra pixel on each side, so x0 and y0 must be at least 1 for the ring to lie
    // inside the window. That is why the checks of an empty screen start at 1,1 and not at 0,0.
    const std::vector<Rgb> px = pixelsIn(x0 - 1, y0 - 1, w + 2, h + 2);
    for (int y = -1; y <= h; y++) {
        for (int x = -1; x <= w; x++) {
            const bool bInside = x >= 0 && y >= 0 && x < w && y < h;
            const Rgb want = bInside ? expected(x, y) : ring;
            // The pixels are stored in rows of w + 2, beginning with the ring's top-left corner.
            // For a 16-pixel-wide image, ring pixel (-1, -1) is index 0 and image pixel (0, 0) is
            // index 18 + 1 = 19.
            const Rgb got = px[static_cast<size_t>(y + 1) * (w + 2) + (x + 1)];
            // The tolerance covers the image's own pixels only. The ring must match exactly, so a
            // drawing that is one pixel too large or displaced fails even where tol is generous.
            if (!near(got, want, bInside ? tol : 0)) {
                return testing::AssertionFailure() << "pixel " << x << "," << y << " of the image at " << x0 << ","
                                                   << y0 << " is " << got << ", not " << want;
            }
        }
    }
    return testing::AssertionSuccess();
}

// The opaque test pattern (variant v) at natural size.
std::function<Rgb(int, int)> patternRgb(int variant = 0) {
    // Starts from the pattern without translucency and drops its alpha, so the result can be
    // compared directly with window pixels.
    return [=](int x, int y) { return rgb(pattern(x, y, false, variant)); };
}

// `out` is one OF_ERROR line from `call` that names `path` in quotes (unless
// empty) and gives `reason`.
testing::AssertionResult oneErrorLine(const std::string& out, const std::string& call, const std::string& path,
                                      const std::string& reason) {
    // rfind with position 0 tests for a prefix. The first newline must also be the last character,
    // which rules out a second line and a missing line end. Empty output already fails the prefix
    // test, so size() - 1 is not reached with a size of 0.
    const bool bOk = out.rfind("OF_ERROR: " + call + ": ", 0) == 0 && out.find('\n') == out.size() - 1 &&
                     (path.empty() || out.find("\"" + path + "\"") != std::string::npos) && out.find(reason) != std::string::npos;
    return bOk ? testing::AssertionSuccess()
               : testing::AssertionFailure() << "not one error line of " << call << " naming \"" << path
                                             << "\" for \"" << reason << "\": [" << out << "]";
}

// `image` loads `path` as a w x h image.
testing::AssertionResult loadsAs(ofImage& image, const std::string& path, int w, int h) {
    // Returns before the size is looked at when loading fails, so the two kinds of failure give
    // different messages. On success the caller's image stays loaded, ready to be drawn.
    if (!image.loadImage(path)) return testing::AssertionFailure() << "cannot load " << path;
    if (!image.isAllocated() || image.getWidth() != w || image.getHeight() != h) {
        return testing::AssertionFailure() << path << " loads as " << image.getWidth() << " x " << image.getHeight()
                                           << ", not " << w << " x " << h;
    }
    return testing::AssertionSuccess();
}

class ImageTest : public testing::Test {
protected:
    // The tests share one GL context, so each starts from a known screen, a black buffer and a
    // white colour. White matters because the current colour tints images: a colour left by an
    // earlier test would change every pixel compared.
    void SetUp() override {
        setupPixelScreen();
        clearBlack();
        ofSetColor(255, 255, 255);
    }
    // GL keeps an error flag until it is read, so this one check catches an error raised anywhere
    // in the test's body.
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

    // A file of the test folder holding `bytes`; its path.
    std::string fixture(const std::string& name, const std::string& bytes) const {
        const std::string path = dir.file(name);
        imagefiles::writeBytes(path, bytes);
        return path;
    }
    std::string patternPng(int variant = 0, bool bAlpha = false) const {
        // The name carries the variant and the alpha flag, as in pattern0.png and pattern0a.png,
        // so different patterns used in one test do not overwrite each other.
        return fixture("pattern" + std::to_string(variant) + (bAlpha ? "a" : "") + ".png",
                       imagefiles::pngBytes(kPatternW, kPatternH, patternFn(bAlpha, variant)));
    }

    // GoogleTest builds a new fixture object for each test, so files are not shared between tests
    // through this member.
    imagefiles::TempDir dir;
    const Rgb black{0, 0, 0};
};

// --- Decoding and drawing ---

TEST_F(ImageTest, EveryPngLayoutAndBmpDrawsPixelExactAtNaturalSize) {
    struct Case {
        const char* name;
        std::string bytes;
        bool bGrey;  // decoded as the red channel in all three
    };
    const PixelFn opaque = patternFn();
    // The two numbers after the pixel function are PNG's colour type (0 grey, 2 RGB, 4 grey with
    // alpha, 6 RGBA) and the bits per channel. The layouts with alpha are given opaque pixels
    // here, so they can be held to the same exact comparison, and 16-bit channels must come back
    // as the same 8-bit values.
    const Case cases[] = {
        {"grey8.png", imagefiles::pngBytes(kPatternW, kPatternH, opaque, 0, 8), true},
        {"grey16.png", imagefiles::pngBytes(kPatternW, kPatternH, opaque, 0, 16), true},
        {"greyalpha8.png", imagefiles::pngBytes(kPatternW, kPatternH, opaque, 4, 8), true},
        {"rgb8.png", imagefiles::pngBytes(kPatternW, kPatternH, opaque, 2, 8), false},
        {"rgb16.png", imagefiles::pngBytes(kPatternW, kPatternH, opaque, 2, 16), false},
        {"rgba8.png", imagefiles::pngBytes(kPatternW, kPatternH, opaque, 6, 8), false},
        {"rgba16.png", imagefiles::pngBytes(kPatternW, kPatternH, opaque, 6, 16), false},
        {"gamma1.png", imagefiles::pngBytes(kPatternW, kPatternH, opaque, 2, 8, 100000), false},  // values as stored
        {"rgb24.bmp", imagefiles::bmpBytes(kPatternW, kPatternH, opaque), false},
        {"named-as-jpeg.jpg", imagefiles::bmpBytes(kPatternW, kPatternH, opaque), false},  // contents decide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases draw in the same place, so without this clear the pixels of the previous case
        // could pass for those of an image that drew nothing.
        clearBlack();
        ofImage image;
        ASSERT_TRUE(loadsAs(image, fixture(c.name, c.bytes), kPatternW, kPatternH));
        image.draw(100, 60);
        EXPECT_TRUE(drawnAt(100, 60, kPatternW, kPatternH,
                            [&](int x, int y) {
                                const Rgba p = pattern(x, y);
                                return c.bGrey ? Rgb{p.r, p.r, p.r} : rgb(p);
                            },
                            black));
    }
}

TEST_F(ImageTest, JpegDrawsWithinTheCodecsError) {
    // Written by FreeImage itself from the BMP fixture, at full quality, no
    // chroma subsampling: what is left is the codec's own rounding.
    const std::string bmp = fixture("pattern.bmp", imagefiles::bmpBytes(kPatternW, kPatternH, patternFn()));
    FIBITMAP* dib = FreeImage_Load(FIF_BMP, bmp.c_str());
    ASSERT_NE(dib, nullptr);
    const std::string jpg = dir.file("pattern.jpg");
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, dib, jpg.c_str(), JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444));
    // The bitmap from FreeImage_Load belongs to the caller. It can go once the file is saved,
    // because the image under test reads the file, not this bitmap.
    FreeImage_Unload(dib);

    ofImage image;
    ASSERT_TRUE(loadsAs(image, jpg, kPatternW, kPatternH));
    image.draw(100, 60);
    // JPEG is lossy, so each channel may be off by up to 4; the ring around the image must still
    // be exactly black.
    EXPECT_TRUE(drawnAt(100, 60, kPatternW, kPatternH, patternRgb(), black, 4));
}

TEST_F(ImageTest, StretchedEachWindowPixelTakesTheNearestImagePixel) {
    struct Case {
        int sx, sy;  // whole-number scale; negative mirrors
    };
    ofImage image;
    ASSERT_TRUE(image.loadImage(patternPng()));
    for (const Case c : {Case{3, 3}, Case{2, 4}, Case{1, 2}, Case{-2, 1}, Case{1, -1}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.sx << " x " << c.sy);
        clearBlack();
        const int w = std::abs(c.sx) * kPatternW, h = std::abs(c.sy) * kPatternH;
        // The corner passed is the image's top-left corner; a mirrored one lies at the far side.
        const float x = c.sx < 0 ? 300.0f + w : 300.0f, y = c.sy < 0 ? 120.0f + h : 120.0f;
        // A negative size makes the image extend back from the corner. At scale -2 the corner is
        // 300 + 2 * kPatternW and the width -2 * kPatternW, so the drawing covers the columns from
        // 300 on, as an unmirrored one would, and one check position serves all cases.
        image.draw(x, y, static_cast<float>(c.sx * kPatternW), static_cast<float>(c.sy * kPatternH));
        EXPECT_TRUE(drawnAt(300, 120, w, h,
                            [&](int px, int py) {
                                // Integer division gives the nearest source pixel: at scale 3,
                                // window columns 3, 4 and 5 all take image column 1. When mirrored
                                // at scale -2, window columns 0 and 1 take the last column,
                                // kPatternW - 1. A blend of neighbouring pixels would fail, since
                                // the tolerance is 0.
                                const int ix = px / std::abs(c.sx), iy = py / std::abs(c.sy);
                                return rgb(pattern(c.sx < 0 ? kPatternW - 1 - ix : ix,
                                                   c.sy < 0 ? kPatternH - 1 - iy : iy));
                            },
                            black));
    }
}

TEST_F(ImageTest, TheCurrentTransformsApply) {
    ofImage image;
    ASSERT_TRUE(image.loadImage(patternPng()));
    ofPushMatrix();
    ofTranslate(400, 200, 0);
    ofRotateZ(90);  // +x toward +y: image pixel (i, j) lands on (-j - 1, i) from the corner
    image.draw(0, 0);
    ofPopMatrix();
    // The quarter turn swaps width and height and puts the image to the left of the corner, hence
    // 400 - kPatternH. Pixel (i, j) lands in column kPatternH - 1 - j and row i of that rectangle;
    // solved for the source, window pixel (x, y) shows image pixel (y, kPatternH - 1 - x).
    EXPECT_TRUE(drawnAt(400 - kPatternH, 200, kPatternH, kPatternW,
                        [](int x, int y) { return rgb(pattern(y, kPatternH - 1 - x)); }, black));
}

TEST_F(ImageTest, TheCurrentColourTintsAndWhiteDrawsThePixelsAsTheyAre) {
    struct Case {
        int r, g, b, a;
        int tol;  // 0..255 fractions other than 0 and 1 round
    };
    ofImage image;
    ASSERT_TRUE(image.loadImage(patternPng()));
    // An opaque image is drawn opaque whatever the colour's alpha, like the other drawing.
    for (const Case c : {Case{255, 255, 255, 255, 0}, Case{255, 0, 0, 255, 0}, Case{0, 255, 255, 255, 0},
                         Case{128, 64, 200, 255, 1}, Case{255, 255, 255, 100, 0}}) {
        SCOPED_TRACE(testing::Message() << "colour " << c.r << "," << c.g << "," << c.b << "," << c.a);
        clearBlack();
        ofSetColor(c.r, c.g, c.b, c.a);
        image.draw(50, 50);
        EXPECT_TRUE(drawnAt(50, 50, kPatternW, kPatternH,
                            [&](int x, int y) {
                                const Rgba p = pattern(x, y);
                                // Adding 127 before dividing by 255 rounds to the nearest whole
                                // value: 101 tinted by 128 is 12928 / 255 = 50.7, and (12928 +
                                // 127) / 255 gives 51 where plain division would give 50. The
                                // alpha of 100 in the last case does not enter, because the opaque
                                // image must ignore it.
                                return Rgb{(p.r * c.r + 127) / 255, (p.g * c.g + 127) / 255, (p.b * c.b + 127) / 255};
                            },
                            black, c.tol));
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[0], c.r / 255.0f) << "the colour is left as it was";
    }
}

TEST_F(ImageTest, TransparentPixelsBlendOverWhatIsBelow) {
    struct Case {
        const char* name;
        std::string bytes;
        bool bGrey;
        int alpha;  // of the current colour
    };
    const PixelFn translucent = patternFn(true);
    const Case cases[] = {
        {"rgba.png", imagefiles::pngBytes(kPatternW, kPatternH, translucent, 6), false, 255},
        {"greyalpha.png", imagefiles::pngBytes(kPatternW, kPatternH, translucent, 4), true, 255},
        {"rgba-half.png", imagefiles::pngBytes(kPatternW, kPatternH, translucent, 6), false, 128},
    };
    // Not black, and different in each channel, so that both a missing blend and a swapped channel
    // would change the result.
    const Rgb below{40, 80, 160};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glClearColor(below.r / 255.0f, below.g / 255.0f, below.b / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ofImage image;
        ASSERT_TRUE(image.loadImage(fixture(c.name, c.bytes)));
        ofSetColor(255, 255, 255, c.alpha);
        image.draw(200, 100);
        EXPECT_TRUE(drawnAt(200, 100, kPatternW, kPatternH,
                            [&](int x, int y) {
                                const Rgba p = pattern(x, y, true);
                                // The pixel's alpha and the colour's alpha multiply. An opaque
                                // pixel under colour alpha 128 gets a = 0.502, so a source of 200
                                // over 40 becomes 100.4 + 19.9 = 120.3, stored as 120.
                                const float a = p.a / 255.0f * (c.alpha / 255.0f);
                                auto mix = [&](int src, int dst) {
                                    return static_cast<int>(src * a + dst * (1 - a) + 0.5f);
                                };
                                const Rgb src = c.bGrey ? Rgb{p.r, p.r, p.r} : rgb(p);
                                return Rgb{mix(src.r, below.r), mix(src.g, below.g), mix(src.b, below.b)};
                            },
                            below, 2));
    }
}

// Whatever the image changes in GL it puts back: blending as the caller had
// it (off by default, or on with a function of its own), no texturing, the
// client arrays as the graphic defaults set them.
TEST_F(ImageTest, DrawingLeavesTheGlStateAsItFoundIt) {
    // Both kinds are tried because a translucent image needs blending while it is drawn and an
    // opaque one does not, so the state to be put back can differ.
    ofImage opaque, translucent;
    ASSERT_TRUE(opaque.loadImage(patternPng()));
    ASSERT_TRUE(translucent.loadImage(patternPng(0, true)));
    for (const bool bBlendBefore : {false, true}) {
        SCOPED_TRACE(bBlendBefore ? "blending on before" : "blending off before");
        if (bBlendBefore) {
            glEnable(GL_BLEND);
            // These factors differ from GL's initial pair, GL_ONE and GL_ZERO, and from the usual
            // alpha blending, so a draw that restored a fixed default in place of the caller's
            // function would be noticed.
            glBlendFunc(GL_ONE, GL_ONE);
        }
        for (ofImage* image : {&opaque, &translucent}) {
            image->draw(10, 10);
            // The binding starts at -1 so that a query which wrote nothing could not be mistaken
            // for the expected 0.
            GLint src = 0, dst = 0, bound = -1, envMode = 0;
            glGetIntegerv(GL_BLEND_SRC, &src);
            glGetIntegerv(GL_BLEND_DST, &dst);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
            EXPECT_EQ(glIsEnabled(GL_BLEND), bBlendBefore ? GL_TRUE : GL_FALSE);
            // The factors are compared only when the caller had blending on; while it is off they
            // have no effect on drawing.
            if (bBlendBefore) {
                EXPECT_EQ(src, GL_ONE);
                EXPECT_EQ(dst, GL_ONE);
            }
            EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
            EXPECT_EQ(bound, 0);
            EXPECT_EQ(envMode, GL_MODULATE);
            EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), GL_TRUE);
            EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY), GL_FALSE);
            EXPECT_EQ(glIsEnabled(GL_COLOR_ARRAY), GL_FALSE);
        }
        // The context outlives this test. Additive blending left on would add later images to what
        // is below them.
        glDisable(GL_BLEND);
    }
}

// --- Failures ---

TEST_F(ImageTest, AFileThatCannotBeReadOrDecodedLogsOneLineAndLeavesTheImageEmpty) {
    const std::string png = imagefiles::pngBytes(kPatternW, kPatternH, patternFn());
    std::string badCrc = png;
    // A PNG starts with an 8-byte signature, then IHDR's 4-byte length, 4-byte type and 13 bytes
    // of data, so its CRC begins at byte 8 + 4 + 4 + 13 = 29. The XOR flips all bits of that byte,
    // so it is certain to differ from the right one.
    badCrc[29] = static_cast<char>(badCrc[29] ^ 0xff);  // a byte of IHDR's CRC
    // A valid picture that FreeImage can write and that must still be refused: the accepted kinds
    // are PNG, JPEG and BMP, not whatever FreeImage knows.
    FIBITMAP* dib = FreeImage_Allocate(4, 4, 24);
    const std::string tiff = dir.file("image.tiff");
    ASSERT_TRUE(FreeImage_Save(FIF_TIFF, dib, tiff.c_str()));
    FreeImage_Unload(dib);
    // A folder with an image's name, to check that the system's reason is reported and not that of
    // a damaged image.
    mkdir(dir.file("folder.png").c_str(), 0700);

    struct Case {
        std::string path;
        const char* reason;  // part of the line
    };
    // The files that exist but hold no usable image separate three reasons: nothing in them,
    // contents of no accepted kind, and contents of an accepted kind that break off or do not add
    // up. The BMP cut to 30 bytes keeps its 14-byte file header, so it is still recognised as a
    // BMP.
    const Case cases[] = {
        {dir.file("missing.png"), "No such file or directory"},
        {dir.file("folder.png"), "Is a directory"},
        {fixture("empty.png", ""), "the file is empty"},
        {fixture("text.png", "this is not an image\n"), "not a PNG, JPEG or BMP image"},
        {tiff, "not a PNG, JPEG or BMP image"},
        {fixture("truncated.png", png.substr(0, png.size() / 2)), "damaged PNG file"},
        {fixture("bad-crc.png", badCrc), "damaged PNG file"},
        {fixture("truncated.bmp", imagefiles::bmpBytes(kPatternW, kPatternH, patternFn()).substr(0, 30)),
         "damaged BMP file"},
    };
    ofImage image;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(image.loadImage(patternPng()));  // a failed load empties a loaded image
        image.draw(0, 0);                            // and its texture
        clearBlack();
        // Capturing starts after the good load, so the text belongs to the failing call alone.
        // Standard error is captured as well because a decoder's own message there would be a
        // second report of the same failure; it must stay empty.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(image.loadImage(c.path));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(oneErrorLine(testing::internal::GetCapturedStdout(), "ofImage::loadImage", c.path, c.reason));
        EXPECT_EQ(err, "");
        EXPECT_FALSE(image.isAllocated());
        EXPECT_EQ(image.getWidth(), 0);
        EXPECT_EQ(image.getHeight(), 0);
        image.draw(0, 0);
        image.draw(0, 0, 500, 400);
        // Covers more than the 500 x 400 area of the stretched draw. Starting at 1,1 puts window
        // row 0 and column 0 into the ring, so they are checked too.
        EXPECT_TRUE(drawnAt(1, 1, 600, 500, [&](int, int) { return black; }, black)) << "drawing it changed pixels";
    }
}

TEST_F(ImageTest, AnEmptyImageDrawsNothingAndSavingItLogsOneLine) {
    // Three ways to be empty: not loaded at all, cleared, and moved from. The last two are drawn
    // first, so they also had a texture to give up.
    ofImage never, cleared, movedFrom;
    ASSERT_TRUE(cleared.loadImage(patternPng()));
    cleared.draw(0, 0);
    cleared.clear();
    ASSERT_TRUE(movedFrom.loadImage(patternPng()));
    movedFrom.draw(0, 0);
    // Using movedFrom after this line is deliberate: a moved-from image must behave like an empty
    // one, not merely be fit for destruction.
    ofImage taker(std::move(movedFrom));
    clearBlack();
    for (ofImage* image : {&never, &cleared, &movedFrom}) {
        EXPECT_FALSE(image->isAllocated());
        EXPECT_EQ(image->getWidth(), 0);
        EXPECT_EQ(image->getHeight(), 0);
        testing::internal::CaptureStdout();
        image->draw(0, 0);
        image->draw(10, 10, 300, 200);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "drawing logs nothing";
        EXPECT_TRUE(drawnAt(1, 1, 400, 300, [&](int, int) { return black; }, black));

        const std::string path = dir.file("empty.png");
        testing::internal::CaptureStdout();
        EXPECT_FALSE(image->saveImage(path));
        EXPECT_TRUE(
            oneErrorLine(testing::internal::GetCapturedStdout(), "ofImage::saveImage", path, "the image is empty"));
        // access returns 0 only if the file exists. All three images try the same path, so a file
        // written by one would be noticed at once.
        EXPECT_NE(access(path.c_str(), F_OK), 0) << "no file is written";
    }
}

TEST_F(ImageTest, SavingToANameWithoutAKnownExtensionOrAFolderThatIsNotThereLogsOneLine) {
    ofImage image;
    ASSERT_TRUE(image.loadImage(patternPng()));
    struct Case {
        std::string path;
        const char* reason;
    };
    // In dotted.folder/picture the only dot belongs to the folder, so the extension has to be
    // looked for after the last slash. That folder does not exist either, yet the reason expected
    // is the name's, so the extension is judged before the file is opened.
    const Case cases[] = {
        {dir.file("picture.gif"), "the name must end in .png, .jpg, .jpeg or .bmp"},
        {dir.file("picture"), "the name must end in .png, .jpg, .jpeg or .bmp"},
        {dir.file("dotted.folder/picture"), "the name must end in .png, .jpg, .jpeg or .bmp"},
        {dir.file("no-such-folder/picture.png"), "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(image.saveImage(c.path));
        EXPECT_TRUE(oneErrorLine(testing::internal::GetCapturedStdout(), "ofImage::saveImage", c.path, c.reason));
        EXPECT_NE(access(c.path.c_str(), F_OK), 0);
    }
    EXPECT_TRUE(image.isAllocated()) << "a failed save keeps the image";
}

// --- Screen grabs and saved files ---

TEST_F(ImageTest, AGrabbedRectangleSavedAndLoadedDrawsWhatWasOnScreen) {
    ofImage source;
    ASSERT_TRUE(source.loadImage(patternPng()));
    source.draw(300, 200);
    ofImage grab;
    grab.grabScreen(300, 200, kPatternW, kPatternH);
    ASSERT_TRUE(grab.isAllocated());
    EXPECT_EQ(grab.getWidth(), kPatternW);
    EXPECT_EQ(grab.getHeight(), kPatternH);
    // Without this clear the source drawing would stay on screen; with it, and with another
    // position for the grab, the pixels checked can only come from the grab.
    clearBlack();
    grab.draw(20, 30);
    EXPECT_TRUE(drawnAt(20, 30, kPatternW, kPatternH, patternRgb(), black)) << "the grab, drawn";

    struct Case {
        const char* name;
        int tol;  // JPEG's error on this steep pattern, saved at quality 90: 9
    };
    // The mixed-case names check that the extension is matched without regard to case.
    for (const Case c : {Case{"grab.png", 0}, Case{"grab.BMP", 0}, Case{"grab.jpg", 12}, Case{"grab.Jpeg", 12}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(grab.saveImage(path));
        ofImage loaded;
        ASSERT_TRUE(loadsAs(loaded, path, kPatternW, kPatternH));
        clearBlack();
        loaded.draw(20, 30);
        EXPECT_TRUE(drawnAt(20, 30, kPatternW, kPatternH, patternRgb(), black, c.tol));
    }
}

// PNG keeps the alpha of a translucent image; JPEG and BMP keep its colours
// and draw them opaque.
TEST_F(ImageTest, SavedPngKeepsAlphaAndJpegAndBmpAreOpaque) {
    ofImage translucent;
    ASSERT_TRUE(translucent.loadImage(patternPng(0, true)));
    const Rgb below{40, 80, 160};
    struct Case {
        const char* name;
        bool bAlpha;
        int tol;
    };
    for (const Case c : {Case{"saved.png", true, 2}, Case{"saved.bmp", false, 0}, Case{"saved.jpg", false, 12}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(translucent.saveImage(dir.file(c.name)));
        ofImage loaded;
        ASSERT_TRUE(loadsAs(loaded, dir.file(c.name), kPatternW, kPatternH));
        glClearColor(below.r / 255.0f, below.g / 255.0f, below.b / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        loaded.draw(60, 70);
        EXPECT_TRUE(drawnAt(60, 70, kPatternW, kPatternH,
                            [&](int x, int y) {
                                const Rgba p = pattern(x, y, true);
                                // For BMP and JPEG a is 1, so mix returns the source colour
                                // itself: the colours must be saved as they are, neither scaled by
                                // alpha nor mixed with a background.
                                const float a = c.bAlpha ? p.a / 255.0f : 1.0f;
                                auto mix = [&](int src, int dst) {
                                    return static_cast<int>(src * a + dst * (1 - a) + 0.5f);
                                };
                                return Rgb{mix(p.r, below.r), mix(p.g, below.g), mix(p.b, below.b)};
                            },
                            below, c.tol));
    }
}

TEST_F(ImageTest, AGrabIsOpaqueWhateverAlphaTheBufferHolds) {
    // Clears with alpha 0. If a grab took over the buffer's alpha, its pixels would be fully
    // transparent and the draw over black below would show black.
    glClearColor(50 / 255.0f, 100 / 255.0f, 150 / 255.0f, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    ofImage grab;
    grab.grabScreen(0, 0, 16, 16);
    const std::string path = dir.file("grab.png");
    ASSERT_TRUE(grab.saveImage(path));
    ofImage loaded;
    ASSERT_TRUE(loaded.loadImage(path));
    // The loaded copy is checked as well as the grab, so the alpha written to the PNG has to be
    // opaque too.
    for (ofImage* image : {&grab, &loaded}) {
        clearBlack();
        image->draw(40, 40);
        EXPECT_TRUE(drawnAt(40, 40, 16, 16, [](int, int) { return Rgb{50, 100, 150}; }, black));
    }
}

TEST_F(ImageTest, ARectangleWithoutPixelsGrabsNothingAndLogsOneLine) {
    ofImage image;
    // The first pair names its type so that the element type of the braced list can be deduced;
    // the others convert to it.
    for (const std::pair<int, int>& size : {std::pair<int, int>{0, 10}, {10, 0}, {-5, 10}}) {
        // Loaded again for each size, so that the check for an empty image shows the failed grab
        // discarding the old pixels.
        ASSERT_TRUE(image.loadImage(patternPng()));
        testing::internal::CaptureStdout();
        image.grabScreen(10, 10, size.first, size.second);
        EXPECT_TRUE(oneErrorLine(testing::internal::GetCapturedStdout(), "ofImage::grabScreen", "",
                                 "cannot grab " + std::to_string(size.first) + " x " + std::to_string(size.second)));
        EXPECT_FALSE(image.isAllocated());
    }
}

TEST_F(ImageTest, SaveScreenWritesTheWholeWindow) {
    glClearColor(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ofImage image;
    ASSERT_TRUE(image.loadImage(patternPng()));
    // Images in two opposite corners reveal a shifted, cropped or flipped screen, which a single
    // centred image might not.
    image.draw(0, 0);                                      // top-left corner
    image.draw(kWinW - kPatternW, kWinH - kPatternH);      // bottom-right corner
    image.draw(500, 300, 70, 50);
    const std::vector<Rgb> before = pixelsIn(0, 0, kWinW, kWinH);
    const std::string path = dir.file("screen.png");
    // No result is checked here; a failed save shows when the file is loaded below.
    ofSaveScreen(path);

    ofImage screen;
    ASSERT_TRUE(loadsAs(screen, path, kWinW, kWinH));
    clearBlack();
    screen.draw(0, 0);
    const std::vector<Rgb> after = pixelsIn(0, 0, kWinW, kWinH);
    int differ = 0;
    for (size_t i = 0; i < before.size(); i++) differ += before[i] == after[i] ? 0 : 1;
    EXPECT_EQ(differ, 0) << "pixels of the saved screen, drawn again, that differ";
    // The comparison of before and after would also hold if both were blank, so two corner pixels
    // are checked against the pattern itself.
    EXPECT_EQ(after[0], rgb(pattern(0, 0)));
    EXPECT_EQ(after.back(), rgb(pattern(kPatternW - 1, kPatternH - 1)));
}

// --- Copies and moves ---

// A sketch keeps images in a vector: growing and erasing copy and move them,
// and each still draws its own pixels, also after the images it came from
// are gone and their texture names were given out again.
TEST_F(ImageTest, CopiesAndMovesDrawTheirOwnPixels) {
    std::vector<ofImage> images;
    for (int v = 0; v < 4; v++) {
        ofImage image;
        ASSERT_TRUE(image.loadImage(patternPng(v)));
        image.draw(0, 0);  // each has a texture before it is moved or copied
        images.push_back(image);
        images.push_back(std::move(image));
    }
    // Kept in step with images: element i is the variant that images[i] must draw, so each change
    // to one is repeated on the other. The list ends as 0, 1, 3, 3, 2, 3, 0, 4.
    std::vector<int> variants = {0, 0, 1, 1, 2, 2, 3, 3};
    images.erase(images.begin() + 1);  // move-assigns the rest one place down
    variants.erase(variants.begin() + 1);
    {
        ofImage copy = images[0];
        copy.draw(0, 0);
        images.push_back(copy);  // grows: moves or copies every element
        variants.push_back(0);
    }
    images[2] = images[5];  // copy-assigned over an image that has a texture
    variants[2] = variants[5];
    images[3] = std::move(images[6]);
    variants[3] = variants[6];
    // The element moved from just above is empty now and would draw nothing, so it is removed
    // before the check.
    images.erase(images.begin() + 6);
    variants.erase(variants.begin() + 6);
    ofImage fresh;  // may be given a texture name freed above
    ASSERT_TRUE(fresh.loadImage(patternPng(4)));
    fresh.draw(0, 0);
    images.push_back(std::move(fresh));
    variants.push_back(4);
    // An assignment that released its own pixels or texture before taking the other's would lose
    // the image here and on the next line. The standard library makes no such promise for moves in
    // general; the test demands it of ofImage.
    images[0] = images[0];  // self-assignment keeps the image
    images[1] = std::move(images[1]);

    clearBlack();
    // All are drawn before any is checked, so a texture shared by mistake can show up in another
    // image. The step of 20 leaves a black column between neighbours only while kPatternW is at
    // most 19.
    for (size_t i = 0; i < images.size(); i++) {
        images[i].draw(20.0f + 20 * i, 40);
    }
    for (size_t i = 0; i < images.size(); i++) {
        EXPECT_TRUE(drawnAt(20 + 20 * static_cast<int>(i), 40, kPatternW, kPatternH, patternRgb(variants[i]), black))
            << "image " << i << ", variant " << variants[i];
    }
}

// Loading uses no GL; the texture is made and filled at the first draw, filled
// again only when the pixels change, and deleted once by its one owner.
TEST_F(ImageTest, EachTextureIsMadeAtTheFirstDrawAndDeletedOnce) {
    // Drops what earlier tests logged. They must have released their textures by now, or a later
    // delete would have no matching creation. The block below ends the life of this test's images
    // before the totals are compared.
    texLog = TextureLog{};
    {
        ofImage a;
        ASSERT_TRUE(a.loadImage(patternPng()));
        EXPECT_EQ(texLog.made.size(), 0u);
        EXPECT_EQ(texLog.uploads, 0);
        a.draw(0, 0);
        a.draw(10, 0, 30, 30);
        EXPECT_EQ(texLog.made.size(), 1u);
        EXPECT_EQ(texLog.uploads, 1) << "drawing a loaded image again uploads nothing";

        ofImage b(a);
        EXPECT_EQ(texLog.made.size(), 1u) << "a copy makes its texture at its first draw";
        b.draw(0, 0);
        EXPECT_EQ(texLog.made.size(), 2u);
        // The texture changes owner without a GL call, so the later draw of c neither makes nor
        // uploads one: the totals stay at two made and two uploads, one each for a and b.
        ofImage c(std::move(b));
        c.draw(0, 0);
        EXPECT_EQ(texLog.made.size(), 2u) << "a move takes the texture";
        EXPECT_EQ(texLog.uploads, 2);

        ASSERT_TRUE(a.loadImage(patternPng(1)));
        a.draw(0, 0);
        EXPECT_EQ(texLog.uploads, 3) << "new pixels are uploaded";
        a.grabScreen(0, 0, 8, 8);
        a.draw(0, 0);
        EXPECT_EQ(texLog.uploads, 4);

        // The three copies start without a texture and each makes its own in the loop below. The
        // steps after that cover the other ways to lose one: erasing, assigning over an image that
        // has one, and clearing an image that is destroyed later.
        std::vector<ofImage> many(3, c);
        for (ofImage& image : many) image.draw(0, 0);
        many.push_back(std::move(a));
        many.erase(many.begin());
        c = many[1];
        c.draw(0, 0);
        many[0].clear();
    }
    // Two empty maps would compare equal, so this guards against passing when the wraps recorded
    // nothing.
    ASSERT_FALSE(texLog.made.empty());
    // Mesa gives freed names out again, so a name may be made more than once:
    // it is deleted as often as it was made.
    std::map<GLuint, int> makes;
    for (GLuint name : texLog.made) makes[name]++;
    // Equal maps mean the same names with the same counts. A leaked texture leaves a name short, a
    // double delete leaves one over, and a delete of a name not made here adds a key.
    EXPECT_EQ(texLog.deletes, makes);
}

}  // namespace
