// The TrueType font module: ofTrueTypeFont's FreeType face, its glyphs
// rasterised into one atlas (white texels whose alpha is the glyph's 8-bit
// coverage) and strings laid out from them, one textured quad a glyph
// through the drawing funnel. Called by application code on the thread that
// owns the GL context.
//
// The page compiles the same FreeType version from its source (the web
// build's Freetype::Freetype) with the TrueType driver, the sfnt loader and
// the grey rasteriser alone: the load flags keep to what both builds have,
// so a string is the same pixels natively and in the browser.
#include "ofTrueTypeFont.h"

#include "ofFileBytes.h"
#include "ofImageCodec.h"  // the image limits
#include "ofRenderer.h"
#include "ofUtils.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H  // TT_INTERPRETER_VERSION_40
#include FT_MODULE_H  // FT_Property_Set

#include <algorithm>  // std::min, std::max
#include <cerrno>
#include <cmath>      // std::sqrt, std::ceil
#include <cstdint>
#include <cstdio>
#include <cstring>    // strerror
#include <string>
#include <utility>
#include <vector>

// --- Constants ---
// The outline hinted by the font's own TrueType instructions, rendered in
// 8-bit grey: never an embedded bitmap, never the auto-hinter (which the
// page's FreeType leaves out; natively FreeType would pick it for a font
// without instructions).
static const FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT;
// The interpreter both builds default to, set so that FREETYPE_PROPERTIES
// in the environment cannot change the native pixels.
static const FT_UInt kInterpreterVersion = TT_INTERPRETER_VERSION_40;

// The largest atlas: the image module's limits (ofImageCodec.h). The
// printable Latin-1 glyphs of DejaVu Sans pass 256 MiB above a size of 871.
static const int64_t kMaxAtlasSide = kMaxImageSide;    // pixels
static const int64_t kMaxAtlasBytes = kMaxImageBytes;  // RGBA bytes
static const int kMaxAtlasMiB = kMaxImageMiB;
static const int kMinAtlasSide = 64;  // pixels; sides are powers of two, so texel edges are exact in s and t
// Transparent texels right of and below every glyph: a scaled or turned
// glyph's edge samples its own texels or these, never a neighbour's.
static const int kGlyphGap = 1;

// Loaded with the font: the printable Latin-1 characters.
static const uint32_t kPreloadRanges[][2] = {{0x20, 0x7E}, {0xA0, 0xFF}};
static const uint32_t kReplacementCharacter = 0xFFFD;  // for bytes that are not UTF-8

// --- Glyphs and their atlas --- (each font holds its own: the module has no state of its own)
struct Glyph {
    int left = 0;        // pixels from the pen right to the bitmap's first column
    int top = 0;         // pixels from the baseline up to the bitmap's first row
    int width = 0;       // bitmap pixels; 0 for a glyph without ink (a space)
    int height = 0;      // bitmap pixels
    int atlasX = 0;      // the bitmap's top-left texel in the atlas
    int atlasY = 0;
    float advance = 0;   // pixels from its pen position to the next one's (whole pixels when hinted)
};

// Shelves of glyphs, left to right, each as tall as its tallest; the last
// shelf is the open one. The atlas is as wide as the face's widest glyph
// can be, so only its height grows, in powers of two, as glyphs come; its
// rows keep their place.
struct Packer {
    int width = kMinAtlasSide;  // atlas pixels, a power of two
    int height = kMinAtlasSide;
    int shelfX = 0;  // the next free column of the open shelf
    int shelfY = 0;  // the open shelf's top row
    int shelfH = 0;  // its height, gap included

    // Room for a w x h bitmap at (x, y), the atlas taller where needed; false
    // (and nothing changed) when that would pass the limits.
    bool place(int w, int h, int& x, int& y) {
        if (w + kGlyphGap > width) return false;
        Packer next = *this;
        if (next.shelfX + w + kGlyphGap > next.width) {
            next.shelfY += next.shelfH;
            next.shelfX = 0;
            next.shelfH = 0;
        }
        while (next.height < next.shelfY + h + kGlyphGap) next.height *= 2;
        if (next.height > kMaxAtlasSide || int64_t(next.width) * next.height * 4 > kMaxAtlasBytes) return false;
        x = next.shelfX;
        y = next.shelfY;
        next.shelfX += w + kGlyphGap;
        next.shelfH = std::max(next.shelfH, h + kGlyphGap);
        *this = next;
        return true;
    }
};

