// The consumer projects' programs (tests/consumers: the minimal example built
// outside the tree), built by the fixture tests consumer_package and
// consumer_subdirectory, run end to end: a blue disc of radius 30 at the
// pointer, and Escape ends them with status 0; and the package consumer's
// recorder.
#include "Files.h"
#include "ProgramTest.h"

#include <FreeImage.h>

#include <string>

namespace {

using harness::Rgb;
using harness::Screenshot;

class ConsumerTest : public harness::ProgramTest, public testing::WithParamInterface<const char*> {};

std::string buildName(size_t index) {
    const char* const names[] = {"FindPackage", "PkgConfig", "AddSubdirectory"};
    return names[index];
}

TEST_P(ConsumerTest, DrawsAtThePointerAndEndsOnEscape) {
    launch(GetParam(), 640, 480);
    if (HasFatalFailure()) return;
    pointTo(150, 100);
    harness::sleepMs(300);
    const Screenshot shot(dpy, win);
    ASSERT_TRUE(shot.valid());
    const Rgb blue{40, 90, 200};
    EXPECT_EQ(shot.pixel(150, 100), blue);
    EXPECT_EQ(shot.pixel(150 + 25, 100), blue);
    EXPECT_EQ(shot.pixel(150 + 35, 100), harness::kBackground);
    escapeEndsWithZero();
}

INSTANTIATE_TEST_SUITE_P(Builds, ConsumerTest,
                         testing::Values(MOUSESKETCH_CONSUMER_PACKAGE, MOUSESKETCH_CONSUMER_PKGCONFIG,
                                         MOUSESKETCH_CONSUMER_SUBDIRECTORY),
                         [](const testing::TestParamInfo<const char*>& param) { return buildName(param.index); });

// The package's mousesketch_add_sketch gives the consumer's sketch a recorder.
TEST(ConsumerRecorder, RecordsTheSketchWithThePointerWhereItIsSent) {
    char dir[] = "/tmp/mousesketch-consumer-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    harness::Process recorder;
    ASSERT_TRUE(recorder.start(MOUSESKETCH_CONSUMER_RECORDER,
                               {"--seconds", "0.5", "--pointer", "still:150,100", "--out", dir}, {}))
        << recorder.error();
    ASSERT_TRUE(recorder.wait(120));
    EXPECT_EQ(recorder.status(), 0) << recorder.errorOutput();
    FIBITMAP* png = FreeImage_Load(FIF_PNG, (std::string(dir) + "/consumer-sketch.png").c_str());
    ASSERT_NE(png, nullptr);
    RGBQUAD c;
    FreeImage_GetPixelColor(png, 150, FreeImage_GetHeight(png) - 1 - 100, &c);
    EXPECT_EQ(c.rgbRed, 40);
    EXPECT_EQ(c.rgbGreen, 90);
    EXPECT_EQ(c.rgbBlue, 200);
    FreeImage_Unload(png);
    harness::removeTree(dir);
}

}  // namespace
