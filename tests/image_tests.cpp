// Images against the real GL context of the test window (1024 x 768): files
// the tests write byte by byte, decoded and drawn, read back with
// glReadPixels; failures, hostile headers among them; screen grabs inside and
// across the window's edges; saved files read back, and saves that fail on a
// full file system; pixel edits, allocated images and pixels of each channel
// count drawn; copies and moves, with every texture seen through
// link-time wraps of glGenTextures, glDeleteTextures and glTexImage2D (the
// real ones still do the work).
#include "GlFeedback.h"
#include "ImageFiles.h"
#include "LogLines.h"
#include "TextureLog.h"
#include "ofMain.h"

#include <FreeImage.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <dirent.h>        // opendir: what a folder holds
#include <signal.h>        // SIGXFSZ
#include <sys/mount.h>     // mount: a small tmpfs as a full file system
#include <sys/resource.h>  // RLIMIT_FSIZE, where no tmpfs can be mounted
#include <sys/stat.h>      // mkdir, stat, umask
#include <unistd.h>        // access, chdir

#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using imagefiles::kPatternH;
using imagefiles::kPatternW;
using imagefiles::pattern;
using imagefiles::PixelFn;
using imagefiles::Rgba;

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

// The names in folder `dir`, but "." and "..".
std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(d);
    }
    return names;
}

// A 64 x 64 JPEG written by FreeImage itself, of a pattern busy enough that
// most of the file is entropy-coded data.
std::string jpegBytes() {
    FIBITMAP* dib = FreeImage_Allocate(64, 64, 24);
    for (int y = 0; y < 64; y++) {
        BYTE* row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < 64 * 3; x++) row[x] = static_cast<BYTE>(x * 37 ^ y * 91);
    }
    FIMEMORY* memory = FreeImage_OpenMemory();
    BYTE* data = nullptr;
    DWORD size = 0;
    EXPECT_TRUE(FreeImage_SaveToMemory(FIF_JPEG, dib, memory, JPEG_QUALITYGOOD) &&
                FreeImage_AcquireMemory(memory, &data, &size));
    const std::string jpeg(reinterpret_cast<const char*>(data), size);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(dib);
    return jpeg;
}

// `jpeg` with its frame header (SOF0) claiming w x h pixels.
std::string withFrameSize(std::string jpeg, int w, int h) {
    const size_t sof = jpeg.find(std::string("\xff\xc0", 2));
    EXPECT_NE(sof, std::string::npos);
    // After the marker: length (2), precision (1), height (2), width (2).
    jpeg[sof + 5] = static_cast<char>(h >> 8);
    jpeg[sof + 6] = static_cast<char>(h);
    jpeg[sof + 7] = static_cast<char>(w >> 8);
    jpeg[sof + 8] = static_cast<char>(w);
    return jpeg;
}