struct ofFontFace {
    ofFontFace() = default;
    ofFontFace(const ofFontFace&) = delete;
    ofFontFace& operator=(const ofFontFace&) = delete;
    ~ofFontFace() {
        if (texture) rendererDeleteTexture(texture);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    std::string fileName;
    int size = 0;                          // pixels to the em
    std::vector<unsigned char> fileBytes;  // the face reads from these for its whole life
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float lineHeight = 0;                  // pixels, baseline to baseline

    std::vector<Glyph> glyphs;             // every glyph rasterised so far
    std::vector<int> glyphOf;              // per glyph index of the face: its entry in glyphs; -1 not yet
    std::vector<unsigned char> atlas;      // RGBA rows top-down, packer.width x packer.height
    Packer packer;

    unsigned texture = 0;                  // GL texture name; 0 until the first draw
    bool bTextureStale = false;            // the texture holds fewer glyphs than the atlas
    bool bOverTextureLimit = false;        // the atlas passes GL_MAX_TEXTURE_SIZE: said once, never drawn
};

// --- Helpers ---
// The code point at text[i], moving i past it. A byte that does not start a
// well-formed sequence (a stray continuation byte, an overlong form, a
// surrogate, a value past U+10FFFF, a sequence cut short) is U+FFFD alone.
static uint32_t nextCodePoint(const std::string& text, size_t& i) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    uint32_t c = 0, least = 0;
    if (lead < 0x80) {
        i++;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        i++;
        return kReplacementCharacter;
    }
    // A sequence cut short by the end meets text[text.size()], '\0', as any
    // other byte that does not continue it.
    for (int k = 1; k < length; k++) {
        const unsigned char b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            i++;
            return kReplacementCharacter;
        }
        c = c << 6 | (b & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        i++;
        return kReplacementCharacter;
    }
    i += length;
    return c;
}

