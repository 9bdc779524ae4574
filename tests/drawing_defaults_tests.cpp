// The drawing state as static initialisation leaves it, read in a process
// that opens no window: before ofSetupGraphicDefaults has run, which game mode
// never calls, so these are the values it draws with.
#include "ofAppRunner.h"
#include "ofGraphics.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(DrawingDefaults, StyleAndBackgroundBeforeAnyWindow) {
    ASSERT_EQ(ofGetWidth(), 0) << "a window is installed";

    const ofStyle style = ofGetStyle();
    const ofColor& c = style.drawColor;
    const std::array<float, 4> opaqueWhite = {255, 255, 255, 255};
    EXPECT_EQ((std::array<float, 4>{c.red, c.green, c.blue, c.alpha}), opaqueWhite);
    EXPECT_EQ(style.windingRule, 100130);  // GLU_TESS_WINDING_ODD
    EXPECT_EQ(style.spareInt, 0);
    EXPECT_TRUE(style.bFilled);
    EXPECT_FALSE(style.bBlending);
    EXPECT_FALSE(style.bSmoothing);
    EXPECT_EQ(style.circleRes, 20);
    EXPECT_EQ(style.spareFloat, 1.0f);
    EXPECT_EQ(style.curveResolution, 20);

    EXPECT_TRUE(ofbClearBg());
    const float* bg = ofBgColorPtr();
    const std::array<float, 4> zero = {0, 0, 0, 0};
    EXPECT_EQ((std::array<float, 4>{bg[0], bg[1], bg[2], bg[3]}), zero);
}

}  // namespace
