// The web build's pages in a real browser: headless Chromium on its DevTools
// pipe against a local web server (tests/support/BrowserTest.h). The mouse
// sketch's lines and frames against the native sketch's on the same exact
// clock and pointer path (its recorder); real pointer and key input; Escape
// and the exit sequence; the examples' shapes; no error on any page.
#include "BrowserTest.h"

#include "Files.h"
#include "ImageFiles.h"
#include "Options.h"
#include "ofKeys.h"
#include "Process.h"
#include "XDriver.h"
#include "XServer.h"

#include <FreeImage.h>
#include <X11/keysym.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using harness::Frame;
using harness::Json;

// --- Helpers ---
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

// A PNG the recorder wrote, as a Frame (FreeImage keeps rows bottom-up).
Frame loadPng(const std::string& path) {
    Frame f;
    FIBITMAP* loaded = FreeImage_Load(FIF_PNG, path.c_str(), 0);
    if (!loaded) return f;
    FIBITMAP* dib = FreeImage_ConvertTo24Bits(loaded);
    FreeImage_Unload(loaded);
    if (!dib) return f;
    f.width = static_cast<int>(FreeImage_GetWidth(dib));
    f.height = static_cast<int>(FreeImage_GetHeight(dib));
    f.rgb.resize(static_cast<size_t>(f.width) * f.height * 3);
    for (int y = 0; y < f.height; y++) {
        const BYTE* row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < f.width; x++) {
            uint8_t* out = &f.rgb[(static_cast<size_t>(y) * f.width + x) * 3];
            out[0] = row[x * 3 + FI_RGBA_RED];
            out[1] = row[x * 3 + FI_RGBA_GREEN];
            out[2] = row[x * 3 + FI_RGBA_BLUE];
        }
    }
    FreeImage_Unload(dib);
    return f;
}

// A file's pixels as FreeImage decodes them natively: RGBA, rows top-down; empty when it cannot.
std::vector<uint8_t> rgbaOf(const std::string& path) {
    std::vector<uint8_t> rgba;
    FIBITMAP* loaded = FreeImage_Load(FreeImage_GetFileType(path.c_str()), path.c_str(), PNG_IGNOREGAMMA);
    FIBITMAP* dib = loaded ? FreeImage_ConvertTo32Bits(loaded) : nullptr;
    if (loaded) FreeImage_Unload(loaded);
    if (!dib) return rgba;
    const int w = static_cast<int>(FreeImage_GetWidth(dib)), h = static_cast<int>(FreeImage_GetHeight(dib));
    for (int y = h - 1; y >= 0; y--) {
        const BYTE* row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < w; x++, row += 4)
            rgba.insert(rgba.end(), {row[FI_RGBA_RED], row[FI_RGBA_GREEN], row[FI_RGBA_BLUE], row[FI_RGBA_ALPHA]});
    }
    FreeImage_Unload(dib);
    return rgba;
}

// How a frame of the page compares with the native one. The page's renderer
// draws lines, points, text and filled shapes as the very pixels the native
// rasteriser (Mesa's llvmpipe) covers, on any WebGL; textured quads (images)
// are rasterised by the browser's WebGL from the same clip coordinates, so a
// pixel whose centre one of their edges passes within a rounding error of
// may differ: it lies on an edge between the same two colours in both
// frames. Anything else (a shape missing, moved, of another colour) is off
// such an edge. SwiftShader blends in floating point where llvmpipe blends in
// 8-bit fixed point: there a blended pixel may be 1 off in a channel, which
// counts as the same colour.
int channelTolerance() {
    return harness::Browser::webGL() == harness::WebGL::SwiftShader ? 1 : 0;
}

// Whether a and b are the same colour within `tolerance` in each channel.
bool sameColour(uint32_t a, uint32_t b, int tolerance = channelTolerance()) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

// A part of a frame, window pixels from the top-left; empty: none.
struct Area {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct Comparison {
    long differing = 0;  // pixels of another colour
    long offEdge = 0;    // of those, pixels whose colour in either frame is nowhere within one pixel in the other
    long edges = 0;      // pixels of the native frame with a differently coloured neighbour
    bool bComparable = false;  // the frames are of one size
    long differingSampled = 0;  // pixels of another colour inside the area left out (sampled textures)
};

// `sampled`, when not empty, is an area that the comparison leaves out but
// for counting its differing pixels (differingSampled).
Comparison compare(const Frame& page, const Frame& native, int tolerance = channelTolerance(), Area sampled = {}) {
    Comparison c;
    if (page.width != native.width || page.height != native.height || !page.valid() || !native.valid()) return c;
    c.bComparable = true;
    const int w = native.width, h = native.height;
    // Whether frame f has colour `colour` within one pixel of (x, y).
    auto near = [&](const Frame& f, int x, int y, uint32_t colour) {
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < w && ny < h && f.at(nx, ny) == colour) return true;
            }
        return false;
    };
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const uint32_t n = native.at(x, y);
            if ((x + 1 < w && native.at(x + 1, y) != n) || (y + 1 < h && native.at(x, y + 1) != n)) c.edges++;
            const uint32_t p = page.at(x, y);
            if (sameColour(p, n, tolerance)) continue;
            if (sampled.contains(x, y)) {
                c.differingSampled++;
                continue;
            }
            c.differing++;
            if (!near(native, x, y, p) || !near(page, x, y, n)) c.offEdge++;
        }
    }
    return c;
}

// --- The native reference ---
// A recording of a sketch by its recorder: every frame and its standard output.
struct Recording {
    std::string dir;
    std::vector<std::string> lines;
    ~Recording() { harness::removeTree(dir); }
    Frame frame(long k) const {
        char name[32];
        snprintf(name, sizeof name, "/frames/%05ld.png", k);
        return loadPng(dir + name);
    }
};

bool record(const std::string& recorder, const std::vector<std::string>& args, Recording& out, std::string& why) {
    char dir[] = "/tmp/mousesketch-web-native-XXXXXX";
    if (!mkdtemp(dir)) return false;
    out.dir = dir;
    std::vector<std::string> all = {"--frames", "--out", out.dir};
    all.insert(all.end(), args.begin(), args.end());
    harness::Process p;
    if (!p.start(recorder, all, {})) {
        why = p.error();
        return false;
    }
    if (!p.wait(240) || !WIFEXITED(p.status()) || WEXITSTATUS(p.status()) != 0) {
        why = "the recorder failed: " + p.errorOutput();
        return false;
    }
    const std::string name = recorder.substr(recorder.rfind('/') + 1);
    out.lines = splitLines(harness::readFile(out.dir + "/" + name.substr(0, name.size() - 7) + ".stdout"));
    return true;
}

