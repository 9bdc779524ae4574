// GLUT's 8 x 13 bitmap font as whole pixels, for the renderers that draw its
// glyphs themselves (the page's, and the recorder's off-screen backend): the
// glyphs' set pixels as runs along their rows, on the very pixels that
// glutBitmapCharacter's glBitmap lights from the same raster position. The
// glyphs are freeglut's own data, compiled from its Debian source package
// (ofBitmapFontData.h). Internal to the framework: not installed.
#pragma once

// --- Constants ---
const int ofBitmapFontLineHeight = 14;  // pixels from one baseline to the next: 13-pixel cells, one between

// --- Runs ---
// Calls run(x0, y, x1) for every horizontal run of set pixels of `text` drawn
// from window pixel (left, baseline), rows counted up from the bottom: pixels
// x0 .. x1 - 1 of row y. Each glyph starts where the previous one ended; '\n'
// starts again at `left`, ofBitmapFontLineHeight rows lower. Runs are made
// whatever the window's size: clipping is the caller's.
template <typename Run>
void ofBitmapStringRuns(const char* text, int left, int baseline, Run run);

// --- Glyphs --- (for the template above)
// Glyph `code`'s width in pixels and rows, the bottom row first, each
// ceil(width / 8) bytes with the leftmost pixel in the top bit.
struct ofBitmapGlyph {
    int width;
    const unsigned char* rows;
};
ofBitmapGlyph ofBitmapFontGlyph(unsigned char code);
// The font's height in rows, and the offset from a glyph's bottom-left pixel
// to its origin on the baseline (whole pixels in this font).
int ofBitmapFontHeight();
int ofBitmapFontOriginX();
int ofBitmapFontOriginY();

template <typename Run>
void ofBitmapStringRuns(const char* text, int left, int baseline, Run run) {
    const int height = ofBitmapFontHeight();
    const int originX = ofBitmapFontOriginX(), originY = ofBitmapFontOriginY();
    int penX = left;
    for (const char* c = text; *c; c++) {
        const unsigned char code = static_cast<unsigned char>(*c);
        if (code == '\n') {
            baseline -= ofBitmapFontLineHeight;
            penX = left;
            continue;
        }
        const ofBitmapGlyph glyph = ofBitmapFontGlyph(code);
        const int rowBytes = (glyph.width + 7) / 8;
        const int glyphLeft = penX - originX, glyphBottom = baseline - originY;
        for (int row = 0; row < height; row++) {
            const unsigned char* bits = glyph.rows + row * rowBytes;
            for (int col = 0; col < glyph.width;) {
                if (!(bits[col >> 3] & (0x80 >> (col & 7)))) {
                    col++;
                    continue;
                }
                const int start = col;
                while (col < glyph.width && (bits[col >> 3] & (0x80 >> (col & 7)))) col++;
                run(glyphLeft + start, glyphBottom + row, glyphLeft + col);
            }
        }
        penX += glyph.width;
    }
}