// C0 and C1 controls; '\n' is taken before.
static bool isControl(uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Why the first bytes are not a font both builds read (an sfnt with
// TrueType outlines, or a collection of them); null when they are.
static const char* signatureProblem(const std::vector<unsigned char>& b) {
    if (b.size() < 4) return "not a TrueType font";
    const uint32_t tag = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    switch (tag) {
    case 0x00010000:  // TrueType outlines
    case 0x74727565:  // "true": the same, from older Apple fonts
    case 0x74746366:  // "ttcf": a collection; its first font is read
        return nullptr;
    case 0x4F54544F:  // "OTTO"
        return "OpenType with PostScript (CFF) outlines, which are not read: only TrueType outlines are";
    case 0x774F4646:  // "wOFF"
    case 0x774F4632:  // "wOF2"
        return "a compressed web font (WOFF), which is not read: use its .ttf";
    default:
        return "not a TrueType font";
    }
}

// Loads glyph `index` at the face's size: its metrics and, with bRender, its
// bitmap in the face's slot. FreeType's error, 0 on success.
static FT_Error loadGlyph(FT_Face face, FT_UInt index, bool bRender, Glyph& g) {
    FT_Error error = FT_Load_Glyph(face, index, kLoadFlags);
    if (!error && bRender) error = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
    if (error) return error;
    const FT_GlyphSlot slot = face->glyph;
    // Loading alone presets the bitmap's size and place, as rendering makes it.
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(slot->bitmap.width);
    g.height = static_cast<int>(slot->bitmap.rows);
    if (g.width == 0 || g.height == 0) g.width = g.height = 0;
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;  // 26.6 fixed point
    return 0;
}

// The atlas buffer as tall as the packer's: the rows it had kept, the new
// texels white and transparent.
static void growAtlas(ofFontFace& f) {
    const size_t had = f.atlas.size();
    f.atlas.resize(static_cast<size_t>(f.packer.width) * f.packer.height * 4, 255);
    for (size_t i = had + 3; i < f.atlas.size(); i += 4) f.atlas[i] = 0;
}

// The slot's rendered bitmap into the atlas at g's place: coverage as alpha.
static void copyBitmap(ofFontFace& f, const Glyph& g) {
    const FT_Bitmap& bitmap = f.face->glyph->bitmap;
    for (int row = 0; row < g.height; row++) {
        const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        unsigned char* dst = &f.atlas[(static_cast<size_t>(g.atlasY + row) * f.packer.width + g.atlasX) * 4];
        for (int col = 0; col < g.width; col++) dst[col * 4 + 3] = src[col];
    }
}

// Rasterises glyph `index` into the atlas and records it; its entry in
// f.glyphs. A glyph that cannot be rasterised or has no room left is kept
// without ink (its advance still counts), with one OF_ERROR line.
static int addGlyph(ofFontFace& f, FT_UInt index, uint32_t character) {
    Glyph g;
    if (const FT_Error error = loadGlyph(f.face, index, true, g)) {
        ofLog(OF_ERROR, "ofTrueTypeFont: glyph %u (U+%04X) of \"%s\" cannot be rasterised (FreeType error %d): "
              "drawn as nothing", index, character, f.fileName.c_str(), error);
        g = Glyph();
    } else if (g.width > 0) {
        if (f.packer.place(g.width, g.height, g.atlasX, g.atlasY)) {
            growAtlas(f);
            copyBitmap(f, g);
            f.bTextureStale = true;
        } else {
            ofLog(OF_ERROR, "ofTrueTypeFont: no room for U+%04X of \"%s\" at size %d: the atlas may not pass %lld "
                  "pixels a side or %d MiB of RGBA pixels; drawn as nothing", character, f.fileName.c_str(), f.size,
                  static_cast<long long>(kMaxAtlasSide), kMaxAtlasMiB);
            g.width = g.height = 0;
        }
    }
    f.glyphs.push_back(g);
    f.glyphOf[index] = static_cast<int>(f.glyphs.size()) - 1;
    return f.glyphOf[index];
}

// The entry in f.glyphs of the glyph for `character`, rasterised on its first use.
static int glyphFor(ofFontFace& f, uint32_t character) {
    const FT_UInt index = FT_Get_Char_Index(f.face, character);  // 0, the missing glyph, when the font lacks it
    const int entry = f.glyphOf[index];
    return entry >= 0 ? entry : addGlyph(f, index, character);
}

// Calls visit(glyph, penX, penY) for each glyph of `text` laid out from the
// baseline's left end (x, y); '\n' starts the next line.
template <class Visit>
static void layOut(ofFontFace& f, const std::string& text, float x, float y, Visit visit) {
    float penX = x, penY = y;
    for (size_t i = 0; i < text.size();) {
        const uint32_t c = nextCodePoint(text, i);
        if (c == '\n') {
            penX = x;
            penY += f.lineHeight;
            continue;
        }
        if (isControl(c)) continue;
        const Glyph& g = f.glyphs[glyphFor(f, c)];
        visit(g, penX, penY);
        penX += g.advance;
    }
}

// The atlas into its texture, made at the first draw; false (said once) when
// it passes GL's texture limit. Needs the GL context.
static bool uploadAtlas(ofFontFace& f) {
    const int maxSide = rendererMaxTextureSize();
    if (f.packer.width > maxSide || f.packer.height > maxSide) {
        ofLog(OF_ERROR, "ofTrueTypeFont::drawString: cannot draw \"%s\" at size %d: its %d x %d glyph atlas passes "
              "GL's texture limit of %d pixels a side", f.fileName.c_str(), f.size, f.packer.width, f.packer.height,
              maxSide);
        f.bOverTextureLimit = true;
        return false;
    }
    if (f.texture == 0) f.texture = rendererNewTexture();
    rendererTextureImage(f.texture, f.packer.width, f.packer.height, f.atlas.data());
    f.bTextureStale = false;
    return true;
}

// --- ofTrueTypeFont ---
ofTrueTypeFont::ofTrueTypeFont() = default;
ofTrueTypeFont::ofTrueTypeFont(ofTrueTypeFont&& other) noexcept = default;
ofTrueTypeFont& ofTrueTypeFont::operator=(ofTrueTypeFont&& other) noexcept = default;
ofTrueTypeFont::~ofTrueTypeFont() = default;

bool ofTrueTypeFont::load(const std::string& givenName, int size) {
    font.reset();  // a failed load leaves the font unloaded
    bToldNotLoaded = false;
    const std::string fileName = ofToDataPath(givenName);  // what the lines below name
    const char* name = fileName.c_str();
    if (size < 1) {
        ofLog(OF_ERROR, "ofTrueTypeFont::load: cannot load \"%s\" at size %d: the size must be at least 1 pixel",
              name, size);
        return false;
    }
    std::unique_ptr<ofFontFace> f(new ofFontFace());
    f->fileName = fileName;
    f->size = size;
    std::string why;
    if (!readFileBytes(fileName, f->fileBytes, why)) {
        ofLog(OF_ERROR, "ofTrueTypeFont::load: cannot read \"%s\": %s", name, why.c_str());
        return false;
    }
    if (const char* problem = f->fileBytes.empty() ? "the file is empty" : signatureProblem(f->fileBytes)) {
        ofLog(OF_ERROR, "ofTrueTypeFont::load: cannot load \"%s\": %s", name, problem);
        return false;
    }
    FT_Error error = FT_Init_FreeType(&f->library);
    if (error) {
        ofLog(OF_ERROR, "ofTrueTypeFont::load: cannot load \"%s\": FreeType does not start (error %d)", name, error);
        return false;
    }
    FT_UInt version = kInterpreterVersion;
    FT_Property_Set(f->library, "truetype", "interpreter-version", &version);
    error = FT_New_Memory_Face(f->library, f->fileBytes.data(), static_cast<FT_Long>(f->fileBytes.size()), 0, &f->face);
    if (error) {
        f->face = nullptr;
        ofLog(OF_ERROR, "ofTrueTypeFont::load: cannot load \"%s\": damaged font file (FreeType error %d)", name, error);
        return false;
    }
    const char* lack = !FT_IS_SCALABLE(f->face) || f->face->num_glyphs < 1 ? "it has no outlines"
                       : !f->face->charmap || f->face->charmap->encoding != FT_ENCODING_UNICODE
                           ? "it has no Unicode character map"
                           : nullptr;
    if (lack) {
        ofLog(OF_ERROR, "ofTrueTypeFont::load: cannot load \"%s\": %s", name, lack);
        return false;
    }
    // A size over the atlas's side is refused before FreeType clamps it (at 65535).
    error = size > kMaxAtlasSide ? 0 : FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(size));
    if (error) {
        ofLog(OF_ERROR, "ofTrueTypeFont::load: cannot load \"%s\" at size %d: FreeType error %d", name, size, error);
        return false;
    }
    f->lineHeight = static_cast<float>(f->face->size->metrics.height) / 64.0f;
    f->glyphOf.assign(static_cast<size_t>(f->face->num_glyphs), -1);

    // The preloaded glyphs, each once (characters may share one), their
    // bitmaps' sizes as loading presets them; the atlas they need is
    // checked against the limits before any is rasterised.
    std::vector<FT_UInt> indices;
    std::vector<uint32_t> characters;
    std::vector<bool> bListed(f->glyphOf.size(), false);
    for (const auto& range : kPreloadRanges) {
        for (uint32_t c = range[0]; c <= range[1]; c++) {
            const FT_UInt index = FT_Get_Char_Index(f->face, c);
            if (bListed[index]) continue;
            bListed[index] = true;
            indices.push_back(index);
            characters.push_back(c);
        }
    }
    std::vector<Glyph> sized(indices.size());
    int64_t area = 0;
    int64_t widest = 0;  // pixels
    bool bFits = size <= kMaxAtlasSide;
    for (size_t k = 0; bFits && k < indices.size(); k++) {
        if ((error = loadGlyph(f->face, indices[k], false, sized[k]))) {
            ofLog(OF_ERROR, "ofTrueTypeFont::load: cannot load \"%s\": damaged glyph %u (U+%04X) (FreeType error %d)",
                  name, indices[k], characters[k], error);
            return false;
        }
        area += int64_t(sized[k].width + kGlyphGap) * (sized[k].height + kGlyphGap);
        widest = std::max<int64_t>(widest, sized[k].width);
        bFits = area * 4 <= kMaxAtlasBytes;
    }
    // As wide as the square of that area and as the widest glyph the face's
    // bounding box allows (a pixel more each side for the bitmap's rounding),
    // then as tall as the shelves need.
    const FT_Pos boxWidth = FT_MulFix(f->face->bbox.xMax - f->face->bbox.xMin, f->face->size->metrics.x_scale);  // 26.6
    widest = std::max<int64_t>(widest, (boxWidth + 63) / 64 + 2);
    Packer packer;
    const double side = std::ceil(std::sqrt(static_cast<double>(area)));
    while (bFits && (packer.width < side || packer.width < widest + kGlyphGap) && packer.width <= kMaxAtlasSide)
        packer.width *= 2;
    bFits = bFits && packer.width <= kMaxAtlasSide;
    for (size_t k = 0; bFits && k < sized.size(); k++) {
        int x, y;
        if (sized[k].width > 0) bFits = packer.place(sized[k].width, sized[k].height, x, y);
    }
    if (!bFits) {
        ofLog(OF_ERROR, "ofTrueTypeFont::load: cannot load \"%s\" at size %d: its glyphs need an atlas over the limit "
              "of %lld pixels a side and %d MiB of RGBA pixels", name, size, static_cast<long long>(kMaxAtlasSide),
              kMaxAtlasMiB);
        return false;
    }
    f->packer.width = packer.width;
    f->packer.height = packer.height;
    growAtlas(*f);
    for (size_t k = 0; k < indices.size(); k++) addGlyph(*f, indices[k], characters[k]);
    font = std::move(f);
    return true;
}

bool ofTrueTypeFont::isLoaded() const {
    return font != nullptr;
}

int ofTrueTypeFont::getSize() const {
    return font ? font->size : 0;
}

void ofTrueTypeFont::drawString(const std::string& text, float x, float y) {
    if (!font) {
        if (!bToldNotLoaded) ofLog(OF_ERROR, "ofTrueTypeFont::drawString: no font is loaded: nothing drawn");
        bToldNotLoaded = true;
        return;
    }
    ofFontFace& f = *font;
    layOut(f, text, x, y, [&](const Glyph& g, float penX, float penY) {
        if (g.width == 0 || f.bOverTextureLimit) return;
        // A glyph first used in this string joins the texture before it is drawn.
        if ((f.texture == 0 || f.bTextureStale) && !uploadAtlas(f)) return;
        const float x0 = penX + g.left, y0 = penY - g.top, x1 = x0 + g.width, y1 = y0 + g.height;
        const float s0 = static_cast<float>(g.atlasX) / f.packer.width;
        const float t0 = static_cast<float>(g.atlasY) / f.packer.height;
        const float s1 = static_cast<float>(g.atlasX + g.width) / f.packer.width;
        const float t1 = static_cast<float>(g.atlasY + g.height) / f.packer.height;
        const float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};  // clockwise from the top-left
        const float texCoords[8] = {s0, t0, s1, t0, s1, t1, s0, t1};
        // Source-alpha blending, as images with transparent pixels are drawn.
        rendererDrawTexture(f.texture, corners, texCoords, true);
    });
}

float ofTrueTypeFont::getLineHeight() const {
    return font ? font->lineHeight : 0;
}

ofRectangle ofTrueTypeFont::getStringBoundingBox(const std::string& text, float x, float y) {
    if (!font) return ofRectangle(x, y, 0, 0);
    bool bInk = false;
    float left = 0, top = 0, right = 0, bottom = 0;
    layOut(*font, text, x, y, [&](const Glyph& g, float penX, float penY) {
        if (g.width == 0) return;
        const float x0 = penX + g.left, y0 = penY - g.top;
        left = bInk ? std::min(left, x0) : x0;
        top = bInk ? std::min(top, y0) : y0;
        right = bInk ? std::max(right, x0 + g.width) : x0 + g.width;
        bottom = bInk ? std::max(bottom, y0 + g.height) : y0 + g.height;
        bInk = true;
    });
    return bInk ? ofRectangle(left, top, right - left, bottom - top) : ofRectangle(x, y, 0, 0);
}

float ofTrueTypeFont::stringWidth(const std::string& text) {
    return getStringBoundingBox(text, 0, 0).width;
}

float ofTrueTypeFont::stringHeight(const std::string& text) {
    return getStringBoundingBox(text, 0, 0).height;
}