// --- The sketches against the native ones ---
// The share of a frame's edge pixels that may differ so: measured, at most
// 2 in 786 (a figure drawn one pixel off differs in most of them).
const long kEdgeShareDenominator = 200;
// The share of an area of turned or scaled texture's pixels that may differ
// so: measured, at most 1 in 150 (a texture one texel off differs in most).
const long kSampledShareDenominator = 50;

class WebSketch : public harness::BrowserTest {
protected:
    // Records `recorder` natively for `frames` frames at `fps` (its default
    // pointer loop), runs `page` on the same clock and pointer, and compares
    // them frame by frame and line by line (each line as `sameLine` gives
    // it), colours within `tolerance` in each channel counting as the same.
    // The page's last frame stays in `last`, the native one in `nativeLast`.
    void expectAsNative(const std::string& page, const std::string& recorder, int fps, long frames, int width,
                        int height, std::string (*sameLine)(const std::string&) = nullptr,
                        int tolerance = channelTolerance()) {
        Recording native;
        std::string why;
        const double seconds = static_cast<double>(frames) / fps;
        ASSERT_TRUE(record(recorder, {"--fps", std::to_string(fps), "--seconds", std::to_string(seconds)}, native,
                           why))
            << why;

        open(page, true);
        ASSERT_TRUE(waitFor("__test.pending() > 0")) << "the sketch never started";
        recorder::PointerPath loop;  // the recorder's default
        std::string perFrame;
        for (long k = 0; k < frames; k++) {
            runFrame(k, fps, loop, width, height);
            if (HasFatalFailure()) return;
            const Frame expected = native.frame(k);
            ASSERT_TRUE(expected.valid()) << "no native frame " << k;
            last = readFrame();
            nativeLast = expected;
            const Comparison c = compare(last, expected, tolerance, sampledArea);
            ASSERT_TRUE(c.bComparable) << "frame " << k << " is " << last.width << " x " << last.height;
            EXPECT_EQ(c.offEdge, 0) << "frame " << k << ": " << c.offEdge << " pixels differ away from any edge";
            EXPECT_LE(c.differing, c.edges / kEdgeShareDenominator)
                << "frame " << k << ": " << c.differing << " of " << c.edges << " edge pixels differ";
            if (bEveryPixel) {
                EXPECT_EQ(c.differing, 0) << "frame " << k << ": pixels differ";
            }
            // A texture turned or scaled by other than whole steps: the
            // browser's sampler may pick a texel's neighbour where the
            // native one picks the texel, near texel edges.
            EXPECT_LE(c.differingSampled * kSampledShareDenominator, static_cast<long>(sampledArea.w) * sampledArea.h)
                << "frame " << k << ": " << c.differingSampled << " pixels differ in the sampled area";
            perFrame += std::to_string(c.differing) + " ";

        }
        // Reported in full; the goal is no difference at all.
        RecordProperty("pixels_differing_per_frame", perFrame);
        printf("%s: pixels differing from the native frame, per frame: %s\n", page.c_str(), perFrame.c_str());

        collect();
        EXPECT_TRUE(errors.empty()) << errors.front();
        ASSERT_EQ(lines.size(), native.lines.size()) << "lines printed";
        for (size_t i = 0; i < lines.size(); i++) {
            ASSERT_EQ(sameLine ? sameLine(lines[i]) : lines[i], sameLine ? sameLine(native.lines[i]) : native.lines[i])
                << "line " << i;
        }
        nextFrame = frames;
        nextPath = loop;
    }

    // Runs the open page's frame k as the recorder runs the native sketch's:
    // at k * 1000 / fps ms, after the pointer has moved (when it has) and one
    // update; frame 0 right after the update before the loop.
    void runFrame(long k, int fps, const recorder::PointerPath& path, int width, int height) {
        if (k > 0) {
            const long long micros = static_cast<long long>(k) * 1000000 / fps;
            evaluate("__test.setClock(" + std::to_string(micros / 1000) + ")");
            int x, y;
            path.at(static_cast<double>(micros) / 1e6, width, height, x, y);
            if (x != pointerX || y != pointerY) {
                const double seen = number("__test.moves()");
                mouse("mouseMoved", x, y);
                ASSERT_TRUE(waitFor("__test.moves() > " + std::to_string(static_cast<long>(seen)), 10))
                    << "the pointer's move to " << x << "," << y << " never reached the page";
                pointerX = x;
                pointerY = y;
            }
        }
        ASSERT_EQ(number("__test.frame()"), 1) << "frame " << k << ": the page asked for no animation frame";
    }

    // Pixels of the w x h rectangle at (x, y) in which `a` and `b` differ by more than `tolerance`.
    static long differingIn(const Frame& a, const Frame& b, int x, int y, int w, int h,
                            int tolerance = channelTolerance()) {
        long n = 0;
        for (int row = y; row < y + h; row++)
            for (int col = x; col < x + w; col++) n += !sameColour(a.at(col, row), b.at(col, row), tolerance);
        return n;
    }

    bool bEveryPixel = false;          // every frame must be the native one, pixel for pixel
    Area sampledArea;                  // where a turned or scaled texture is drawn: compared apart
    Frame last;                        // the page's latest frame
    Frame nativeLast;                  // and the native one
    int pointerX = -1, pointerY = -1;  // where the pointer was moved last
    long nextFrame = 0;                // the page's next frame after expectAsNative
    recorder::PointerPath nextPath;    // and the pointer's path there
};

// The mouse: its tail's ten lines per update and its frames, 3 s of the pointer's loop.
TEST_F(WebSketch, MouseDrawsAndPrintsAsTheNativeOneOnTheSameClock) {
    expectAsNative("mousesketch.html", MOUSESKETCH_RECORDER, 30, 90, 1024, 768);
}

// The shapes example, paced to 30 frames a second, its star turned by the
// pointer, the ring of its listener; the star keeps its empty centre (the odd
// rule) and the dart its notch. The dart's corners are whole pixels: there
// the two rasterisers agree on every pixel.
TEST_F(WebSketch, ShapesAsTheNativeOnesWithTheStarsHoleAndTheDartsNotch) {
    expectAsNative("examples/mousesketch-shapes.html", MOUSESKETCH_SHAPES_RECORDER, 30, 60, 800, 600);
    if (HasFatalFailure()) return;
    const uint32_t background = 0x1e222c, star = 0xfac83c, dart = 0x3cbeaa;
    EXPECT_EQ(last.at(400, 300), background) << "the star's centre";
    EXPECT_EQ(last.at(130, 300), dart) << "the dart";
    EXPECT_EQ(last.at(130, 345), background) << "the dart's notch";
    long starPixels = 0;
    for (int y = 150; y <= 450; y++)
        for (int x = 250; x <= 550; x++) starPixels += last.at(x, y) == star;
    EXPECT_GT(starPixels, 10000) << "the star's arms";
    long dartDiffering = 0;
    for (int y = 230; y < 370; y++)
        for (int x = 70; x < 190; x++) dartDiffering += last.at(x, y) != nativeLast.at(x, y);
    EXPECT_EQ(dartDiffering, 0) << "pixels of the dart's region (120 x 140)";
}

