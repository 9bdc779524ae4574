// GLUT's 8 x 13 font from freeglut's own data (ofBitmapFont.h): the glyphs of
// fgFontFixed8x13, which freeglut's glutBitmapCharacter draws from too.
#include "ofBitmapFont.h"

#include "ofBitmapFontData.h"

#include <cmath>

// --- Glyphs ---
ofBitmapGlyph ofBitmapFontGlyph(unsigned char code) {
    const GLubyte* face = fgFontFixed8x13.Characters[code];
    return {face[0], face + 1};
}

int ofBitmapFontHeight() {
    return fgFontFixed8x13.Height;
}

// glBitmap places a glyph's bottom-left pixel at floor(raster - origin): from
// a whole raster position that is the position less the origin, rounded down.
int ofBitmapFontOriginX() {
    return -static_cast<int>(std::floor(-fgFontFixed8x13.xorig));
}

int ofBitmapFontOriginY() {
    return -static_cast<int>(std::floor(-fgFontFixed8x13.yorig));
}
