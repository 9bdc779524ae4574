// Colours: four float components on the 0..255 scale, read and made as hue,
// saturation and brightness, blended, and a set of named colours.
//
// HSB uses the same 0..255 scale for all three, as 8-bit colour does: hue
// runs round the colour circle from red (0) through yellow (42.5), green
// (85), cyan (127.5), blue (170) and magenta (212.5), and 255 is red again
// (a hue of d degrees is d * 255 / 360); saturation 0 is grey and 255 the
// pure hue; brightness is the largest of red, green and blue.
#pragma once

class ofColor {
public:
    // --- Making one --- (components 0..255, stored as given: drawing clamps them)
    // Transparent black (0, 0, 0, 0).
    constexpr ofColor() : red(0), green(0), blue(0), alpha(0) {}
    // A grey: (gray, gray, gray), opaque unless alpha says otherwise.
    constexpr ofColor(float gray, float a = 255) : red(gray), green(gray), blue(gray), alpha(a) {}
    // (r, g, b), opaque unless alpha says otherwise.
    constexpr ofColor(float r, float g, float b, float a = 255) : red(r), green(g), blue(b), alpha(a) {}
    virtual ~ofColor() {}

    // The colour of `hue`, `saturation` and `brightness` (0..255, above) with
    // `alpha`. The hue wraps round the circle (255 is 0, -1 is 254; not
    // finite: 0); saturation and brightness are held to 0..255.
    static ofColor fromHsb(float hue, float saturation, float brightness, float alpha = 255);

    // --- Reading HSB --- (of components in 0..255)
    float getHue() const;         // 0 <= hue < 255; 0 for a grey
    float getSaturation() const;  // (largest - smallest) / largest * 255; 0 for a grey and for black
    float getBrightness() const;  // the largest of red, green and blue

    // --- Blending ---
    // Every component, alpha too, moved `amount` of the way to `target`:
    // c + (target - c) * amount, so 0 gives this colour, 1 the target (exactly
    // for whole-number components), and amounts outside 0..1 extrapolate.
    ofColor getLerped(const ofColor& target, float amount) const;
    // The same in place; returns this colour.
    ofColor& lerp(const ofColor& target, float amount);

    // --- Named colours --- Capitalised, so that Red, Green and Blue do not
    // collide with the fields red, green and blue; all opaque but Transparent.
    static const ofColor White;        // 255, 255, 255
    static const ofColor Black;        // 0, 0, 0
    static const ofColor Gray;         // 128, 128, 128
    static const ofColor LightGray;    // 192, 192, 192
    static const ofColor DarkGray;     // 64, 64, 64
    static const ofColor Red;          // 255, 0, 0
    static const ofColor Green;        // 0, 255, 0
    static const ofColor Blue;         // 0, 0, 255
    static const ofColor Yellow;       // 255, 255, 0
    static const ofColor Cyan;         // 0, 255, 255
    static const ofColor Magenta;      // 255, 0, 255
    static const ofColor Orange;       // 255, 165, 0
    static const ofColor Purple;       // 128, 0, 128
    static const ofColor Pink;         // 255, 192, 203
    static const ofColor Brown;        // 165, 42, 42
    static const ofColor Transparent;  // 0, 0, 0, alpha 0

    // In this order: red, green, blue, alpha.
    float red;    // 0..255
    float green;  // 0..255
    float blue;   // 0..255
    float alpha;  // 0..255, 255 opaque
};