TEST_F(WebSketch, MinimalAsTheNativeOne) {
    expectAsNative("examples/mousesketch-minimal.html", MOUSESKETCH_MINIMAL_RECORDER, 30, 30, 640, 480);
}

// The third example: its field of rectangles, its seeded particles, its text
// (GLUT's glyphs, drawn where glBitmap puts them natively) and its title, as
// the native frames; only the discs' edges may differ. S then saves the
// canvas, which the page offers as a download: the file is the frame.
TEST_F(WebSketch, GenerativeAsTheNativeOneWithItsTextGridAndSavedScreen) {
    expectAsNative("examples/mousesketch-generative.html", MOUSESKETCH_GENERATIVE_RECORDER, 30, 45, 1024, 768);
    if (HasFatalFailure()) return;
    EXPECT_EQ(text("document.title"), "generative");
    const uint32_t white = 0xffffff, black = 0x000000;
    long letters = 0;
    for (int y = 8; y < 48; y++)
        for (int x = 8; x < 328; x++) letters += last.at(x, y) == white;
    EXPECT_GT(letters, 300) << "the text panel's letters";
    EXPECT_EQ(last.at(9, 9), black);
    EXPECT_EQ(differingIn(last, nativeLast, 0, 0, 336, 56), 0) << "pixels of the text panel";
    // Every pixel that differs lies beside a particle (red 255): the grid's
    // rectangles and their gaps are as natively.
    long offParticles = 0;
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++) {
            if (last.at(x, y) == nativeLast.at(x, y)) continue;
            bool bByParticle = false;
            for (int dy = -1; dy <= 1 && !bByParticle; dy++)
                for (int dx = -1; dx <= 1 && !bByParticle; dx++) {
                    const int nx = x + dx, ny = y + dy;
                    bByParticle = nx >= 0 && ny >= 0 && nx < 1024 && ny < 768 &&
                                  (nativeLast.at(nx, ny) >> 16 == 255 || last.at(nx, ny) >> 16 == 255);
                }
            offParticles += !bByParticle;
        }
    EXPECT_EQ(offParticles, 0) << "pixels that differ away from the particles";

    const imagefiles::TempDir downloads;
    allowDownloads(downloads.path);
    keyEvent(true, "s", "KeyS", 83, "s");
    keyEvent(false, "s", "KeyS", 83);
    runFrame(nextFrame, 30, nextPath, 1024, 768);
    const Frame saved = readFrame();
    collect();
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_FALSE(lines.empty());
    const std::string name = lines.back().substr(lines.back().find(' ') + 1);
    ASSERT_EQ(lines.back(), "saved generative-" + std::to_string(100000 + nextFrame).substr(1) + ".png");
    const std::string path = downloads.file(name);
    EXPECT_TRUE(harness::waitUntil([&] { return access(path.c_str(), R_OK) == 0; }, 20)) << "no download " << path;
    const Frame file = loadPng(path);
    ASSERT_TRUE(file.valid()) << path;
    const Comparison c = compare(file, saved);
    EXPECT_TRUE(c.bComparable) << file.width << " x " << file.height;
    EXPECT_EQ(c.differing, 0) << "pixels of the downloaded file unlike the canvas";
}

// The decoder's own words on a damaged file (natively FreeImage's, in the
// page the browser's) left out of a line.
std::string withoutDecoderWords(const std::string& line) {
    const size_t at = line.find(" file (");
    return at == std::string::npos ? line : line.substr(0, at) + " file";
}

// The page's words on a file it was not packaged with left out of a line,
// and the data folder's path (natively beside the program, in the page
// /data/) given from data/ on.
const char* const kNotPackaged =
    " (a page has only the files packaged with it: mousesketch_add_sketch(NAME SOURCES ... DATA files...))";
std::string fromDataFolder(const std::string& line) {
    std::string out = line;
    const size_t hint = out.find(kNotPackaged);
    if (hint != std::string::npos) out.erase(hint, std::string(kNotPackaged).size());
    size_t start = std::string::npos;
    for (const std::string verb : {"cannot read \"", "cannot load \""}) {
        const size_t at = out.find(verb);
        if (at != std::string::npos) start = at + verb.size();
    }
    if (start == std::string::npos) return out;
    const size_t data = out.rfind("/data/", out.find('"', start));
    if (data != std::string::npos && data >= start) out.erase(start, data + 1 - start);
    return out;
}

std::string sameImageLine(const std::string& line) {
    return withoutDecoderWords(fromDataFolder(line));
}