// A BMP with a BITMAPCOREHEADER (16-bit sizes) claiming w x h 24-bit pixels, and 4 bytes of them.
std::string coreBmpClaiming(uint16_t w, uint16_t h) {
    std::string bmp = "BM";
    imagefiles::put32le(bmp, 30);
    imagefiles::put32le(bmp, 0);
    imagefiles::put32le(bmp, 26);  // offset of the pixels
    imagefiles::put32le(bmp, 12);  // BITMAPCOREHEADER
    imagefiles::put16le(bmp, w);
    imagefiles::put16le(bmp, h);
    imagefiles::put16le(bmp, 1);
    imagefiles::put16le(bmp, 24);
    return bmp + std::string(4, '\0');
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

// Headers that claim sizes no decoder should be given, and files shorter than
// their headers say: each is refused before any decoding, in one line, and
// the image is empty. (Without the checks the decoders allocate for the
// claimed size, many GB for some, or load black or grey rows as success.)
TEST_F(ImageTest, HostileHeadersAndFilesCutShortAreRefusedInOneLine) {
    const std::string jpeg = jpegBytes();
    const size_t eoi = jpeg.rfind(std::string("\xff\xd9", 2));
    ASSERT_EQ(eoi, jpeg.size() - 2);
    ASSERT_GT(eoi - jpeg.find(std::string("\xff\xda", 2)), 1000u) << "too little entropy-coded data to cut";
    // A comment right after SOI that holds an EOI's bytes, in a file cut before its own EOI.
    const std::string commented = jpeg.substr(0, 2) + std::string("\xff\xfe\x00\x04\xff\xd9", 6) + jpeg.substr(2, eoi - 2);
    std::string unknownInfo = imagefiles::bmpClaiming(5, 5);
    unknownInfo[14] = 20;  // an info header of 20 bytes
    const std::string over = " pixels, over the limit of 32768 a side and 256 MiB of RGBA pixels";
    const std::string noImage = " pixels: no image";
    const std::string cutJpeg = "damaged JPEG file (it ends before its end-of-image marker: cut short)";

    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;  // part of the line
    };
    const Case cases[] = {
        {"top-down-huge.bmp", imagefiles::bmpClaiming(1, -2147483647), "the BMP header claims 1 x 2147483647" + over},
        {"lowest-height.bmp", imagefiles::bmpClaiming(1, INT32_MIN), "claims 1 x 2147483648" + over},
        {"negative-width.bmp", imagefiles::bmpClaiming(-5, 5), "the BMP header claims -5 x 5" + noImage},
        {"zero-width.bmp", imagefiles::bmpClaiming(0, 5), "claims 0 x 5" + noImage},
        {"zero-height.bmp", imagefiles::bmpClaiming(5, 0), "claims 5 x 0" + noImage},
        {"wide.bmp", imagefiles::bmpClaiming(32769, 1), "claims 32769 x 1" + over},
        {"20000.bmp", imagefiles::bmpClaiming(20000, 20000), "claims 20000 x 20000" + over},
        {"area.bmp", imagefiles::bmpClaiming(8192, 8193), "claims 8192 x 8193" + over},
        {"core.bmp", coreBmpClaiming(65535, 65535), "claims 65535 x 65535" + over},
        {"unknown-info.bmp", unknownInfo, "damaged BMP file (an info header of no known kind)"},
        // Sizes within the limit (8192 x 8192 at it), in files too short for their rows.
        {"8000.bmp", imagefiles::bmpClaiming(8000, 8000),
         "damaged BMP file (58 bytes, where its 8000 x 8000 pixels need at least 192000054)"},
        {"8192.bmp", imagefiles::bmpClaiming(8192, 8192),
         "damaged BMP file (58 bytes, where its 8192 x 8192 pixels need at least 201326646)"},
        {"cut.bmp", imagefiles::bmpBytes(64, 64, patternFn()).substr(0, 1000),
         "damaged BMP file (1000 bytes, where its 64 x 64 pixels need at least 12342)"},
        {"offset-past-end.bmp", imagefiles::bmpClaiming(1, 1, 0, 4096), "(58 bytes, where its 1 x 1 pixels need at least 4100)"},
        {"rle-no-data.bmp", imagefiles::bmpHeader(8000, 8000, 0, 8, 1),  // BI_RLE8, no byte of pixels
         "damaged BMP file (54 bytes, where its 8000 x 8000 pixels need at least 55)"},
        {"40000.png", imagefiles::pngClaiming(40000, 40000), "the PNG header claims 40000 x 40000" + over},
        {"100000.png", imagefiles::pngClaiming(100000, 100000), "claims 100000 x 100000" + over},
        {"2^31.png", imagefiles::pngClaiming(0x80000000u, 1), "claims 2147483648 x 1" + over},
        {"2^32-1.png", imagefiles::pngClaiming(0xffffffffu, 0xffffffffu), "claims 4294967295 x 4294967295" + over},
        {"zero.png", imagefiles::pngClaiming(0, 10), "claims 0 x 10" + noImage},
        {"tall.png", imagefiles::pngClaiming(1, 32769), "claims 1 x 32769" + over},
        {"area.png", imagefiles::pngClaiming(8193, 8192), "claims 8193 x 8192" + over},
        {"8192.png", imagefiles::pngClaiming(8192, 8192),
         "damaged PNG file (73 bytes, where its 8192 x 8192 pixels need at least 260152)"},
        {"cut-ihdr.png", imagefiles::pngClaiming(5, 5).substr(0, 24), "damaged PNG file (no whole IHDR chunk"},
        {"zero.jpg", withFrameSize(jpeg, 64, 0), "the JPEG header claims 64 x 0" + noImage},
        {"huge.jpg", withFrameSize(jpeg, 65535, 65535), "claims 65535 x 65535" + over},
        {"wide.jpg", withFrameSize(jpeg, 40000, 8), "claims 40000 x 8" + over},
        {"no-eoi.jpg", jpeg.substr(0, eoi), cutJpeg},
        {"cut.jpg", jpeg.substr(0, eoi - 500), cutJpeg},
        {"commented-cut.jpg", commented, cutJpeg},
        {"cut-in-header.jpg", jpeg.substr(0, 30), "damaged JPEG file (it ends inside a marker segment: cut short)"},
    };
    ofImage image;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fixture(c.name, c.bytes);
        ASSERT_TRUE(image.loadImage(patternPng()));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(image.loadImage(path));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(oneErrorLine(testing::internal::GetCapturedStdout(), "ofImage::loadImage", path, c.reason));
        EXPECT_EQ(err, "");
        EXPECT_FALSE(image.isAllocated());
        EXPECT_EQ(image.getWidth(), 0);
    }
}

