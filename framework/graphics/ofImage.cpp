// The image module: ofImage's pixels (8-bit RGBA, rows top-down), their
// texture, the files they come from and go to, screen grabs, and the image
// library's exit hook. Called by application code on the thread that owns the
// GL context, and by the runner's exit callback (ofCloseFreeImage).
//
// Files are read and written here as bytes; decoding and encoding happen in
// the one FreeImage section below, whose interface is bytes in, RGBA rows out
// and back, so that another decoder can take its place.
#include "ofImage.h"

#include "ofAppRunner.h"
#include "ofUtils.h"

#include <FreeImage.h>
#include <GL/gl.h>

#include <algorithm>  // std::swap_ranges
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>  // strerror
#include <string>
#include <utility>

// --- Constants ---
enum class ImageFormat { Unknown, Png, Jpeg, Bmp };

static const int kJpegQuality = 90;  // 1..100; with full-resolution colour, keeps thin coloured lines of saved screens
static const float kQuadTexCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};  // texture row 0 is the image's top row

// --- State ---
static float quadVertices[8];           // x, y of the corners of the current draw, drawing units, clockwise from top-left
static bool bFreeImageInited = false;   // FreeImage_Initialise was called and not yet undone
static std::string decoderMessage;      // FreeImage's last message during a decode; why it failed

// --- Helpers ---
// The format named by the extension after the last '.', in any case (a dot
// in a folder's name leaves a '/' in it, which names none).
static ImageFormat formatFromName(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return ImageFormat::Unknown;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (ext == "png") return ImageFormat::Png;
    if (ext == "jpg" || ext == "jpeg") return ImageFormat::Jpeg;
    if (ext == "bmp") return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

// The whole file into `bytes`; false with the system's reason in `why`.
static bool readBytes(const std::string& name, std::vector<unsigned char>& bytes, std::string& why) {
    FILE* f = fopen(name.c_str(), "rb");
    if (!f) {
        why = strerror(errno);
        return false;
    }
    bytes.clear();
    unsigned char chunk[1 << 16];
    size_t n = 0;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    const bool bOk = !ferror(f);
    if (!bOk) why = strerror(errno);
    fclose(f);
    return bOk;
}

static bool writeBytes(const std::string& name, const std::vector<unsigned char>& bytes, std::string& why) {
    FILE* f = fopen(name.c_str(), "wb");
    if (!f) {
        why = strerror(errno);
        return false;
    }
    const bool bWritten = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!bWritten) why = strerror(errno);
    const bool bClosed = fclose(f) == 0;
    if (bWritten && !bClosed) why = strerror(errno);
    return bWritten && bClosed;
}

static bool anyTransparent(const std::vector<unsigned char>& rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255) return true;
    }
    return false;
}