// The images of the page's package load, fail and draw as natively: the
// PNG with partly transparent pixels blended over what is below, the opaque
// PNG, the JPEG and the BMP at their size and stretched, every pixel the
// same; the broken file, the JPEG cut short and the one not packaged fail
// with the native error lines (the one not packaged naming its path in the
// page's data folder, /data/, and how files reach a page), and the shapes
// and text drawn after the images are neither textured nor blended. An image
// edited every frame is drawn with its old pixels before its update() and
// its new ones after, in one frame, every pixel as natively. The page hides
// the pointer over the canvas (the canvas's CSS cursor) and shows it again
// on C. A saved PNG is downloaded with every byte of every pixel, alpha
// included; BMP the browser does not write, which the page says in one line.
TEST_F(WebSketch, ImagesPackagedWithThePageLoadAndDrawAsNatively) {
    const std::string recorder = MOUSESKETCH_IMAGES_RECORDER;
    ASSERT_EQ(chdir(recorder.substr(0, recorder.rfind('/')).c_str()), 0);  // where its images are natively
    expectAsNative("tests/web/mousesketch-images.html", recorder, 30, 8, 700, 260, sameImageLine);
    if (HasFatalFailure()) return;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "images/cut.jpg failed 0 x 0"), lines.end())
        << "the JPEG cut short is refused in the page";
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "OF_ERROR: ofImage::loadImage: cannot read \"/data/images/missing.png\": No such file or "
                        "directory" + std::string(kNotPackaged)),
              lines.end())
        << "the file not packaged";
    EXPECT_EQ(differingIn(last, nativeLast, 0, 0, 700, 170), 0) << "pixels of the images";
    EXPECT_NE(last.at(450, 25), last.at(490, 25)) << "the edited image, before and after its update";
    EXPECT_EQ(differingIn(last, nativeLast, 0, 225, 330, 20), 0) << "pixels of the text";
    EXPECT_EQ(last.at(30, 190), 0x5ac878u) << "a rectangle after the images";
    EXPECT_EQ(last.at(270, 190), 0xffffffu) << "half-transparent white, not blended";

    EXPECT_EQ(text("document.title"), "images");
    EXPECT_EQ(text("document.getElementById('canvas').style.cursor"), "none");
    keyEvent(true, "c", "KeyC", 67, "c");
    keyEvent(false, "c", "KeyC", 67);
    EXPECT_EQ(text("document.getElementById('canvas').style.cursor"), "auto");
    keyEvent(true, "h", "KeyH", 72, "h");
    keyEvent(false, "h", "KeyH", 72);
    EXPECT_EQ(text("document.getElementById('canvas').style.cursor"), "none");

    const imagefiles::TempDir downloads;
    allowDownloads(downloads.path);
    const std::string saved = downloads.file("pattern-saved.png");
    keyEvent(true, "p", "KeyP", 80, "p");
    keyEvent(false, "p", "KeyP", 80);
    EXPECT_TRUE(harness::waitUntil([&] { return access(saved.c_str(), R_OK) == 0; }, 20)) << "no download " << saved;
    const std::vector<uint8_t> original = rgbaOf("images/pattern.png");
    ASSERT_EQ(original.size(), 24u * 16 * 4);
    EXPECT_TRUE(rgbaOf(saved) == original) << "the downloaded PNG's pixels";
    keyEvent(true, "b", "KeyB", 66, "b");
    keyEvent(false, "b", "KeyB", 66);
    harness::sleepMs(200);
    collect();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "OF_ERROR: ofImage::saveImage: cannot save \"pattern-saved.bmp\": the browser writes no BMP "
                        "files (save as .png or .jpg)"),
              lines.end());
}

