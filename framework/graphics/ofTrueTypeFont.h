// TrueType text: a font file rasterised by FreeType into a glyph atlas, and
// strings of UTF-8 text drawn from it and measured.
//
// Positions and sizes are drawing units (window pixels after ofSetupScreen,
// origin top-left, y down); the current transforms apply, so text scales and
// turns with them. Loading needs no GL context: the atlas goes to GL at the
// first draw; drawing needs the window's.
#pragma once

#include "ofTypes.h"  // ofRectangle

#include <memory>
#include <string>

struct ofFontFace;  // internal: FreeType's face, the glyphs and their atlas (ofTrueTypeFont.cpp)

// A font at one size. Glyphs are FreeType's: 8-bit grey coverage
// (antialiased), hinted by the font's own TrueType instructions, the same
// pixels on every machine and in the browser. The printable Latin-1
// characters (U+0020..U+007E, U+00A0..U+00FF) are rasterised at load time;
// any other character on its first use in a string. A character the font
// lacks is its missing-glyph box; bytes that are not UTF-8 count as U+FFFD;
// control characters but '\n' are skipped. A move takes the font and leaves
// the source unloaded; fonts are not copied.
class ofTrueTypeFont {
public:
    ofTrueTypeFont();
    ofTrueTypeFont(ofTrueTypeFont&& other) noexcept;
    ofTrueTypeFont& operator=(ofTrueTypeFont&& other) noexcept;
    ofTrueTypeFont(const ofTrueTypeFont&) = delete;
    ofTrueTypeFont& operator=(const ofTrueTypeFont&) = delete;
    ~ofTrueTypeFont();

    // --- Loading --- (on failure: false, one OF_ERROR line naming the file, and the font unloaded)
    // NOTE: TrueType outlines only (.ttf, .ttc's first font, OpenType with
    // TrueType outlines). Refused as images are: a Latin-1 atlas over 32768
    // pixels a side or 256 MiB of RGBA pixels (DejaVu Sans passes it above a
    // size of 871). The file is found through ofToDataPath, as images are.

    // Load the font file `fileName` at `size` pixels to the em (points at 72 dpi), size >= 1.
    bool load(const std::string& fileName, int size);
    bool isLoaded() const;  // True after a successful load.
    int getSize() const;    // Pixels to the em; 0 when not loaded.

    // --- Drawing ---
    // NOTE: nearest-texel sampling, so at natural size at whole-number
    // positions each glyph pixel is one window pixel. In the current colour,
    // its alpha times the glyphs' coverage, blended over what is below
    // (source alpha, one minus source alpha). A font not loaded draws
    // nothing, with one OF_ERROR line at its first draw; so does a font whose
    // atlas passes GL's texture limit (GL_MAX_TEXTURE_SIZE).

    // Draw `text` with the left end of its first baseline at (x, y); '\n' starts a line getLineHeight() lower.
    void drawString(const std::string& text, float x, float y);

    // --- Metrics --- (drawing units; 0 when not loaded)
    // The distance from one baseline to the next.
    float getLineHeight() const;
    // The ink of `text` drawn at (x, y): the smallest rectangle holding every
    // pixel of its glyphs, by its top-left corner; (x, y, 0, 0) when no glyph has ink.
    ofRectangle getStringBoundingBox(const std::string& text, float x, float y);
    float stringWidth(const std::string& text);   // getStringBoundingBox(text, 0, 0).width
    float stringHeight(const std::string& text);  // getStringBoundingBox(text, 0, 0).height

private:
    std::unique_ptr<ofFontFace> font;  // null when not loaded
    bool bToldNotLoaded = false;       // drawString's line on a font not loaded is said once
};
