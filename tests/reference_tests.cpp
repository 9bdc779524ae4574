// The recorder draws what the window draws: every sketch and example
// recorded (--frames) and drawn in its GLUT window on the same exact clock,
// with the same pointer and seed (NAME-glut-reference, support/GlutReference.cpp,
// on this test's X server), frame for frame, every pixel. The recorder's
// frames come from OSMesa's off-screen buffers and the window's from GLX on
// Xvfb, both Mesa's llvmpipe: where an edge passes exactly through a pixel
// centre the two agree only when the buffers are laid out alike.
#include "Files.h"
#include "Process.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Sketch {
    std::string name;      // NAME, of NAME-record and NAME-glut-reference
    std::string recorder;  // NAME-record's path; NAME-glut-reference is beside it
    std::string seconds;   // recorded at 30 fps
};

// The build's cases: NAME|path|seconds, separated by commas (tests/reference.cmake).
std::vector<Sketch> sketches() {
    std::vector<Sketch> all;
    std::istringstream cases(MOUSESKETCH_REFERENCE_CASES);
    std::string entry;
    while (std::getline(cases, entry, ',')) {
        const size_t a = entry.find('|'), b = entry.rfind('|');
        all.push_back({entry.substr(0, a), entry.substr(a + 1, b - a - 1), entry.substr(b + 1)});
    }
    return all;
}

void PrintTo(const Sketch& s, std::ostream* os) {
    *os << s.name;
}

class RecorderReference : public testing::TestWithParam<Sketch> {
protected:
    void SetUp() override {
        char dir[] = "/tmp/mousesketch-reference-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        tmp = dir;
    }
    void TearDown() override { harness::removeTree(tmp); }
    std::string tmp;
};

TEST_P(RecorderReference, EveryFrameIsTheWindowsPixelForPixel) {
    const Sketch& s = GetParam();
    const std::string recorder = s.recorder;
    const std::string folder = recorder.substr(0, recorder.rfind('/'));
    const std::string reference = folder + "/" + s.name + "-glut-reference";
    ASSERT_EQ(chdir(folder.c_str()), 0);  // where a sketch's files are

    harness::Process record;
    ASSERT_TRUE(record.start(recorder, {"--seconds", s.seconds, "--frames", "--out", tmp}, {})) << record.error();
    harness::Process window;
    const long frames = std::lround(atof(s.seconds.c_str()) * 30);
    ASSERT_TRUE(window.start(reference, {},
                             {"MOUSESKETCH_REFERENCE_OUT=" + tmp + "/window.raw",
                              "MOUSESKETCH_REFERENCE_FRAMES=" + std::to_string(frames),
                              "MOUSESKETCH_REFERENCE_FPS=30"}))
        << window.error();
    ASSERT_TRUE(record.wait(120));
    ASSERT_TRUE(window.wait(120));
    ASSERT_EQ(record.status(), 0) << record.errorOutput();
    ASSERT_EQ(window.status(), 0) << window.errorOutput();

    const std::string raw = harness::readFile(tmp + "/window.raw");
    size_t at = 0;
    for (long k = 0; k < frames; k++) {
        char name[32];
        snprintf(name, sizeof name, "/frames/%05ld.png", k);
        FIBITMAP* png = FreeImage_Load(FIF_PNG, (tmp + name).c_str());
        ASSERT_NE(png, nullptr) << name;
        const unsigned w = FreeImage_GetWidth(png), h = FreeImage_GetHeight(png);
        ASSERT_LE(at + static_cast<size_t>(w) * h * 4, raw.size()) << "the window drew fewer frames";
        long differing = 0;
        for (unsigned y = 0; y < h; y++) {  // both bottom-up
            const BYTE* row = FreeImage_GetScanLine(png, static_cast<int>(y));
            for (unsigned x = 0; x < w; x++, at += 4) {
                const BYTE* p = row + 3 * x;
                differing += p[FI_RGBA_BLUE] != static_cast<BYTE>(raw[at]) ||
                             p[FI_RGBA_GREEN] != static_cast<BYTE>(raw[at + 1]) ||
                             p[FI_RGBA_RED] != static_cast<BYTE>(raw[at + 2]);
            }
        }
        FreeImage_Unload(png);
        EXPECT_EQ(differing, 0) << s.name << ": pixels of frame " << k << " unlike the window's";
    }
    EXPECT_EQ(at, raw.size()) << "the window drew more frames";
}

INSTANTIATE_TEST_SUITE_P(Sketches, RecorderReference, testing::ValuesIn(sketches()),
                         [](const testing::TestParamInfo<Sketch>& param) {
                             std::string n = param.param.name;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
