// The GIF frames and file of Gif.h.
#include "Gif.h"

#include "Pixels.h"  // a frame's channels

#include <algorithm>
#include <utility>
#include <cstdint>
#include <cstring>

namespace recorder {

// --- Constants ---
static const int kGifDisposalLeave = 1;  // the next frame draws over this one
static const int kMaxExactColours = 256;

// --- Helpers ---
// A pixel as 0xRRGGBB; `bytes` 3 or 4 a pixel, in a frame's order (Pixels.h).
static uint32_t pixelAt(const BYTE* row, int x, int bytes) {
    const BYTE* p = row + bytes * x;
    return static_cast<uint32_t>(p[kRed]) << 16 | static_cast<uint32_t>(p[kGreen]) << 8 | p[kBlue];
}

// A 24-bit copy of a frame's pixels in FreeImage's own order (BGR), in place.
static void toFreeImageOrder(FIBITMAP* rgb) {
    const unsigned w = FreeImage_GetWidth(rgb), h = FreeImage_GetHeight(rgb);
    for (unsigned y = 0; y < h; y++) {
        BYTE* p = FreeImage_GetScanLine(rgb, static_cast<int>(y));
        for (unsigned x = 0; x < w; x++, p += 3) std::swap(p[kRed], p[FI_RGBA_RED]);
    }
}

// Up to 257 colours and their palette indices: open addressing in a table
// four times that size, so a probe rarely goes past its first slot.
class ColourIndex {
public:
    ColourIndex() { std::fill(keys, keys + kSize, kEmpty); }
    // The index of c, or -1.
    int find(uint32_t c) const {
        for (uint32_t i = slotOf(c);; i = (i + 1) & kMask) {
            if (keys[i] == kEmpty) return -1;
            if (keys[i] == c) return values[i];
        }
    }
    void insert(uint32_t c, int value) {
        uint32_t i = slotOf(c);
        while (keys[i] != kEmpty) i = (i + 1) & kMask;
        keys[i] = c;
        values[i] = static_cast<int16_t>(value);
    }

private:
    static constexpr uint32_t kSize = 1024;          // a power of two, at least 4 x 257
    static constexpr uint32_t kMask = kSize - 1;
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // no colour of 24 bits
    static uint32_t slotOf(uint32_t c) { return (c * 2654435761u) >> 22; }  // Fibonacci hashing to 10 bits
    uint32_t keys[kSize];
    int16_t values[kSize];
};

// The rectangle (left, top, right, bottom in window pixels, y down, right and
// bottom exclusive) of `frame` as an 8-bit image: exactly, with the palette
// in order of first appearance (scanlines bottom-up, as FreeImage holds
// them), when it has 256 or fewer colours; else Wu's quantiser.
static FIBITMAP* toPalette(FIBITMAP* frame, int left, int top, int right, int bottom) {
    const int bytes = static_cast<int>(FreeImage_GetBPP(frame)) / 8;
    const int height = static_cast<int>(FreeImage_GetHeight(frame));
    const int w = right - left, h = bottom - top;
    const int firstScanline = height - bottom;  // the rectangle's bottom row

    FIBITMAP* out = FreeImage_Allocate(w, h, 8);
    if (!out) return nullptr;
    ColourIndex index;
    uint32_t colours[kMaxExactColours];
    int count = 0;
    uint32_t lastColour = 0;
    int lastIndex = -1;  // the index of lastColour; -1 before the first pixel
    for (int y = 0; y < h; y++) {
        const BYTE* row = FreeImage_GetScanLine(frame, firstScanline + y) + bytes * left;
        BYTE* dst = FreeImage_GetScanLine(out, y);
        for (int x = 0; x < w; x++) {
            const uint32_t c = pixelAt(row, x, bytes);
            if (lastIndex < 0 || c != lastColour) {
                lastColour = c;
                lastIndex = index.find(c);
                if (lastIndex < 0) {
                    if (count == kMaxExactColours) {
                        FreeImage_Unload(out);
                        FIBITMAP* part = FreeImage_Copy(frame, left, top, right, bottom);
                        FIBITMAP* part24 = part && bytes == 4 ? FreeImage_ConvertTo24Bits(part) : part;
                        if (part24) toFreeImageOrder(part24);  // a copy of the frame's own
                        FIBITMAP* quantised = part24 ? FreeImage_ColorQuantizeEx(part24, FIQ_WUQUANT, 256) : nullptr;
                        if (part24 && part24 != part) FreeImage_Unload(part24);
                        if (part) FreeImage_Unload(part);
                        return quantised;
                    }
                    lastIndex = count;
                    index.insert(c, count);
                    colours[count++] = c;
                }
            }
            dst[x] = static_cast<BYTE>(lastIndex);
        }
    }
    RGBQUAD* palette = FreeImage_GetPalette(out);
    for (int i = 0; i < count; i++) {
        palette[i].rgbRed = static_cast<BYTE>(colours[i] >> 16);
        palette[i].rgbGreen = static_cast<BYTE>(colours[i] >> 8);
        palette[i].rgbBlue = static_cast<BYTE>(colours[i]);
        palette[i].rgbReserved = 0;
    }
    return out;
}

// The rectangle (as toPalette's) in which a and b differ in colour; false
// when they are the same.
static bool changedRect(FIBITMAP* a, FIBITMAP* b, int& left, int& top, int& right, int& bottom) {
    const int bytes = static_cast<int>(FreeImage_GetBPP(a)) / 8;
    const int w = static_cast<int>(FreeImage_GetWidth(a));
    const int h = static_cast<int>(FreeImage_GetHeight(a));
    left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; y++) {
        const BYTE* ra = FreeImage_GetScanLine(a, y);  // bottom-up: row y is h - 1 - y from the top
        const BYTE* rb = FreeImage_GetScanLine(b, y);
        if (memcmp(ra, rb, static_cast<size_t>(w) * bytes) == 0) continue;
        int x0 = 0, x1 = w - 1;
        while (x0 < w && pixelAt(ra, x0, bytes) == pixelAt(rb, x0, bytes)) x0++;
        if (x0 == w) continue;  // only the alpha bytes differ
        while (pixelAt(ra, x1, bytes) == pixelAt(rb, x1, bytes)) x1--;
        left = std::min(left, x0);
        right = std::max(right, x1 + 1);
        top = std::min(top, h - 1 - y);
        bottom = std::max(bottom, h - y);
    }
    return right > left;
}