// The data folder in a page is /data/, where DATA data/badge.png is
// packaged: the sketch loads it as "badge.png", as natively from a working
// folder that is not the program's, and after ofSetDataPathRoot("assets")
// assets/mark.png as "mark.png"; the images are drawn with every pixel as
// natively. A file not packaged fails with its full path in the page and
// how files reach a page.
TEST_F(WebSketch, ImagesLoadThroughTheDataFolderAsNatively) {
    const imagefiles::TempDir elsewhere;
    ASSERT_EQ(chdir(elsewhere.path.c_str()), 0);  // natively, not the program's folder
    expectAsNative("tests/sketches/mousesketch-test-data-path.html", MOUSESKETCH_DATA_PATH_RECORDER, 30, 4, 160, 60,
                   fromDataFolder);
    if (HasFatalFailure()) return;
    const std::vector<std::string> expected = {
        "badge.png loaded 8 x 6",
        "OF_ERROR: ofImage::loadImage: cannot read \"/data/missing.png\": No such file or directory" +
            std::string(kNotPackaged),
        "missing.png failed 0 x 0",
        "mark.png loaded 5 x 4",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(differingIn(last, nativeLast, 0, 0, 160, 60), 0) << "pixels of the images";
    EXPECT_EQ(last.at(10, 10), 0xc81e1eu) << "the badge's top-left pixel";
}

// Curves, rounded rectangles and a filled shape of curve vertices draw as
// natively: lines on the very pixels, filled edges within a rounding.
TEST_F(WebSketch, CurvesAsTheNativeOnes) {
    expectAsNative("tests/sketches/mousesketch-test-curves.html", MOUSESKETCH_CURVES_RECORDER, 30, 3, 400, 300);
    if (HasFatalFailure()) return;
    EXPECT_EQ(last.at(295, 60), 0x50b4e6u) << "the filled rounded rectangle";
    EXPECT_EQ(last.at(221, 21), 0x14141eu) << "its cut corner: the background";
    EXPECT_EQ(last.at(110, 210), 0x78dc78u) << "the filled shape";
}

// The font packaged with the page draws as natively: FreeType compiled for
// the page from the same version's source gives the same glyphs, so its text
// at natural size, opaque, blended over the background and over a shape,
// scaled twice and turned a quarter, is every pixel the native one, and the
// widths, heights, boxes and line heights the sketch prints are the same
// lines; a file not packaged, a size of 0 and the font that never loaded
// give the native error lines. Text in a translucent colour may be 1 off in
// a channel under llvmpipe too: the page's shader and the native texture
// stage round the colour's alpha times the coverage differently (109 pixels
// of this sketch, measured).
TEST_F(WebSketch, FontsPackagedWithThePageDrawAsNatively) {
    const std::string recorder = MOUSESKETCH_FONTS_RECORDER;
    ASSERT_EQ(chdir(recorder.substr(0, recorder.rfind('/')).c_str()), 0);  // where its font is natively
    expectAsNative("tests/web/mousesketch-fonts.html", recorder, 30, 4, 700, 300, fromDataFolder,
                   std::max(1, channelTolerance()));
    if (HasFatalFailure()) return;
    const std::string printed[] = {
        "fonts/DejaVuSans.ttf at 32 loaded: line height 37",
        "\"Hello\": width 35, height 11 at 14; box 13 26 77 24 at 32",
        "OF_ERROR: ofTrueTypeFont::load: cannot read \"/data/fonts/missing.ttf\": No such file or directory" +
            std::string(kNotPackaged),
        "OF_ERROR: ofTrueTypeFont::drawString: no font is loaded: nothing drawn"};
    for (const std::string& line : printed)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    const uint32_t background = 0x1e283c;
    long ink = 0;
    for (int y = 10; y < 75; y++)
        for (int x = 10; x < 600; x++) ink += last.at(x, y) != background;
    EXPECT_GT(ink, 3000) << "the glyphs of the first two lines";
    EXPECT_EQ(differingIn(last, nativeLast, 0, 0, 700, 75), 0) << "pixels of the opaque text";
    EXPECT_EQ(differingIn(last, nativeLast, 0, 75, 700, 75, std::max(1, channelTolerance())), 0)
        << "pixels of the translucent text";
    EXPECT_EQ(differingIn(last, nativeLast, 0, 150, 700, 150), 0) << "pixels of the scaled and turned text";
    EXPECT_EQ(last.at(650, 265), 0x5ac878u) << "a rectangle after the text, unblended";
}

// Lines 1, 2 and 5 pixels wide at every 15 degrees, outlines, a strip and
// points of several sizes: whole-pixel work, so every pixel is the native
// one, under any WebGL (most have lines one pixel wide only).
TEST_F(WebSketch, LinesOfEveryWidthAndPointsOfEverySizeOnTheNativePixels) {
    bEveryPixel = true;
    expectAsNative("tests/web/mousesketch-lines.html", MOUSESKETCH_LINES_RECORDER, 30, 12, 700, 480);
}

// The same drawn into an off-screen buffer and the buffer into the window:
// natively the buffer's rows run bottom-up, so ties between pixels fall
// otherwise than in the window, and the page follows them there too.
TEST_F(WebSketch, LinesThroughABufferOnTheNativePixels) {
    bEveryPixel = true;
    expectAsNative("tests/web/mousesketch-buffered-lines.html", MOUSESKETCH_BUFFERED_LINES_RECORDER, 30, 12, 700,
                   480);
}

// Every blend mode over known colours, with the style pushed and popped
// around each: the native pixels, and blending off again after the pops.
TEST_F(WebSketch, EveryBlendModeAndTheStyleStackAsNatively) {
    expectAsNative("tests/web/mousesketch-blend.html", MOUSESKETCH_BLEND_RECORDER, 30, 8, 640, 320);
    if (HasFatalFailure()) return;
    EXPECT_EQ(last.at(60, 305), 0xffffffu) << "blending still on after the last pop";
}

// An off-screen buffer's feedback trail, shown at its size and stretched,
// meshes of every mode, points of many colours and a textured mesh: the
// native pixels frame after frame.
TEST_F(WebSketch, BuffersAndMeshesAsNatively) {
    expectAsNative("tests/web/mousesketch-buffers.html", MOUSESKETCH_BUFFERS_RECORDER, 30, 8, 640, 440);
    if (HasFatalFailure()) return;
    EXPECT_EQ(differingIn(last, nativeLast, 0, 0, 640, 440), 0);
    EXPECT_NE(last.at(30, 70), 0x19192du) << "the trail's disc";
}

// The fourth example: a font turning and swelling, a trail through an
// off-screen buffer, curves, a mesh of particles, as natively; the turned
// word's texels as the browser's sampler picks them, nearly all as natively.
TEST_F(WebSketch, TypographyAsTheNativeOne) {
    const std::string recorder = MOUSESKETCH_TYPOGRAPHY_RECORDER;
    ASSERT_EQ(chdir(recorder.substr(0, recorder.rfind('/')).c_str()), 0);
    sampledArea = {180, 250, 664, 270};  // the word, turned and swollen about the centre
    // The trail is blended twice, into its buffer and the buffer into the
    // window: under SwiftShader one step a blend, two in all.
    expectAsNative("examples/mousesketch-typography.html", recorder, 30, 30, 1024, 768, nullptr,
                   std::max(1, 2 * channelTolerance()));
    if (HasFatalFailure()) return;
    long word = 0;
    for (int y = 250; y < 520; y++)
        for (int x = 180; x < 844; x++) word += last.at(x, y) == 0xf5f0e6u;
    EXPECT_GT(word, 2000) << "the word's glyphs";
}

// --- Input and the exit sequence, against the native probe ---
// One step of input, as X11 (XTest) and the browser (its Input domain) each
// take it. Keys name their X keysym and the browser's KeyboardEvent key,
// code, Windows key code and typed text.
struct Key {
    unsigned long keysym;
    const char* key;
    const char* code;
    int keyCode;
    const char* text;  // typed by a press; empty for keys that type nothing
    int modifier;      // the browser's modifier bit while held (Alt 1, Ctrl 2, Shift 8); 0 for others
};
struct Step {
    enum Kind { Move, Press, Release, Wheel, KeyDown, KeyUp } kind;
    int x = 0, y = 0;
    int button = 0;  // X's numbers: 1 left, 2 middle, 3 right, 8 back
    Key key{};
};

const Key kShift{XK_Shift_L, "Shift", "ShiftLeft", 16, "", 8};
const Key kControl{XK_Control_L, "Control", "ControlLeft", 17, "", 2};
const Key kA{XK_a, "a", "KeyA", 65, "a", 0};
const Key kShiftedA{XK_a, "A", "KeyA", 65, "A", 0};
const Key kEscape{XK_Escape, "Escape", "Escape", 27, "", 0};
const Key kAlt{XK_Alt_L, "Alt", "AltLeft", 18, "", 1};

std::vector<Step> inputScript() {
    std::vector<Step> s;
    auto key = [&](const Key& k) {
        s.push_back({Step::KeyDown, 0, 0, 0, k});
        s.push_back({Step::KeyUp, 0, 0, 0, k});
    };
    s.push_back({Step::Move, 100, 100});
    s.push_back({Step::Move, 120, 110});
    s.push_back({Step::Press, 120, 110, 1});  // a drag with the left button, out of the window and back
    s.push_back({Step::Move, 150, 130});
    s.push_back({Step::Move, 700, 520});
    s.push_back({Step::Release, 700, 520, 1});
    s.push_back({Step::Move, 660, 300});  // outside, no button held: the window hears nothing
    s.push_back({Step::Move, 150, 130});
    s.push_back({Step::Move, 200, 50});
    for (int button : {3, 2, 8}) {  // clicks of the right, the middle and the back button
        s.push_back({Step::Press, 200, 50, button});
        s.push_back({Step::Release, 200, 50, button});
    }
    // The wheel: X's buttons 4 to 7 (GLUT's 3 to 6: up, down, left, right),
    // the last two while the left button is held.
    s.push_back({Step::Wheel, 200, 50, 4});
    s.push_back({Step::Wheel, 200, 50, 5});
    s.push_back({Step::Press, 200, 50, 1});
    s.push_back({Step::Wheel, 200, 50, 6});
    s.push_back({Step::Wheel, 200, 50, 7});
    s.push_back({Step::Release, 200, 50, 1});
    key(kA);
    s.push_back({Step::KeyDown, 0, 0, 0, kShift});
    key(kShiftedA);
    s.push_back({Step::KeyUp, 0, 0, 0, kShift});
    s.push_back({Step::KeyDown, 0, 0, 0, kControl});
    key(kA);
    s.push_back({Step::KeyUp, 0, 0, 0, kControl});
    s.push_back({Step::KeyDown, 0, 0, 0, kAlt});
    key(kA);
    s.push_back({Step::KeyUp, 0, 0, 0, kAlt});
    for (const Key& k : {Key{XK_F1, "F1", "F1", 112, "", 0}, Key{XK_Left, "ArrowLeft", "ArrowLeft", 37, "", 0},
                         Key{XK_Home, "Home", "Home", 36, "", 0}, Key{XK_BackSpace, "Backspace", "Backspace", 8, "", 0},
                         Key{XK_Delete, "Delete", "Delete", 46, "", 0}, Key{XK_Return, "Enter", "Enter", 13, "\r", 0},
                         Key{XK_Tab, "Tab", "Tab", 9, "", 0}, Key{XK_space, " ", "Space", 32, " ", 0},
                         Key{XK_1, "1", "Digit1", 49, "1", 0}, Key{XK_F12, "F12", "F12", 123, "", 0},
                         Key{XK_Up, "ArrowUp", "ArrowUp", 38, "", 0}, Key{XK_Next, "PageDown", "PageDown", 34, "", 0},
                         Key{XK_End, "End", "End", 35, "", 0}, Key{XK_Insert, "Insert", "Insert", 45, "", 0},
                         Key{XK_Shift_R, "Shift", "ShiftRight", 16, "", 0},
                         Key{XK_Control_R, "Control", "ControlRight", 17, "", 0}})
        key(k);
    s.push_back({Step::KeyDown, 0, 0, 0, kEscape});  // the end: no release follows
    return s;
}

// The lines of a probe's output that input and the exit sequence produce:
// all but the updates, whose number follows each loop's own pace.
std::vector<std::string> withoutUpdates(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l != "update") out.push_back(l);
    return out;
}