// What the checks must let through: a side at its limit, a top-down BMP (its
// height negative), a JPEG with bytes after its end marker.
TEST_F(ImageTest, ASideAtTheLimitATopDownBmpAndBytesAfterAJpegsEndLoad) {
    const PixelFn opaque = patternFn();
    ofImage image;
    ASSERT_TRUE(loadsAs(image, fixture("wide.bmp", imagefiles::bmpBytes(32768, 1, opaque)), 32768, 1));
    ASSERT_TRUE(loadsAs(image, fixture("tall.png", imagefiles::pngBytes(1, 32768, opaque, 0)), 1, 32768));
    ASSERT_TRUE(loadsAs(image, fixture("trailing.jpg", jpegBytes() + "bytes after the end"), 64, 64));
    ASSERT_TRUE(loadsAs(image, fixture("top-down.bmp", imagefiles::bmpBytes(kPatternW, kPatternH, opaque, true)),
                        kPatternW, kPatternH));
    image.draw(100, 60);
    EXPECT_TRUE(drawnAt(100, 60, kPatternW, kPatternH, patternRgb(), black));
}

// Mesa's limit (16384) is under the loader's (32768): a 1-pixel-wide image
// one row taller than GL takes loads in 64 KiB, and drawing it says so once.
TEST_F(ImageTest, AnImageOverTheTextureLimitSaysSoAtItsFirstDrawAndDrawsNothing) {
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    ASSERT_LT(maxSide, 32768) << "this GL takes every image the loader does";
    const int h = maxSide + 1;
    ofImage image;
    ASSERT_TRUE(loadsAs(image, fixture("tall.png", imagefiles::pngBytes(1, h, patternFn(), 0)), 1, h));
    texLog = TextureLog{};
    testing::internal::CaptureStdout();
    image.draw(10, 10);
    EXPECT_TRUE(oneErrorLine(testing::internal::GetCapturedStdout(), "ofImage::draw", "",
                             "cannot draw a 1 x " + std::to_string(h) + " image: GL's textures are at most " +
                                 std::to_string(maxSide) + " pixels a side"));
    testing::internal::CaptureStdout();
    image.draw(10, 10);
    image.draw(10, 10, 300, 200);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the line comes once, not every frame";
    EXPECT_TRUE(drawnAt(1, 1, 400, 300, [&](int, int) { return black; }, black)) << "drawing it changed pixels";
    EXPECT_EQ(texLog.uploads.size(), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    ASSERT_TRUE(image.loadImage(patternPng()));  // new pixels that fit draw again
    image.draw(100, 60);
    EXPECT_TRUE(drawnAt(100, 60, kPatternW, kPatternH, patternRgb(), black));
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

// A size that is not positive, or a rectangle with no pixel in the window
// (beside it, or far off where x + w or y + h pass INT_MAX), grabs nothing.
TEST_F(ImageTest, AGrabWithNoPixelInTheWindowGrabsNothingAndLogsOneLine) {
    struct Case {
        int x, y, w, h;
        bool bSize;  // refused on its size, before the window is looked at
    };
    const Case cases[] = {
        {10, 10, 0, 10, true},           {10, 10, 10, 0, true},
        {10, 10, -5, 10, true},          {0, 0, INT_MIN, INT_MIN, true},
        {kWinW, 0, 10, 10, false},       {0, kWinH, 10, 10, false},  // just right of and below the window
        {-10, 0, 10, 10, false},         {0, -10, 10, 10, false},    // just left of and above it
        {0, -2147483647, 10, 2147483647, false},
        {2147483647, 2147483647, 2147483647, 2147483647, false},
        {INT_MIN, INT_MIN, 2147483647, 2147483647, false},
    };
    ofImage image;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.w << ", " << c.h);
        ASSERT_TRUE(image.loadImage(patternPng()));
        testing::internal::CaptureStdout();
        image.grabScreen(c.x, c.y, c.w, c.h);
        const std::string grab = "cannot grab " + std::to_string(c.w) + " x " + std::to_string(c.h) + " pixels";
        const std::string where = " at (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                                  "): none is in the 1024 x 768 window";
        EXPECT_TRUE(oneErrorLine(testing::internal::GetCapturedStdout(), "ofImage::grabScreen", "",
                                 c.bSize ? grab : grab + where));
        EXPECT_FALSE(image.isAllocated());
    }
}

