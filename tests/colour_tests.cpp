// ofColor: its constructors (grey and opaque unless told), its layout, HSB
// both ways (known values, wrapping and clamping, round trips), blending, and
// the named colours read back through HSB.
#include "ofColor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <type_traits>

namespace {

using Components = std::array<float, 4>;

Components components(const ofColor& c) {
    return {c.red, c.green, c.blue, c.alpha};
}

// Every component within tol of the expected one.
testing::AssertionResult near(const ofColor& got, const Components& expected, float tol) {
    const Components g = components(got);
    for (int i = 0; i < 4; i++) {
        if (!(std::fabs(g[i] - expected[i]) <= tol)) {
            return testing::AssertionFailure() << "(" << g[0] << ", " << g[1] << ", " << g[2] << ", " << g[3]
                                               << "), not (" << expected[0] << ", " << expected[1] << ", "
                                               << expected[2] << ", " << expected[3] << ")";
        }
    }
    return testing::AssertionSuccess();
}

TEST(Colour, ConstructorsGiveTransparentBlackGreysAndOpaqueColoursUnlessTold) {
    struct Case {
        const char* form;
        ofColor colour;
        Components expected;
    };
    const Case cases[] = {
        {"ofColor()", ofColor(), {0, 0, 0, 0}},
        {"ofColor(128)", ofColor(128), {128, 128, 128, 255}},
        {"ofColor(0)", ofColor(0), {0, 0, 0, 255}},
        {"ofColor(128, 64)", ofColor(128, 64), {128, 128, 128, 64}},
        {"ofColor(255, 255, 255)", ofColor(255, 255, 255), {255, 255, 255, 255}},
        {"ofColor(10, 20, 30)", ofColor(10, 20, 30), {10, 20, 30, 255}},
        {"ofColor(10, 20, 30, 40)", ofColor(10, 20, 30, 40), {10, 20, 30, 40}},
        {"ofColor(10, 20, 30, 0)", ofColor(10, 20, 30, 0), {10, 20, 30, 0}},
        {"ofColor(300, -5, 0.5f)", ofColor(300, -5, 0.5f), {300, -5, 0.5f, 255}},  // stored as given
    };
    for (const Case& c : cases) EXPECT_EQ(components(c.colour), c.expected) << c.form;

    ofColor assigned;
    assigned = 200;  // a number converts as a grey
    EXPECT_EQ(components(assigned), (Components{200, 200, 200, 255}));
}

TEST(Colour, KeepsItsFourFieldsInOrderAfterItsVirtualDestructor) {
    static_assert(std::has_virtual_destructor<ofColor>::value, "ofColor's destructor is virtual");
    static_assert(sizeof(ofColor) == sizeof(void*) + 4 * sizeof(float), "a vtable pointer and four floats");
    const ofColor c;
    const char* red = reinterpret_cast<const char*>(&c.red);
    EXPECT_EQ(reinterpret_cast<const char*>(&c.green) - red, 4);
    EXPECT_EQ(reinterpret_cast<const char*>(&c.blue) - red, 8);
    EXPECT_EQ(reinterpret_cast<const char*>(&c.alpha) - red, 12);
}

// --- HSB ---
TEST(Colour, FromHsbGivesThePrimariesAndSecondariesAndWrapsAndClamps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float h, s, b, a;
        Components expected;
    };
    const Case cases[] = {
        {0, 255, 255, 255, {255, 0, 0, 255}},
        {42.5f, 255, 255, 255, {255, 255, 0, 255}},
        {85, 255, 255, 255, {0, 255, 0, 255}},
        {127.5f, 255, 255, 255, {0, 255, 255, 255}},
        {170, 255, 255, 255, {0, 0, 255, 255}},
        {212.5f, 255, 255, 255, {255, 0, 255, 255}},
        {21.25f, 255, 255, 255, {255, 127.5f, 0, 255}},   // half way from red to yellow
        {85, 255, 100, 255, {0, 100, 0, 255}},            // brightness scales the pure hue
        {0, 127.5f, 255, 255, {255, 127.5f, 127.5f, 255}},  // half saturation: half way to white
        {123, 0, 200, 255, {200, 200, 200, 255}},         // no saturation: grey, whatever the hue
        {60, 255, 0, 255, {0, 0, 0, 255}},                // no brightness: black
        {255, 255, 255, 255, {255, 0, 0, 255}},           // the circle closes: 255 is red again
        {255 + 85, 255, 255, 255, {0, 255, 0, 255}},
        {-85, 255, 255, 255, {0, 0, 255, 255}},           // -85 is 170
        {-1e-6f, 255, 255, 255, {255, 0, 0, 255}},        // just below 0 rounds to the circle's end, red
        {nan, 255, 255, 255, {255, 0, 0, 255}},
        {inf, 255, 255, 255, {255, 0, 0, 255}},
        {0, 300, 400, 255, {255, 0, 0, 255}},             // saturation and brightness held to 255
        {0, -5, -5, 255, {0, 0, 0, 255}},                 // and to 0
        {170, 255, 255, 40, {0, 0, 255, 40}},             // alpha as given
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(near(ofColor::fromHsb(c.h, c.s, c.b, c.a), c.expected, 1e-4f))
            << "fromHsb(" << c.h << ", " << c.s << ", " << c.b << ", " << c.a << ")";
    }
    EXPECT_EQ(components(ofColor::fromHsb(0, 255, 255)), (Components{255, 0, 0, 255})) << "opaque unless told";
}