// The native probe on an X server of its own, given the script through XTest.
std::vector<std::string> runNativeProbe(std::string& why) {
    harness::XServer server(1280, 1024);
    if (!server.ok()) {
        why = server.error();
        return {};
    }
    Display* dpy = harness::openDisplay(server.name(), why);
    if (!dpy) return {};
    harness::installErrorCounter();
    harness::Process probe;
    std::vector<std::string> lines;
    if (!probe.start(MOUSESKETCH_PROBE, {}, {"DISPLAY=" + server.name()})) {
        why = probe.error();
    } else if (const Window win = harness::findWindow(dpy, 640, 480, 20000, &probe)) {
        harness::placeWindow(dpy, win, 0, 0);
        harness::waitUntil([&] { return probe.output().find("update\nupdate\n") != std::string::npos; }, 20);
        harness::focus(dpy, win);
        for (const Step& st : inputScript()) {
            switch (st.kind) {
            case Step::Move: harness::movePointer(dpy, win, st.x, st.y); break;
            case Step::Press: harness::pressButton(dpy, st.button, true); break;
            case Step::Release: harness::pressButton(dpy, st.button, false); break;
            case Step::Wheel:
                harness::pressButton(dpy, st.button, true);
                harness::pressButton(dpy, st.button, false);
                break;
            case Step::KeyDown: harness::pressKey(dpy, st.key.keysym, true); break;
            case Step::KeyUp: harness::pressKey(dpy, st.key.keysym, false); break;
            }
            harness::sleepMs(20);  // one event at a time: each after the previous one's frame
        }
        if (!probe.wait(10)) why = "the native probe did not end on Escape";
        lines = splitLines(probe.output());
        harness::pressKey(dpy, XK_Escape, false);
    } else {
        why = "no window from the native probe: " + probe.errorOutput();
    }
    XCloseDisplay(dpy);
    return lines;
}

class WebInput : public harness::BrowserTest {
protected:
    // The script, through the browser's own input path.
    void runScript() {
        int modifiers = 0;
        int x = 0, y = 0;
        std::string held = "none";
        for (const Step& st : inputScript()) {
            switch (st.kind) {
            case Step::Move:
                x = st.x;
                y = st.y;
                mouse("mouseMoved", x, y, held);
                break;
            case Step::Press:
            case Step::Release: {
                const std::string button = st.button == 1   ? "left"
                                           : st.button == 2 ? "middle"
                                           : st.button == 3 ? "right"
                                                            : "back";
                mouse(st.kind == Step::Press ? "mousePressed" : "mouseReleased", x = st.x, y = st.y, button, 1);
                held = st.kind == Step::Press ? button : "none";
                break;
            }
            case Step::Wheel: {
                Json params = new Poco::JSON::Object;
                params->set("type", "mouseWheel");
                params->set("x", st.x);
                params->set("y", st.y);
                // One notch of 100 pixels: up, down, left, right.
                params->set("deltaX", st.button == 6 ? -100 : st.button == 7 ? 100 : 0);
                params->set("deltaY", st.button == 4 ? -100 : st.button == 5 ? 100 : 0);
                call("Input.dispatchMouseEvent", params);
                break;
            }
            case Step::KeyDown:
            case Step::KeyUp: {
                const bool bDown = st.kind == Step::KeyDown;
                if (bDown) modifiers |= st.key.modifier;
                keyEvent(bDown, st.key.key, st.key.code, st.key.keyCode, st.key.text, modifiers);
                if (!bDown) modifiers &= ~st.key.modifier;
                break;
            }
            }
        }
    }
};

// Every call the probe prints, for the same pointer moves, drags, clicks,
// wheel and keys (characters, Shift, Ctrl, Alt, the special keys), and Escape's exit
// sequence, are those of the native probe, in the same order; after Escape
// nothing more runs, and the page reports no error.
TEST_F(WebInput, ReachesTheSketchAsNativeInputDoesAndEscapeEndsItOnce) {
    std::string why;
    const std::vector<std::string> native = withoutUpdates(runNativeProbe(why));
    ASSERT_TRUE(why.empty()) << why;
    ASSERT_FALSE(native.empty());

    open("tests/web/mousesketch-probe.html", false);
    ASSERT_TRUE(waitFor("document.getElementById('output').textContent.indexOf('update\\nupdate') >= 0"))
        << "the probe never ran";
    runScript();
    ASSERT_TRUE(waitFor("document.getElementById('output').textContent.indexOf('destroyed') >= 0", 10))
        << "Escape did not finish the probe";
    EXPECT_EQ(text("document.getElementById('status').textContent"), "The sketch has ended.");
    // Nothing runs after the end: no frame, no input.
    mouse("mouseMoved", 300, 300);
    keyEvent(true, "a", "KeyA", 65, "a");
    harness::sleepMs(300);
    collect();
    EXPECT_TRUE(errors.empty()) << errors.front();
    const std::vector<std::string> page = withoutUpdates(lines);
    for (size_t i = 0; i < std::max(page.size(), native.size()); i++) {
        EXPECT_EQ(i < page.size() ? page[i] : "(none)", i < native.size() ? native[i] : "(none)") << "line " << i;
    }
    // Among them the wheel's four notches, after the press of their buttons,
    // the last two with the left button held; the broadcast follows with the
    // state the listener read (the wheel's buttons are never held).
    const char* const notches[][3] = {
        {"mouseScrolled 200 50 0 1", "scrolled broadcast 200 50 3 0 1", "held button 0 any 0 left 0 at 200 50"},
        {"mouseScrolled 200 50 0 -1", "scrolled broadcast 200 50 4 0 -1", "held button 0 any 0 left 0 at 200 50"},
        {"mouseScrolled 200 50 -1 0", "scrolled broadcast 200 50 5 -1 0", "held button 0 any 1 left 1 at 200 50"},
        {"mouseScrolled 200 50 1 0", "scrolled broadcast 200 50 6 1 0", "held button 0 any 1 left 1 at 200 50"},
    };
    for (const auto& notch : notches) {
        const auto at = std::find(page.begin(), page.end(), notch[0]);
        ASSERT_TRUE(page.end() - at >= 3) << notch[0];
        EXPECT_EQ(at[1], notch[1]);
        EXPECT_EQ(at[2], notch[2]);
    }
    // Among them the named keys, as the codes ofKeys.h gives them.
    for (int code : {OF_KEY_F1, OF_KEY_F12, OF_KEY_LEFT, OF_KEY_UP, OF_KEY_PAGE_DOWN, OF_KEY_HOME, OF_KEY_END,
                     OF_KEY_INSERT, OF_KEY_SHIFT_L, OF_KEY_SHIFT_R, OF_KEY_CTRL_L, OF_KEY_CTRL_R, OF_KEY_ALT_L,
                     OF_KEY_BACKSPACE, OF_KEY_DEL, OF_KEY_RETURN, OF_KEY_TAB}) {
        EXPECT_NE(std::find(page.begin(), page.end(), "keyPressed " + std::to_string(code)), page.end()) << code;
    }
}

