// Colours: HSB in and out on the 0..255 scale, blending, and the named
// colours. Pure arithmetic in single precision, no GL; called by application
// code and by whatever takes an ofColor.
#include "ofColor.h"

#include <cmath>  // fmod, isfinite

// --- Constants ---
static const float kScale = 255.0f;     // top of every component's scale, and the hue that is red again
static const float kHueSector = 42.5f;  // 255 / 6: hue from one primary or secondary colour to the next

// Constant-initialised (constexpr constructors), so usable from any other
// object's static initialisation.
const ofColor ofColor::White(255, 255, 255);
const ofColor ofColor::Black(0, 0, 0);
const ofColor ofColor::Gray(128, 128, 128);
const ofColor ofColor::LightGray(192, 192, 192);
const ofColor ofColor::DarkGray(64, 64, 64);
const ofColor ofColor::Red(255, 0, 0);
const ofColor ofColor::Green(0, 255, 0);
const ofColor ofColor::Blue(0, 0, 255);
const ofColor ofColor::Yellow(255, 255, 0);
const ofColor ofColor::Cyan(0, 255, 255);
const ofColor ofColor::Magenta(255, 0, 255);
const ofColor ofColor::Orange(255, 165, 0);
const ofColor ofColor::Purple(128, 0, 128);
const ofColor ofColor::Pink(255, 192, 203);
const ofColor ofColor::Brown(165, 42, 42);
const ofColor ofColor::Transparent(0, 0, 0, 0);

// --- Helpers ---
static float clampScale(float v) {
    return v < kScale ? (v > 0 ? v : 0) : kScale;
}

static float largest(float a, float b, float c) {
    const float ab = a > b ? a : b;
    return ab > c ? ab : c;
}

static float smallest(float a, float b, float c) {
    const float ab = a < b ? a : b;
    return ab < c ? ab : c;
}

// --- Making one ---
ofColor ofColor::fromHsb(float hue, float saturation, float brightness, float alpha) {
    float h = std::isfinite(hue) ? std::fmod(hue, kScale) : 0;  // fmod is exact: (-255, 255)
    if (h < 0) h += kScale;  // 0 <= h <= 255: a tiny negative hue plus 255 rounds to 255
    const float s = clampScale(saturation) / kScale;
    const float v = clampScale(brightness);

    // Six sectors between the primaries and secondaries; f is the way through one.
    const float sectors = h / kHueSector;  // 0 <= sectors <= 6
    int sector = static_cast<int>(sectors);
    if (sector > 5) sector = 5;  // 6 is the last sector's end: red, as 0 is
    const float f = sectors - static_cast<float>(sector);
    const float p = v * (1 - s);            // the component that is off in this sector
    const float q = v * (1 - s * f);        // falling through the sector
    const float t = v * (1 - s * (1 - f));  // rising through the sector
    switch (sector) {
    case 0: return ofColor(v, t, p, alpha);
    case 1: return ofColor(q, v, p, alpha);
    case 2: return ofColor(p, v, t, alpha);
    case 3: return ofColor(p, q, v, alpha);
    case 4: return ofColor(t, p, v, alpha);
    default: return ofColor(v, p, q, alpha);
    }
}

// --- Reading HSB ---
float ofColor::getHue() const {
    const float top = largest(red, green, blue);
    const float span = top - smallest(red, green, blue);
    if (!(span > 0)) return 0;
    float sectors;  // -1 .. 6, as fromHsb counts them
    if (red == top) {
        sectors = (green - blue) / span;
    } else if (green == top) {
        sectors = 2 + (blue - red) / span;
    } else {
        sectors = 4 + (red - green) / span;
    }
    if (sectors < 0) sectors += 6;
    const float h = sectors * kHueSector;
    return h < kScale ? h : 0;
}

float ofColor::getSaturation() const {
    const float top = largest(red, green, blue);
    if (!(top > 0)) return 0;
    return (top - smallest(red, green, blue)) / top * kScale;
}

float ofColor::getBrightness() const {
    return largest(red, green, blue);
}

// --- Blending ---
ofColor ofColor::getLerped(const ofColor& target, float amount) const {
    return ofColor(red + (target.red - red) * amount, green + (target.green - green) * amount,
                   blue + (target.blue - blue) * amount, alpha + (target.alpha - alpha) * amount);
}

ofColor& ofColor::lerp(const ofColor& target, float amount) {
    *this = getLerped(target, amount);
    return *this;
}
