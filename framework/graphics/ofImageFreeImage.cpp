// The image module's codec natively (ofImageCodec.h): every call into
// FreeImage is here. decodeImage and encodeImage convert between file bytes
// and 8-bit RGBA rows, top row first; FreeImage's bitmaps are bottom-up, with
// channels in FI_RGBA_* order. FreeImage is initialised at the first decode
// or encode and de-initialised by the runner's exit hook, ofCloseFreeImage.
#include "ofImageCodec.h"

#include "ofImage.h"

#include <FreeImage.h>

#include <string>
#include <vector>

// --- Constants ---
static const int kJpegQuality = 90;  // 1..100; with full-resolution colour, keeps thin coloured lines of saved screens
static const char* const kEncodeFailed = "the image could not be encoded";

// --- State ---
static bool bFreeImageInited = false;  // FreeImage_Initialise was called and not yet undone
static std::string decoderMessage;     // FreeImage's last message during a decode; why it failed

// --- Helpers ---
// Initialise at the first decode or encode; ofCloseFreeImage undoes it.
static void initFreeImage() {
    if (bFreeImageInited) return;
    FreeImage_Initialise(TRUE);  // built-in codecs only
    FreeImage_SetOutputMessage([](FREE_IMAGE_FORMAT, const char* message) { decoderMessage = message; });
    bFreeImageInited = true;
}

static const char* formatName(FREE_IMAGE_FORMAT fif) {
    return fif == FIF_PNG ? "PNG" : fif == FIF_JPEG ? "JPEG" : "BMP";
}

// --- Codec ---
bool decodeImage(const std::string&, const std::vector<unsigned char>& bytes, std::vector<unsigned char>& rgba,
                 int& w, int& h, std::string& why) {
    initFreeImage();
    // A read-only stream: FreeImage takes a non-const pointer but does not write through it.
    FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(memory, 0);
    if (fif != FIF_PNG && fif != FIF_JPEG && fif != FIF_BMP) {
        FreeImage_CloseMemory(memory);
        why = "not a PNG, JPEG or BMP image";
        return false;
    }
    // Stored values as they are (no gamma correction); JPEG through the accurate inverse DCT.
    const int flags = fif == FIF_PNG ? PNG_IGNOREGAMMA : fif == FIF_JPEG ? JPEG_ACCURATE : BMP_DEFAULT;
    decoderMessage.clear();
    FIBITMAP* dib = FreeImage_LoadFromMemory(fif, memory, flags);
    FreeImage_CloseMemory(memory);
    if (dib && FreeImage_GetImageType(dib) == FIT_UINT16) {  // 16-bit grey: its high byte
        FIBITMAP* grey = FreeImage_ConvertTo8Bits(dib);
        FreeImage_Unload(dib);
        dib = grey;
    }
    // Any bit depth, palette or 16-bit RGB(A) (high bytes) to 8-bit RGBA.
    FIBITMAP* dib32 = dib ? FreeImage_ConvertTo32Bits(dib) : nullptr;
    if (dib) FreeImage_Unload(dib);
    if (!dib32) {
        why = std::string("damaged ") + formatName(fif) + " file";
        if (!decoderMessage.empty()) why += " (" + decoderMessage + ")";
        return false;
    }

    w = static_cast<int>(FreeImage_GetWidth(dib32));
    h = static_cast<int>(FreeImage_GetHeight(dib32));
    rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; y++) {
        const BYTE* src = FreeImage_GetScanLine(dib32, h - 1 - y);
        unsigned char* dst = &rgba[static_cast<size_t>(y) * w * 4];
        for (int x = 0; x < w; x++, src += 4, dst += 4) {
            dst[0] = src[FI_RGBA_RED];
            dst[1] = src[FI_RGBA_GREEN];
            dst[2] = src[FI_RGBA_BLUE];
            dst[3] = src[FI_RGBA_ALPHA];
        }
    }
    FreeImage_Unload(dib32);
    return true;
}

bool encodeImage(const std::vector<unsigned char>& rgba, int w, int h, ImageFormat format,
                 std::vector<unsigned char>& bytes, std::string& why) {
    initFreeImage();
    const FREE_IMAGE_FORMAT fif =
        format == ImageFormat::Png ? FIF_PNG : format == ImageFormat::Jpeg ? FIF_JPEG : FIF_BMP;
    const int flags = format == ImageFormat::Jpeg ? kJpegQuality | JPEG_SUBSAMPLING_444 : 0;
    const bool bAlpha = format == ImageFormat::Png && anyTransparent(rgba);
    const int bytesPerPixel = bAlpha ? 4 : 3;

    FIBITMAP* dib = FreeImage_Allocate(w, h, bytesPerPixel * 8, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                       FI_RGBA_BLUE_MASK);
    if (!dib) {
        why = kEncodeFailed;
        return false;
    }
    for (int y = 0; y < h; y++) {
        const unsigned char* src = &rgba[static_cast<size_t>(y) * w * 4];
        BYTE* dst = FreeImage_GetScanLine(dib, h - 1 - y);
        for (int x = 0; x < w; x++, src += 4, dst += bytesPerPixel) {
            dst[FI_RGBA_RED] = src[0];
            dst[FI_RGBA_GREEN] = src[1];
            dst[FI_RGBA_BLUE] = src[2];
            if (bAlpha) dst[FI_RGBA_ALPHA] = src[3];
        }
    }

    FIMEMORY* memory = FreeImage_OpenMemory();
    BYTE* data = nullptr;
    DWORD size = 0;
    const bool bOk = FreeImage_SaveToMemory(fif, dib, memory, flags) && FreeImage_AcquireMemory(memory, &data, &size);
    if (bOk) bytes.assign(data, data + size);
    if (!bOk) why = kEncodeFailed;
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(dib);
    return bOk;
}

void imageFileSaved(const std::string&) {}

// --- Exit hook ---
// The runner's (ofImage.h), here because it is a FreeImage call.
void ofCloseFreeImage() {
    if (bFreeImageInited) {
        FreeImage_DeInitialise();
        bFreeImageInited = false;
    }
}