// --- Pacing, on the test's clock ---
class WebPacing : public harness::BrowserTest {
protected:
    // Sets the clock, runs the waiting animation frame: the updates it made.
    long updatesAt(long ms) {
        evaluate("__test.setClock(" + std::to_string(ms) + ")");
        EXPECT_EQ(number("__test.frame()"), 1) << "at " << ms << " ms the page asked for no animation frame";
        collect();
        const long n = static_cast<long>(std::count(lines.begin(), lines.end(), "update")) - updates;
        updates += n;
        return n;
    }
    long updates = 0;  // seen so far
};

// The probe paces to 20 frames a second (50 ms): an animation frame before
// the period has passed updates nothing and asks for the next one at once,
// instead of sleeping (the clock stands still: a sleep would never end, or
// end in an update); a wall clock set back delays the update by one period
// of the monotonic clock at most, as the native sleep does.
TEST_F(WebPacing, SkipsAnimationFramesInsteadOfSleepingThroughThePeriod) {
    open("tests/web/mousesketch-probe.html", true);
    ASSERT_TRUE(waitFor("__test.pending() > 0")) << "the probe never started";
    EXPECT_EQ(updatesAt(0), 1) << "the update before the loop (frame 0 follows it at once)";
    EXPECT_EQ(updatesAt(50), 1);
    EXPECT_EQ(updatesAt(60), 0) << "10 ms into a 50 ms period";
    EXPECT_EQ(updatesAt(99), 0);
    EXPECT_EQ(updatesAt(100), 1) << "the period has passed";
    EXPECT_EQ(updatesAt(20), 0) << "the clock set back 80 ms";
    EXPECT_EQ(updatesAt(20), 0) << "the clock set back, before the period has passed on the monotonic clock";
    evaluate("__test.elapse(60)");  // more than the period, the wall clock still set back
    EXPECT_EQ(updatesAt(20), 1) << "a clock set back must not stall the page";
    EXPECT_EQ(updatesAt(70), 1) << "the period runs from that update";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// --- Every page ---
class WebPage : public harness::BrowserTest, public testing::WithParamInterface<std::string> {};

// The page of every sketch of the native tree (MOUSESKETCH_WEB_PAGES), so
// that one missing from the web tree fails rather than goes untested.
std::vector<std::string> webPages() {
    std::vector<std::string> pages;
    std::string list = MOUSESKETCH_WEB_PAGES;
    for (size_t start = 0; start < list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        pages.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return pages;
}

// Each sketch's page, on its own clock: the sketch starts, draws (the
// canvas shows more than one colour) and reports no error.
TEST_P(WebPage, DrawsItsSketchWithoutAnError) {
    open(GetParam(), false);
    ASSERT_TRUE(waitFor("document.getElementById('status').textContent === 'Escape quits.'"))
        << "never started: " << text("document.getElementById('status').textContent");
    harness::sleepMs(1000);  // many frames
    const Frame f = readFrame();
    ASSERT_TRUE(f.valid());
    std::vector<uint32_t> colours;
    for (int y = 0; y < f.height && colours.size() < 2; y += 2) {
        for (int x = 0; x < f.width && colours.size() < 2; x += 2) {
            if (std::find(colours.begin(), colours.end(), f.at(x, y)) == colours.end()) colours.push_back(f.at(x, y));
        }
    }
    EXPECT_EQ(colours.size(), 2u) << "the canvas shows one colour only";
    collect();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(WebTree, WebPage, testing::ValuesIn(webPages()),
                         [](const testing::TestParamInfo<std::string>& page) {
                             std::string name = page.param.substr(page.param.rfind('/') + 1);
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A copy of one page of the web tree in a folder of its own: NAME.html with
// the parts named (".js", ".wasm", ".data"), the page's folder below the
// tree and NAME given as "examples/mousesketch-minimal". Removed at the end.
struct PageCopy {
    std::string dir;
    PageCopy(const std::string& page, const std::vector<std::string>& parts) {
        char name[] = "/tmp/mousesketch-web-copy-XXXXXX";
        EXPECT_NE(mkdtemp(name), nullptr);
        dir = name;
        std::vector<std::string> files = {".html"};
        files.insert(files.end(), parts.begin(), parts.end());
        for (const std::string& ext : files) {
            const std::string text = harness::readFile(std::string(MOUSESKETCH_WEB_TREE) + "/" + page + ext);
            EXPECT_FALSE(text.empty()) << page << ext;
            write(page.substr(page.rfind('/') + 1) + ext, text);
        }
    }
    ~PageCopy() { harness::removeTree(dir); }
    void write(const std::string& file, const std::string& bytes) const {
        FILE* out = fopen((dir + "/" + file).c_str(), "wb");
        ASSERT_NE(out, nullptr) << file;
        fwrite(bytes.data(), 1, bytes.size(), out);
        fclose(out);
    }
};

// A page whose wasm does not load says so on the page and in the console.
TEST_F(WebPage, WithoutItsWasmShowsTheErrorOnThePageAndInTheConsole) {
    const PageCopy broken("examples/mousesketch-minimal", {".js"});
    harness::WebServer brokenServer(broken.dir);
    ASSERT_TRUE(brokenServer.ok()) << brokenServer.error();
    open(brokenServer.url("mousesketch-minimal.html"), false);
    EXPECT_TRUE(waitFor("document.getElementById('status').className === 'error'", 30));
    const std::string status = text("document.getElementById('status').textContent");
    const std::string panel = text("document.getElementById('output').textContent");
    EXPECT_NE(status.find("could not run"), std::string::npos) << status;
    EXPECT_NE(panel.find("wasm"), std::string::npos) << panel;
    collect();
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                            [](const std::string& e) { return e.find("console.error") == 0; }))
        << "no console error";
}

// --- Pages that cannot run ---
// A page that cannot run says why in one line, on its status line and as its
// one console error, naming what it lacks; nothing of the sketch runs (no
// output, never "Escape quits."), and nothing is thrown.
class WebPageCannotRun : public harness::BrowserTest {
protected:
    void expectOnlyLine(const std::string& url, const std::string& line) {
        open(url, false);
        ASSERT_TRUE(waitFor("document.getElementById('status').className === 'error'", 30))
            << "no error: " << text("document.getElementById('status').textContent");
        harness::sleepMs(1000);  // time for the sketch to start, were it going to
        EXPECT_EQ(text("document.getElementById('status').textContent"), line);
        EXPECT_EQ(text("document.getElementById('output').textContent"), "") << "the panel";
        collect();
        std::vector<std::string> told, thrown;
        for (const std::string& e : errors) {
            if (e.rfind("console.", 0) == 0) told.push_back(e);
            if (e.rfind("exception: ", 0) == 0) thrown.push_back(e);
        }
        EXPECT_EQ(told, std::vector<std::string>{"console.error: " + line});
        EXPECT_TRUE(thrown.empty()) << thrown.front();
    }
    // Serves `copy` and expects `line` from its page NAME.html.
    void expectOnlyLineServed(const PageCopy& copy, const std::string& name, const std::string& line) {
        harness::WebServer copyServer(copy.dir);
        ASSERT_TRUE(copyServer.ok()) << copyServer.error();
        expectOnlyLine(copyServer.url(name + ".html"), line);
    }
};

TEST_F(WebPageCannotRun, WithoutItsScriptNamesIt) {
    const PageCopy copy("examples/mousesketch-minimal", {".wasm"});
    expectOnlyLineServed(copy, "mousesketch-minimal", "mousesketch-minimal.js did not load: the page cannot run without it.");
}

// The image sketch's page has its images packaged (tests/web/images/).
TEST_F(WebPageCannotRun, WithoutItsPackagedFilesNamesThem) {
    const PageCopy copy("tests/web/mousesketch-images", {".js", ".wasm"});
    expectOnlyLineServed(copy, "mousesketch-images",
                         "mousesketch-images.data did not load (404 Not Found): the page cannot run without it.");
}

TEST_F(WebPageCannotRun, WithItsPackagedFilesCutShortNamesThem) {
    const PageCopy copy("tests/web/mousesketch-images", {".js", ".wasm"});
    const std::string data = harness::readFile(std::string(MOUSESKETCH_WEB_TREE) + "/tests/web/mousesketch-images.data");
    ASSERT_GT(data.size(), 1000u);
    copy.write("mousesketch-images.data", data.substr(0, 1000));
    expectOnlyLineServed(copy, "mousesketch-images",
                         "mousesketch-images.data is incomplete (1000 of its " + std::to_string(data.size()) +
                             " bytes): the page cannot run without it.");
}

TEST_F(WebPageCannotRun, OpenedAsAFileSaysToServeIt) {
    expectOnlyLine("file://" + std::string(MOUSESKETCH_WEB_TREE) + "/tests/web/mousesketch-images.html",
                   "This page cannot run from a file: serve its folder over HTTP (make web, or mousesketch-serve "
                   "DIR) and open it there.");
}

// The browser's WebGL turned off, as a blocklisted GPU leaves it.
class WebPageWithoutWebGL : public WebPageCannotRun {
protected:
    WebPageWithoutWebGL() { browserFlags = {"--disable-webgl"}; }
};

TEST_F(WebPageWithoutWebGL, SaysItNeedsWebGL) {
    expectOnlyLine(server->url("tests/web/mousesketch-images.html"),
                   "This page needs WebGL, which this browser does not offer.");
}

// Full screen from a key (the shapes example's F): granted or not by the
// browser, the sketch goes on drawing, and leaving full screen (F again)
// brings the canvas back to its size; nothing faults.
TEST_F(WebPage, FullScreenOnAKeyNeverFaults) {
    open("examples/mousesketch-shapes.html", false);
    ASSERT_TRUE(waitFor("document.getElementById('status').textContent === 'Escape quits.'"));
    keyEvent(true, "f", "KeyF", 70, "f");
    keyEvent(false, "f", "KeyF", 70);
    harness::sleepMs(500);
    const double printed = number("document.getElementById('output').textContent.length");
    keyEvent(true, "f", "KeyF", 70, "f");
    keyEvent(false, "f", "KeyF", 70);
    harness::sleepMs(500);
    EXPECT_TRUE(waitFor("document.getElementById('canvas').width === 800 && "
                        "document.getElementById('canvas').height === 600", 5));
    EXPECT_TRUE(waitFor("document.getElementById('output').textContent.length > " +
                        std::to_string(static_cast<long>(printed)), 5))
        << "the sketch stopped";
    collect();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_GE(std::count(lines.begin(), lines.end(), "key 102"), 2);
}

// --- Without a browser ---
// The tests (and the benchmark) say in one line how to get one.
TEST(WebBrowser, WithoutOneSaysHowToGetIt) {
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    const char* chosen = getenv("MOUSESKETCH_CHROMIUM");
    const std::string chosenBefore = chosen ? chosen : "";
    setenv("PATH", "/nonexistent", 1);
    unsetenv("MOUSESKETCH_CHROMIUM");
    harness::Browser browser;
    std::string error;
    const bool bStarted = browser.start(error);
    setenv("PATH", path.c_str(), 1);
    if (chosen) setenv("MOUSESKETCH_CHROMIUM", chosenBefore.c_str(), 1);
    EXPECT_FALSE(bStarted);
    EXPECT_EQ(error, "no chromium on PATH (nor MOUSESKETCH_CHROMIUM): apt-get install chromium (or scripts/deps.sh --web)");
}

}  // namespace
