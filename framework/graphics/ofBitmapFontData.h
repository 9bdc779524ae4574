/* GLUT's bitmap fonts as the data file of freeglut's Debian source package
 * (src/fg_font_data.c) lays them out. Both builds compile that file as it is,
 * with this header forced in first (cmake/MousesketchFontData.cmake), in
 * place of the two headers it includes: freeglut's own public header and its
 * internal one belong to its X11 and Windows builds and are not needed for
 * the data. ofBitmapFont.h turns its glyphs into pixels.
 *
 * A glyph is Characters[c]: its width in pixels, then Height rows, the
 * bottom row first, each ceil(width / 8) bytes with the leftmost pixel in the
 * top bit. Its origin (xorig, yorig) is the pixel on the baseline where the
 * glyph starts, counted from the glyph's bottom-left corner. */
#ifndef MOUSESKETCH_BITMAP_FONT_DATA_H
#define MOUSESKETCH_BITMAP_FONT_DATA_H

#include <GL/gl.h>
#include <stddef.h> /* NULL, which ends each character map */

#define __FREEGLUT_H__      /* freeglut's public header: GL's types come from GL/gl.h */
#define FREEGLUT_INTERNAL_H /* and its internal one: the font structure is below */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tagSFG_Font {
    char* Name;                  /* the X font it was taken from */
    int Quantity;                /* characters: 256 */
    int Height;                  /* rows of every glyph, pixels */
    const GLubyte** Characters;  /* the glyphs, by character code */
    float xorig, yorig;          /* the origin within a glyph, pixels */
} SFG_Font;

extern SFG_Font fgFontFixed8x13; /* GLUT_BITMAP_8_BY_13 */

#ifdef __cplusplus
}
#endif

#endif
