// The frame PNGs of Png.h.
#include "Png.h"

#include "Pixels.h"

#include <png.h>
#include <zlib.h>  // Z_RLE

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace recorder {

// --- Helpers ---
// libpng reports an error by calling this and never returning to its caller.
static void onError(png_structp png, png_const_charp message) {
    std::string* why = static_cast<std::string*>(png_get_error_ptr(png));
    *why = message;
    png_longjmp(png, 1);
}

static void onWarning(png_structp, png_const_charp) {}

// One row of a frame (RGBA) as RGB.
static void toRgb(const BYTE* rgba, BYTE* rgb, int width) {
    packPixels(rgba, rgb, width, asRgb);
}

// The rows of the frame into an open libpng stream; false after an error.
// NOTE: no object with a destructor may be made here: an error leaves by
// longjmp.
static bool writeRows(png_structp png, png_infop info, FIBITMAP* frame, BYTE* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    const int w = static_cast<int>(FreeImage_GetWidth(frame));
    const int h = static_cast<int>(FreeImage_GetHeight(frame));
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A row less the one above is zero wherever the picture repeats
    // vertically, and a run of equal bytes wherever it repeats sideways;
    // deflate's run-length strategy takes both at the speed of a copy.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = h - 1; y >= 0; y--) {  // top row first
        toRgb(FreeImage_GetScanLine(frame, y), row, w);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

// --- Frames ---
bool writeFramePng(FIBITMAP* frame, const std::string& path, std::string& why) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
        why = strerror(errno);
        return false;
    }
    std::vector<BYTE> row(static_cast<size_t>(FreeImage_GetWidth(frame)) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool bOk = info != nullptr;
    if (bOk) {
        png_init_io(png, file);
        bOk = writeRows(png, info, frame, row.data());
    } else {
        why = "out of memory";
    }
    png_destroy_write_struct(&png, &info);
    if (fclose(file) != 0 && bOk) {
        why = strerror(errno);
        bOk = false;
    }
    return bOk;
}

}  // namespace recorder