static void setTag(FIBITMAP* dib, const char* key, FREE_IMAGE_MDTYPE type, DWORD length, const void* value) {
    FITAG* tag = FreeImage_CreateTag();
    FreeImage_SetTagKey(tag, key);
    FreeImage_SetTagType(tag, type);
    FreeImage_SetTagCount(tag, 1);
    FreeImage_SetTagLength(tag, length);
    FreeImage_SetTagValue(tag, value);
    FreeImage_SetMetadata(FIMD_ANIMATION, dib, key, tag);
    FreeImage_DeleteTag(tag);
}

// The bytes of a GIF block starting at `at` (an extension or an image, with
// its sub-blocks); 0 when the data ends first.
static size_t blockLength(const BYTE* gif, size_t size, size_t at) {
    size_t i = at;
    if (gif[i] == 0x21) {
        i += 2;  // introducer and label
    } else {
        if (i + 10 > size) return 0;
        const BYTE packed = gif[i + 9];
        i += 10;  // separator and image descriptor
        if (packed & 0x80) i += 3u << ((packed & 7) + 1);  // local colour table
        i += 1;  // LZW minimum code size
    }
    while (i < size && gif[i] != 0) i += gif[i] + 1u;
    return i < size ? i + 1 - at : 0;
}

// --- Frames ---
int gifDelayCs(long i, int fps) {
    const auto roundedCs = [fps](long k) { return (200 * k + fps) / (2L * fps); };  // round(100 k / fps)
    return static_cast<int>(roundedCs(i + 1) - roundedCs(i));
}

bool encodeGifFrame(FIBITMAP* frame, FIBITMAP* previous, int delayCs, std::vector<BYTE>& bytes) {
    bytes.clear();
    const int w = static_cast<int>(FreeImage_GetWidth(frame));
    const int h = static_cast<int>(FreeImage_GetHeight(frame));
    int left = 0, top = 0, right = w, bottom = h;
    if (previous && !changedRect(frame, previous, left, top, right, bottom)) {
        left = top = 0, right = bottom = 1;  // a frame holds at least one pixel: an unchanged one
    }
    FIBITMAP* indexed = toPalette(frame, left, top, right, bottom);
    if (!indexed) return false;

    const WORD frameLeft = static_cast<WORD>(left), frameTop = static_cast<WORD>(top);
    const LONG frameTime = delayCs * 10;  // FreeImage takes milliseconds and writes centiseconds
    const BYTE disposal = kGifDisposalLeave;
    setTag(indexed, "FrameLeft", FIDT_SHORT, 2, &frameLeft);
    setTag(indexed, "FrameTop", FIDT_SHORT, 2, &frameTop);
    setTag(indexed, "FrameTime", FIDT_LONG, 4, &frameTime);
    setTag(indexed, "DisposalMethod", FIDT_BYTE, 1, &disposal);

    // One frame, as FreeImage writes a GIF: header, screen descriptor (and
    // global colour table), then extensions and the image, then ';'. The
    // first frame gives the file its head and its (looping) application
    // extension; the others give their control extension and image only.
    FIMEMORY* memory = FreeImage_OpenMemory();
    BYTE* one = nullptr;
    DWORD size = 0;
    bool bOk = FreeImage_SaveToMemory(FIF_GIF, indexed, memory, 0) && FreeImage_AcquireMemory(memory, &one, &size) &&
               size > 13;
    FreeImage_Unload(indexed);
    size_t at = 13;  // "GIF89a" and the logical screen descriptor
    if (bOk && (one[10] & 0x80)) at += 3u << ((one[10] & 7) + 1);  // global colour table
    if (bOk && !previous) bytes.assign(one, one + at);
    while (bOk && at < size && one[at] != 0x3B) {
        const size_t n = blockLength(one, size, at);
        bOk = n > 0;
        const bool bApplication = one[at] == 0x21 && one[at + 1] == 0xFF;
        if (bOk && (!bApplication || !previous)) bytes.insert(bytes.end(), one + at, one + at + n);
        at += n;
    }
    FreeImage_CloseMemory(memory);
    return bOk;
}

// --- File ---
GifFile::~GifFile() {
    if (file) fclose(file);
}

bool GifFile::open(const std::string& path) {
    file = fopen(path.c_str(), "wb");
    return file != nullptr;
}

bool GifFile::append(const std::vector<BYTE>& bytes) {
    return bOk = bOk && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool GifFile::close() {
    if (!file) return false;
    bOk = bOk && fputc(0x3B, file) != EOF;  // trailer
    bOk = (fclose(file) == 0) && bOk;
    file = nullptr;
    return bOk;
}

}  // namespace recorder
