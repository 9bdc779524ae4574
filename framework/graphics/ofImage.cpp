// The image module: ofImage's pixels (8-bit RGBA, rows top-down), their
// texture, the files they come from and go to, and screen grabs. Called by
// application code on the thread that owns the GL context.
//
// Files are read and written here as bytes, the same on every platform; the
// platform's codec (ofImageCodec.h: FreeImage natively, the browser's in a
// page) turns them into RGBA rows and back, and holds the image library's
// exit hook.
#include "ofImage.h"

#include "ofAppRunner.h"
#include "ofImageCodec.h"
#include "ofRenderer.h"
#include "ofUtils.h"

#include <algorithm>  // std::swap_ranges
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>  // strerror
#include <string>
#include <utility>

// --- Constants ---
static const float kQuadTexCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};  // texture row 0 is the image's top row

// --- State ---
static float quadVertices[8];  // x, y of the corners of the current draw, drawing units, clockwise from top-left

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

bool anyTransparent(const std::vector<unsigned char>& rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255) return true;
    }
    return false;
}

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
    if (!decodeImage(fileName, bytes, pixels, w, h, why)) {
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
    std::string why;
    if (!encodeImage(pixels, width, height, format, bytes, why)) {
        ofLog(OF_ERROR, "ofImage::saveImage: cannot save \"%s\": %s", fileName.c_str(), why.c_str());
        return false;
    }
    if (!writeBytes(fileName, bytes, why)) {
        ofLog(OF_ERROR, "ofImage::saveImage: cannot write \"%s\": %s", fileName.c_str(), why.c_str());
        return false;
    }
    imageFileSaved(fileName);
    return true;
}

void ofImage::draw(float x, float y) {
    draw(x, y, static_cast<float>(width), static_cast<float>(height));
}

void ofImage::draw(float x, float y, float w, float h) {
    if (!isAllocated()) return;
    if (texture == 0 || bTextureStale) uploadTexture();
    quadVertices[0] = x;
    quadVertices[1] = y;
    quadVertices[2] = x + w;
    quadVertices[3] = y;
    quadVertices[4] = x + w;
    quadVertices[5] = y + h;
    quadVertices[6] = x;
    quadVertices[7] = y + h;
    rendererDrawTexture(texture, quadVertices, kQuadTexCoords, bTransparent);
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
    rendererReadPixels(x, ofGetHeight() - y - h, w, h, pixels.data());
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

// Needs the GL context; called from draw.
void ofImage::uploadTexture() {
    if (texture == 0) texture = rendererNewTexture();
    rendererTextureImage(texture, width, height, pixels.data());
    bTextureStale = false;
}

void ofImage::releaseTexture() {
    if (texture == 0) return;
    rendererDeleteTexture(texture);
    texture = 0;
}

// --- Screen ---
void ofSaveScreen(const std::string& fileName) {
    ofImage screen;
    screen.grabScreen(0, 0, ofGetWidth(), ofGetHeight());
    if (screen.isAllocated()) screen.saveImage(fileName);
}