// A rectangle across the window's edges gives the part inside at its own
// size, every pixel from where it is in the window.
TEST_F(ImageTest, AGrabAcrossTheWindowsEdgesGivesThePartInside) {
    // Each window pixel its own colour: r and g the low bits of x and y, b their high bits.
    auto windowRgba = [](int x, int y) { return Rgba{x & 255, y & 255, (x >> 8) * 64 + (y >> 8) * 16 + 5, 255}; };
    ofImage window;
    ASSERT_TRUE(loadsAs(window, fixture("window.png", imagefiles::pngBytes(kWinW, kWinH, windowRgba)), kWinW, kWinH));
    struct Case {
        int x, y, w, h;
        int left, top, width, height;  // the part inside
    };
    const Case cases[] = {
        {-10, -10, 20, 20, 0, 0, 10, 10},
        {1020, 760, 100, 100, 1020, 760, 4, 8},
        {0, 0, 100000, 100000, 0, 0, kWinW, kWinH},
        {-2147483000, 3, 2147483647, 4, 0, 3, 647, 4},  // from far left, 647 pixels into the window
        {1000, 700, 2147483647, 2147483647, 1000, 700, 24, 68},  // x + w and y + h pass INT_MAX
        {-5, 300, kWinW + 10, 2, 0, 300, kWinW, 2},
    };
    ofImage grab;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.w << ", " << c.h);
        window.draw(0, 0);
        testing::internal::CaptureStdout();
        grab.grabScreen(c.x, c.y, c.w, c.h);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_EQ(grab.getWidth(), c.width);
        ASSERT_EQ(grab.getHeight(), c.height);
        clearBlack();
        grab.draw(0, 0);
        const std::vector<Rgb> px = pixelsIn(0, 0, c.width, c.height);
        int wrong = 0;
        for (int y = 0; y < c.height; y++) {
            for (int x = 0; x < c.width; x++) {
                wrong += px[static_cast<size_t>(y) * c.width + x] == rgb(windowRgba(c.left + x, c.top + y)) ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels of the grab not from their place in the window";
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

// A folder where a save of more than a few KiB fails part-way: a tmpfs of
// 16 KiB mounted on it where the test may mount one (as root, where mounts
// are allowed), else the process's file size limit at 8 KiB while the save
// runs, SIGXFSZ ignored so that the write past it fails with EFBIG.
class FullFolder {
public:
    explicit FullFolder(std::string folder) : path(std::move(folder)) {
        mkdir(path.c_str(), 0700);
        bTmpfs = mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k,mode=0700") == 0;
    }
    ~FullFolder() {
        if (bTmpfs) umount2(path.c_str(), MNT_DETACH);
    }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    template <class Save>
    void whileFull(Save save) const {
        if (bTmpfs) {
            save();
            return;
        }
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit small = before;
        small.rlim_cur = 8192;
        void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        save();
        setrlimit(RLIMIT_FSIZE, &before);
        signal(SIGXFSZ, handler);
    }
    const char* failure() const { return bTmpfs ? "No space left on device" : "File too large"; }

    const std::string path;
    bool bTmpfs = false;
};

// A save that fails part-way leaves an old file of that name with its bytes,
// and nothing else in the folder: no fragment, no hidden file.
TEST_F(ImageTest, ASaveThatFailsPartWayLeavesTheOldFileAsItWasAndNothingElse) {
    ofImage grab;
    grab.grabScreen(0, 0, 100, 100);  // 30,054 bytes as a BMP
    const FullFolder full(dir.file("full"));
    SCOPED_TRACE(full.bTmpfs ? "a full tmpfs" : "a file size limit");
    const std::string old = full.path + "/picture.bmp";
    const std::string oldBytes = "the old file's bytes";
    imagefiles::writeBytes(old, oldBytes);
    for (const char* name : {"picture.bmp", "new.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = full.path + "/" + name;
        bool bSaved = true;
        std::string out;
        full.whileFull([&] {
            testing::internal::CaptureStdout();
            bSaved = grab.saveImage(path);
            out = testing::internal::GetCapturedStdout();
        });
        EXPECT_FALSE(bSaved);
        EXPECT_TRUE(oneErrorLine(out, "ofImage::saveImage", path, full.failure()));
        const std::string now = harness::readFile(old);
        EXPECT_TRUE(now == oldBytes) << "the old file is now " << now.size() << " bytes";
        EXPECT_EQ(namesIn(full.path), std::set<std::string>{"picture.bmp"});
    }
}

// A save replaces the file whole with a new one, of the mode a new file gets
// (0666 less the umask, whatever the old file's), its name with a folder or
// without, and leaves no other file.
TEST_F(ImageTest, ASaveReplacesTheFileWithANewFileOfTheUmasksMode) {
    ofImage image;
    ASSERT_TRUE(image.loadImage(patternPng()));
    const std::string over = dir.file("over.png");
    imagefiles::writeBytes(over, std::string(5000, 'x'));
    ASSERT_EQ(chmod(over.c_str(), 0600), 0);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const mode_t mask = umask(027);
    EXPECT_TRUE(image.saveImage(over));
    EXPECT_EQ(chdir(dir.path.c_str()), 0);
    EXPECT_TRUE(image.saveImage("bare.png"));
    EXPECT_EQ(chdir(cwd), 0);
    umask(mask);
    for (const std::string& path : {over, dir.file("bare.png")}) {
        SCOPED_TRACE(path);
        struct stat st{};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        ofImage loaded;
        ASSERT_TRUE(loadsAs(loaded, path, kPatternW, kPatternH));
        clearBlack();
        loaded.draw(100, 60);
        EXPECT_TRUE(drawnAt(100, 60, kPatternW, kPatternH, patternRgb(), black));
    }
    EXPECT_EQ(namesIn(dir.path), (std::set<std::string>{"bare.png", "over.png", "pattern0.png"}));
}

// --- Pixel access ---

// The pattern (opaque unless bAlpha) into w x h pixels of `channels` channels.
ofPixels patternPixels(int channels, bool bAlpha = false) {
    ofPixels p;
    p.allocate(kPatternW, kPatternH, channels);
    for (int y = 0; y < kPatternH; y++) {
        for (int x = 0; x < kPatternW; x++) {
            const Rgba c = pattern(x, y, bAlpha);
            p.setColor(x, y, ofColor(c.r, c.g, c.b, c.a));
        }
    }
    return p;
}

// The texture keeps the pixels of its last upload: edits through setColor
// and through getPixels()' bytes draw after update(), not before, and each
// update costs one upload at the next draw. An edit that makes a pixel
// transparent blends the image (a grab's too); one that makes every pixel
// opaque stops it blending.
TEST_F(ImageTest, PixelEditsDrawAfterUpdateAndNotBefore) {
    const Rgb below{40, 80, 160};
    auto clearBelow = [&] {
        glClearColor(below.r / 255.0f, below.g / 255.0f, below.b / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    ofImage image;
    ASSERT_TRUE(image.loadImage(patternPng()));
    image.draw(0, 0);  // the texture holds the pattern
    texLog = TextureLog{};
    for (int y = 0; y < kPatternH; y++) image.setColor(3, y, ofColor(250, 10, 20, 255));  // column 3
    unsigned char* row2 = image.getPixels().getData() + 2 * kPatternW * 4;
    for (int x = 0; x < kPatternW; x++) {  // row 2
        row2[x * 4] = static_cast<unsigned char>(x * 30);
        row2[x * 4 + 1] = 200;
        row2[x * 4 + 2] = 30;
    }
    image.setColor(6, 4, ofColor(0, 0, 0, 0));  // transparent: shows what is below
    EXPECT_EQ(image.getColor(3, 0).red, 250);
    EXPECT_EQ(image.getColor(1, 2).red, 30);
    auto edited = [&](int x, int y) {
        if (x == 6 && y == 4) return below;
        if (y == 2) return Rgb{x * 30, 200, 30};
        if (x == 3) return Rgb{250, 10, 20};
        return rgb(pattern(x, y));
    };

    clearBelow();
    image.draw(100, 60);
    EXPECT_TRUE(drawnAt(100, 60, kPatternW, kPatternH, patternRgb(), below)) << "edits drawn before update()";
    EXPECT_EQ(texLog.uploads.size(), 0u);
    image.update();
    clearBelow();
    image.draw(100, 60);
    image.draw(200, 60);
    EXPECT_TRUE(drawnAt(100, 60, kPatternW, kPatternH, edited, below)) << "after update()";
    EXPECT_TRUE(drawnAt(200, 60, kPatternW, kPatternH, edited, below)) << "drawn again";
    EXPECT_EQ(texLog.uploads.size(), 1u) << "one upload for the update";

    // A grab is opaque; given a transparent pixel, it blends.
    ofImage grab;
    grab.grabScreen(100, 60, kPatternW, kPatternH);
    grab.draw(300, 60);
    grab.setColor(0, 0, ofColor(0, 0, 0, 0));
    grab.update();
    clearBelow();
    grab.draw(300, 60);
    EXPECT_TRUE(drawnAt(300, 60, kPatternW, kPatternH,
                        [&](int x, int y) { return x == 0 && y == 0 ? below : edited(x, y); }, below))
        << "a grab made transparent";

    // Every pixel opaque again: drawn opaque, whatever the current colour's alpha.
    ofImage translucent;
    ASSERT_TRUE(translucent.loadImage(patternPng(0, true)));
    translucent.draw(0, 0);
    ofPixels& pixels = translucent.getPixels();
    for (int i = 3; i < kPatternW * kPatternH * 4; i += 4) pixels.getData()[i] = 255;
    translucent.update();
    clearBelow();
    ofSetColor(255, 255, 255, 128);
    translucent.draw(100, 60);
    EXPECT_TRUE(drawnAt(100, 60, kPatternW, kPatternH, patternRgb(), below)) << "made opaque, still blended";
}

// allocate gives transparent black, drawn as nothing over what is below,
// whose pixels a sketch sets before the first draw (which makes the texture
// from them, no update needed) or after; a size outside the limits is
// refused in one line and leaves the image empty.
TEST_F(ImageTest, AnAllocatedImageIsTransparentBlackUntilItsPixelsAreSet) {
    const Rgb below{40, 80, 160};
    glClearColor(below.r / 255.0f, below.g / 255.0f, below.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ofImage blank, drawnFirst;
    ASSERT_TRUE(drawnFirst.loadImage(patternPng(1)));
    drawnFirst.draw(0, 0);  // a texture of the loaded pixels, filled again by allocate
    for (ofImage* image : {&blank, &drawnFirst}) {
        testing::internal::CaptureStdout();
        image->allocate(30, 20);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_EQ(image->getWidth(), 30);
        ASSERT_EQ(image->getHeight(), 20);
        EXPECT_EQ(image->getColor(29, 19).alpha, 0);
        image->draw(100, 60);
        EXPECT_TRUE(drawnAt(100, 60, 30, 20, [&](int, int) { return below; }, below));
    }

    ofImage set;
    set.allocate(kPatternW, kPatternH);
    for (int y = 0; y < kPatternH; y++) {
        for (int x = 0; x < kPatternW; x++) {
            const Rgba c = pattern(x, y);
            set.setColor(x, y, ofColor(c.r, c.g, c.b, 255));
        }
    }
    set.draw(200, 60);
    EXPECT_TRUE(drawnAt(200, 60, kPatternW, kPatternH, patternRgb(), below)) << "set before the first draw";

    for (const int side : {0, -3, 32769}) {
        SCOPED_TRACE(side);
        testing::internal::CaptureStdout();
        set.allocate(side, 10);
        EXPECT_TRUE(oneErrorLine(testing::internal::GetCapturedStdout(), "ofImage::allocate", "",
                                 "cannot allocate " + std::to_string(side) + " x 10 pixels"));
        EXPECT_FALSE(set.isAllocated());
    }
}

// Pixels of 1, 3 or 4 channels become the image's RGBA, through
// setFromPixels or assigned to getPixels() (made RGBA by the save or the draw
// that reads them): grey as r = g = b, no alpha as opaque.
TEST_F(ImageTest, PixelsOfEveryChannelCountBecomeRgba) {
    for (const int channels : {1, 3, 4}) {
        SCOPED_TRACE(testing::Message() << channels << " channels");
        const ofPixels from = patternPixels(channels, true);
        auto expected = [&](int x, int y) {
            const ofColor c = from.getColor(x, y);
            return Rgb{static_cast<int>(c.red), static_cast<int>(c.green), static_cast<int>(c.blue)};
        };
        const Rgb below{40, 80, 160};
        auto drawnOver = [&](int x, int y) {  // blended as the pattern's alpha says, when the pixels keep it
            const Rgb src = expected(x, y);
            const float a = channels == 4 ? pattern(x, y, true).a / 255.0f : 1.0f;
            auto mix = [&](int s, int d) { return static_cast<int>(s * a + d * (1 - a) + 0.5f); };
            return Rgb{mix(src.r, below.r), mix(src.g, below.g), mix(src.b, below.b)};
        };

        ofImage fromPixels;
        ASSERT_TRUE(fromPixels.loadImage(patternPng(1)));
        fromPixels.draw(0, 0);  // its texture is filled again, no update needed
        fromPixels.setFromPixels(from);
        ofImage assigned, assignedSaved;  // one drawn, one saved first
        for (ofImage* image : {&assigned, &assignedSaved}) {
            ASSERT_TRUE(image->loadImage(patternPng(2)));
            image->draw(0, 0);
            image->getPixels() = from;
        }
        assigned.update();
        const std::string path = dir.file("assigned" + std::to_string(channels) + ".png");
        ASSERT_TRUE(assignedSaved.saveImage(path));
        EXPECT_EQ(assignedSaved.getPixels().getNumChannels(), 4);
        ofImage saved;
        ASSERT_TRUE(loadsAs(saved, path, kPatternW, kPatternH));
        for (ofImage* image : {&fromPixels, &assigned, &saved}) {
            glClearColor(below.r / 255.0f, below.g / 255.0f, below.b / 255.0f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            image->draw(100, 60);
            EXPECT_TRUE(drawnAt(100, 60, kPatternW, kPatternH, drawnOver, below, 2));
        }
    }
    ofImage image;
    ASSERT_TRUE(image.loadImage(patternPng()));
    image.setFromPixels(ofPixels());
    EXPECT_FALSE(image.isAllocated()) << "empty pixels empty the image";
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
    texLog = TextureLog{};
    {
        ofImage a;
        ASSERT_TRUE(a.loadImage(patternPng()));
        EXPECT_EQ(texLog.made.size(), 0u);
        EXPECT_EQ(texLog.uploads.size(), 0u);
        a.draw(0, 0);
        a.draw(10, 0, 30, 30);
        EXPECT_EQ(texLog.made.size(), 1u);
        EXPECT_EQ(texLog.uploads.size(), 1u) << "drawing a loaded image again uploads nothing";

        ofImage b(a);
        EXPECT_EQ(texLog.made.size(), 1u) << "a copy makes its texture at its first draw";
        b.draw(0, 0);
        EXPECT_EQ(texLog.made.size(), 2u);
        ofImage c(std::move(b));
        c.draw(0, 0);
        EXPECT_EQ(texLog.made.size(), 2u) << "a move takes the texture";
        EXPECT_EQ(texLog.uploads.size(), 2u);

        ASSERT_TRUE(a.loadImage(patternPng(1)));
        a.draw(0, 0);
        EXPECT_EQ(texLog.uploads.size(), 3u) << "new pixels are uploaded";
        a.grabScreen(0, 0, 8, 8);
        a.draw(0, 0);
        EXPECT_EQ(texLog.uploads.size(), 4u);

        std::vector<ofImage> many(3, c);
        for (ofImage& image : many) image.draw(0, 0);
        many.push_back(std::move(a));
        many.erase(many.begin());
        c = many[1];
        c.draw(0, 0);
        many[0].clear();
    }
    ASSERT_FALSE(texLog.made.empty());
    // Mesa gives freed names out again, so a name may be made more than once:
    // it is deleted as often as it was made.
    std::map<GLuint, int> makes;
    for (GLuint name : texLog.made) makes[name]++;
    EXPECT_EQ(texLog.deletes, makes);
}

}  // namespace