// Texturing from unit 0, modulated by the current colour; blending, source
// alpha over, only for images with transparent pixels. Depth, culling and
// lighting stay as the graphic defaults left them (off). endImageState puts
// back everything changed here.
static void beginImageState(bool bBlend) {
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (bBlend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

static void endImageState() {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);  // the graphic defaults keep it off
    glPopAttrib();
}

// --- FreeImage section ---
// Every call into FreeImage is here. decodeImage and encodeImage convert
// between file bytes and 8-bit RGBA rows, top row first; FreeImage's bitmaps
// are bottom-up, with channels in FI_RGBA_* order.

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

// `bytes` (not empty) to width x height RGBA pixels; false with the reason in `why`.
static bool decodeImage(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& rgba, int& w, int& h,
                        std::string& why) {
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

// w x h RGBA pixels to the bytes of a `format` file (not Unknown); alpha is
// kept for PNG only. False when FreeImage cannot encode them.
static bool encodeImage(const std::vector<unsigned char>& rgba, int w, int h, ImageFormat format,
                        std::vector<unsigned char>& bytes) {
    initFreeImage();
    const FREE_IMAGE_FORMAT fif =
        format == ImageFormat::Png ? FIF_PNG : format == ImageFormat::Jpeg ? FIF_JPEG : FIF_BMP;
    const int flags = format == ImageFormat::Jpeg ? kJpegQuality | JPEG_SUBSAMPLING_444 : 0;
    const bool bAlpha = format == ImageFormat::Png && anyTransparent(rgba);
    const int bytesPerPixel = bAlpha ? 4 : 3;

    FIBITMAP* dib = FreeImage_Allocate(w, h, bytesPerPixel * 8, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                       FI_RGBA_BLUE_MASK);
    if (!dib) return false;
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
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(dib);
    return bOk;
}

// The runner's exit hook (ofImage.h), here because it is a FreeImage call.
void ofCloseFreeImage() {
    if (bFreeImageInited) {
        FreeImage_DeInitialise();
        bFreeImageInited = false;
    }
}

// --- End of the FreeImage section ---

// --- ofImage ---
ofImage::ofImage(const ofImage& other)
    : pixels(other.pixels), width(other.width), height(other.height), bTransparent(other.bTransparent) {}

ofImage& ofImage::operator=(const ofImage& other) {
    if (this == &other) return *this;
    if (!other.isAllocated()) {
        clear();
        return *this;
    }
    pixels = other.pixels;
    width = other.width;
    height = other.height;
    bTransparent = other.bTransparent;
    bTextureStale = true;  // keeps its own texture name; uploads the new pixels at the next draw
    return *this;
}

ofImage::ofImage(ofImage&& other) noexcept
    : pixels(std::move(other.pixels)),
      width(other.width),
      height(other.height),
      bTransparent(other.bTransparent),
      texture(other.texture),
      bTextureStale(other.bTextureStale) {
    other.texture = 0;  // the texture has one owner: only this one deletes it
    other.clear();
}

ofImage& ofImage::operator=(ofImage&& other) noexcept {
    if (this == &other) return *this;
    releaseTexture();
    pixels = std::move(other.pixels);
    width = other.width;
    height = other.height;
    bTransparent = other.bTransparent;
    texture = other.texture;
    bTextureStale = other.bTextureStale;
    other.texture = 0;
    other.clear();
    return *this;
}

ofImage::~ofImage() {
    releaseTexture();
}

bool ofImage::loadImage(const std::string& fileName) {
    clear();  // a failed load leaves the image empty; the next draw makes a new texture
    std::vector<unsigned char> bytes;
    std::string why;
    if (!readBytes(fileName, bytes, why)) {
        ofLog(OF_ERROR, "ofImage::loadImage: cannot read \"%s\": %s", fileName.c_str(), why.c_str());
        return false;
    }
    if (bytes.empty()) {
        ofLog(OF_ERROR, "ofImage::loadImage: cannot load \"%s\": the file is empty", fileName.c_str());
        return false;
    }
    int w = 0, h = 0;
    if (!decodeImage(bytes, pixels, w, h, why)) {
        pixels.clear();
        ofLog(OF_ERROR, "ofImage::loadImage: cannot load \"%s\": %s", fileName.c_str(), why.c_str());
        return false;
    }
    width = w;
    height = h;
    bTransparent = anyTransparent(pixels);
    return true;
}

bool ofImage::saveImage(const std::string& fileName) {
    if (!isAllocated()) {
        ofLog(OF_ERROR, "ofImage::saveImage: cannot save \"%s\": the image is empty", fileName.c_str());
        return false;
    }
    const ImageFormat format = formatFromName(fileName);
    if (format == ImageFormat::Unknown) {
        ofLog(OF_ERROR, "ofImage::saveImage: cannot save \"%s\": the name must end in .png, .jpg, .jpeg or .bmp",
              fileName.c_str());
        return false;
    }
    std::vector<unsigned char> bytes;
    if (!encodeImage(pixels, width, height, format, bytes)) {
        ofLog(OF_ERROR, "ofImage::saveImage: cannot save \"%s\": the image could not be encoded", fileName.c_str());
        return false;
    }
    std::string why;
    if (!writeBytes(fileName, bytes, why)) {
        ofLog(OF_ERROR, "ofImage::saveImage: cannot write \"%s\": %s", fileName.c_str(), why.c_str());
        return false;
    }
    return true;
}

void ofImage::draw(float x, float y) {
    draw(x, y, static_cast<float>(width), static_cast<float>(height));
}

void ofImage::draw(float x, float y, float w, float h) {
    if (!isAllocated()) return;
    beginImageState(bTransparent);
    if (texture == 0 || bTextureStale) {
        uploadTexture();
    } else {
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    quadVertices[0] = x;
    quadVertices[1] = y;
    quadVertices[2] = x + w;
    quadVertices[3] = y;
    quadVertices[4] = x + w;
    quadVertices[5] = y + h;
    quadVertices[6] = x;
    quadVertices[7] = y + h;
    glVertexPointer(2, GL_FLOAT, 0, quadVertices);
    glTexCoordPointer(2, GL_FLOAT, 0, kQuadTexCoords);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    endImageState();
}

void ofImage::grabScreen(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) {
        ofLog(OF_ERROR, "ofImage::grabScreen: cannot grab %d x %d pixels", w, h);
        clear();
        return;
    }
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    pixels.resize(rowBytes * h);
    // GL counts rows from the bottom: the rectangle's bottom row is window row y + h - 1.
    glReadPixels(x, ofGetHeight() - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int top = 0, bottom = h - 1; top < bottom; top++, bottom--) {
        std::swap_ranges(pixels.begin() + top * rowBytes, pixels.begin() + (top + 1) * rowBytes,
                         pixels.begin() + bottom * rowBytes);
    }
    // What the window shows is opaque, whatever alpha the buffer holds.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    width = w;
    height = h;
    bTransparent = false;
    bTextureStale = true;
}

int ofImage::getWidth() const {
    return width;
}

int ofImage::getHeight() const {
    return height;
}

bool ofImage::isAllocated() const {
    return width > 0 && height > 0;
}

void ofImage::clear() {
    releaseTexture();
    std::vector<unsigned char>().swap(pixels);  // gives the memory back
    width = 0;
    height = 0;
    bTransparent = false;
    bTextureStale = false;
}

// Needs the GL context; called from draw inside beginImageState, so the
// binding and the enable bits it changes are restored with the rest.
void ofImage::uploadTexture() {
    if (texture == 0) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Nearest texel, no mipmaps: each window pixel takes exactly one image pixel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // RGBA rows are whole multiples of 4 bytes: the default unpack alignment fits.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    bTextureStale = false;
}

void ofImage::releaseTexture() {
    if (texture == 0) return;
    glDeleteTextures(1, &texture);
    texture = 0;
}

// --- Screen ---
void ofSaveScreen(const std::string& fileName) {
    ofImage screen;
    screen.grabScreen(0, 0, ofGetWidth(), ofGetHeight());
    if (screen.isAllocated()) screen.saveImage(fileName);
}