TEST(Colour, HueSaturationAndBrightnessOfKnownColours) {
    struct Case {
        ofColor colour;
        float h, s, b;
    };
    const Case cases[] = {
        {ofColor(255, 0, 0), 0, 255, 255},
        {ofColor(0, 255, 0), 85, 255, 255},
        {ofColor(0, 0, 255), 170, 255, 255},
        {ofColor(255, 128, 0), 128.0f / 255 * 42.5f, 255, 255},
        {ofColor(255, 0, 128), (6 - 128.0f / 255) * 42.5f, 255, 255},  // red's other side: below 255
        {ofColor(255, 0, 1), (6 - 1.0f / 255) * 42.5f, 255, 255},     // the largest hue, just below 255
        {ofColor(255, 0, 1e-5f), 0, 255, 255},                        // closer to the end than float tells: 0
        {ofColor(100, 50, 50), 0, 127.5f, 100},
        {ofColor(128, 128, 128), 0, 0, 128},                         // grey: no hue, no saturation
        {ofColor(0, 0, 0), 0, 0, 0},                                 // black: no saturation either
        {ofColor(255, 255, 255, 0), 0, 0, 255},                      // alpha plays no part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.colour.red << ", " << c.colour.green << ", " << c.colour.blue << ")");
        EXPECT_NEAR(c.colour.getHue(), c.h, 1e-4f);
        EXPECT_LT(c.colour.getHue(), 255.0f);
        EXPECT_NEAR(c.colour.getSaturation(), c.s, 1e-4f);
        EXPECT_EQ(c.colour.getBrightness(), c.b);
    }
}

// Every colour of whole components on a grid comes back from its HSB, and
// every HSB on a grid comes back from its colour (where the hue is defined).
TEST(Colour, HsbRoundTripsBothWays) {
    const float levels[] = {0, 1, 37, 128, 200, 254, 255};
    for (float r : levels)
        for (float g : levels)
            for (float b : levels) {
                const ofColor c(r, g, b, 77);
                const ofColor back = ofColor::fromHsb(c.getHue(), c.getSaturation(), c.getBrightness(), c.alpha);
                EXPECT_TRUE(near(back, components(c), 2e-3f)) << "(" << r << ", " << g << ", " << b << ")";
            }
    for (float h = 0; h < 255; h += 7.5f)
        for (float s : {1.0f, 64.0f, 255.0f})
            for (float v : {1.0f, 100.0f, 255.0f}) {
                const ofColor c = ofColor::fromHsb(h, s, v);
                SCOPED_TRACE(testing::Message() << "fromHsb(" << h << ", " << s << ", " << v << ")");
                // A hue is well defined when the components are apart by more than their rounding.
                if (s * v > 255) {
                    EXPECT_NEAR(c.getHue(), h, 2e-3f * 255 * 255 / (s * v));
                }
                EXPECT_NEAR(c.getSaturation(), s, 2e-3f);
                EXPECT_NEAR(c.getBrightness(), v, 1e-4f);
            }
}

// --- Blending ---
TEST(Colour, LerpMovesEveryComponentExactlyFromThisColourToTheTarget) {
    const ofColor from(10, 200, 0, 255), to(250, 0, 100, 0);
    struct Case {
        float amount;
        Components expected;
    };
    const Case cases[] = {
        {0, {10, 200, 0, 255}},
        {1, {250, 0, 100, 0}},
        {0.5f, {130, 100, 50, 127.5f}},
        {0.25f, {70, 150, 25, 191.25f}},
        {2, {490, -200, 200, -255}},  // extrapolated, not clamped
        {-1, {-230, 400, -100, 510}},
    };
    for (const Case& c : cases) EXPECT_EQ(components(from.getLerped(to, c.amount)), c.expected) << c.amount;

    ofColor moving = from;
    ofColor& result = moving.lerp(to, 0.5f);
    EXPECT_EQ(&result, &moving) << "lerp returns the colour it changed";
    EXPECT_EQ(components(moving), (Components{130, 100, 50, 127.5f}));
    EXPECT_EQ(components(from), (Components{10, 200, 0, 255})) << "getLerped leaves its colour alone";
}

// --- Named colours ---
TEST(Colour, NamedColoursAreTheirHuesAndGreysAndAllButTransparentAreOpaque) {
    struct Case {
        const char* name;
        const ofColor& colour;
        float hue;         // -1: a grey
        float brightness;
    };
    const Case cases[] = {
        {"White", ofColor::White, -1, 255},     {"Black", ofColor::Black, -1, 0},
        {"Gray", ofColor::Gray, -1, 128},       {"LightGray", ofColor::LightGray, -1, 192},
        {"DarkGray", ofColor::DarkGray, -1, 64}, {"Red", ofColor::Red, 0, 255},
        {"Green", ofColor::Green, 85, 255},     {"Blue", ofColor::Blue, 170, 255},
        {"Yellow", ofColor::Yellow, 42.5f, 255}, {"Cyan", ofColor::Cyan, 127.5f, 255},
        {"Magenta", ofColor::Magenta, 212.5f, 255},
        {"Orange", ofColor::Orange, 165.0f / 255 * 42.5f, 255},  // between red and yellow
        {"Purple", ofColor::Purple, 212.5f, 128},
        {"Pink", ofColor::Pink, (6 - 11.0f / 63) * 42.5f, 255},  // a pale red, toward magenta
        {"Brown", ofColor::Brown, 0, 165},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.colour.alpha, 255);
        EXPECT_EQ(c.colour.getBrightness(), c.brightness);
        if (c.hue < 0) {
            EXPECT_EQ(c.colour.getSaturation(), 0);
        } else {
            EXPECT_GT(c.colour.getSaturation(), 0);
            EXPECT_NEAR(c.colour.getHue(), c.hue, 1e-4f);
        }
    }
    EXPECT_EQ(components(ofColor::Transparent), (Components{0, 0, 0, 0}));
    EXPECT_EQ(components(ofColor::Red), (Components{255, 0, 0, 255})) << "a named colour is a colour";
}

}  // namespace
