// The image module: ofImage's pixels (8-bit RGBA, rows top-down, in an
// ofPixels), their texture, the files they come from and go to, and screen
// grabs. Called by application code on the thread that owns the GL context.
//
// Files are read and written here as bytes, the same on every platform; the
// platform's codec (ofImageCodec.h: FreeImage natively, the browser's in a
// page) turns them into RGBA rows and back, and holds the image library's
// exit hook. Every file's header is read here first, so that both platforms
// refuse the same files before any decoder allocates for them: a size that is
// not positive or passes the limits, a file shorter than its pixels need, a
// JPEG without its end marker.
#include "ofImage.h"

#include "ofAppRunner.h"
#include "ofFileBytes.h"
#include "ofImageCodec.h"
#include "ofRenderer.h"
#include "ofUtils.h"
#include "ofUtilsPlatform.h"  // what a missing file's line adds

#include <fcntl.h>   // open
#include <unistd.h>  // write, fsync, close, unlink, getpid

#include <algorithm>  // std::swap_ranges, std::min, std::max
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>  // strerror
#include <string>
#include <utility>

// --- Constants ---
static const float kQuadTexCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};  // texture row 0 is the image's top row

// Deflate turns at most 258 bytes into 2 bits (one length and one distance
// code of one bit each), so a PNG's data holds at most 1032 times its size.
static const int64_t kDeflateMaxRatio = 258 * 8 / 2;
static const size_t kPngHeaderBytes = 33;  // signature (8), IHDR's length, type, 13 bytes of fields and CRC
static const size_t kBmpFileHeaderBytes = 14;
static const int kTempNameTries = 100;  // hidden names tried for a save before giving up

// --- State ---
static unsigned tempFilesMade = 0;  // hidden files made for saves: N of the next one's name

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

// --- Headers ---
// What a file's first bytes say about the image in it, read before any
// decoding. Sizes are 64-bit: headers hold up to 32 bits, signed or not.
struct ImageHeader {
    ImageFormat format = ImageFormat::Unknown;  // Unknown: no PNG, JPEG or BMP signature
    bool bSized = false;          // width and height were read
    int64_t width = 0;            // pixels, as claimed
    int64_t height = 0;           // pixels, as claimed; a top-down BMP's made positive
    uint64_t leastBytes = 0;      // the shortest file that can hold those pixels; 0: no bound known
    const char* damage = nullptr;  // why the file is broken apart from its size; null when it is not
};

static uint32_t be16(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 8 | b[at + 1];
}

static uint32_t be32(const std::vector<unsigned char>& b, size_t at) {
    return be16(b, at) << 16 | be16(b, at + 2);
}

static uint32_t le16(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<uint32_t>(b[at + 1]) << 8 | b[at];
}

static uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
    return le16(b, at + 2) << 16 | le16(b, at);
}

// IHDR is the first chunk: width and height (1 .. 2^31 - 1 when valid), bit
// depth, colour type. The data bound is deflate's: the filtered rows of a
// non-interlaced image (the fewest bytes any PNG of that size holds) over
// kDeflateMaxRatio.
static void readPngHeader(const std::vector<unsigned char>& b, ImageHeader& header) {
    if (b.size() < kPngHeaderBytes || be32(b, 8) != 13 || be32(b, 12) != 0x49484452) {  // "IHDR"
        header.damage = "no whole IHDR chunk after the signature";
        return;
    }
    header.width = be32(b, 16);
    header.height = be32(b, 20);
    header.bSized = true;
    if (header.width <= 0 || header.height <= 0 || header.width > kMaxImageSide || header.height > kMaxImageSide)
        return;  // refused on its size: the bound below is not needed
    const int depth = b[24];
    const int colourType = b[25];
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    const uint64_t rowBytes = 1 + (static_cast<uint64_t>(header.width) * depth * channels + 7) / 8;
    header.leastBytes = kPngHeaderBytes + rowBytes * static_cast<uint64_t>(header.height) / kDeflateMaxRatio;
}

// Markers from SOI on: segments are skipped by their length, and the bytes
// between them (entropy-coded data, where 0xFF is always followed by 0x00 or
// a restart marker) up to the next 0xFF; the size is the first frame
// header's (SOFn). The file must reach EOI: a JPEG cut short has none, and
// its decoder would give grey rows without failing.
static void readJpegHeader(const std::vector<unsigned char>& b, ImageHeader& header) {
    const size_t n = b.size();
    size_t p = 2;  // after SOI
    for (;;) {
        while (p < n && b[p] != 0xFF) p++;  // entropy-coded data, or stray bytes as decoders skip them
        while (p < n && b[p] == 0xFF) p++;  // fill bytes
        if (p >= n) {
            header.damage = "it ends before its end-of-image marker: cut short";
            return;
        }
        const unsigned marker = b[p++];
        // A stuffed zero, TEM, SOI and the restarts have no length.
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD9) {  // EOI
            if (!header.bSized) header.damage = "no frame header before its end";
            return;
        }
        if (n - p < 2 || n - p < be16(b, p)) {
            header.damage = "it ends inside a marker segment: cut short";
            return;
        }
        const size_t length = be16(b, p);  // counts itself, not the marker
        if (length < 2) {
            header.damage = "a marker segment of no length";
            return;
        }
        // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC): precision, height, width.
        const bool bFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (bFrame && !header.bSized) {
            if (length < 8) {
                header.damage = "a frame header too short for its size";
                return;
            }
            header.height = be16(b, p + 3);
            header.width = be16(b, p + 5);
            header.bSized = true;
        }
        if (marker == 0xDA && !header.bSized) {  // SOS
            header.damage = "a scan before any frame header";
            return;
        }
        p += length;
    }
}

// The file header (14 bytes: "BM", size, reserved, the pixels' offset) and
// the info header: BITMAPCOREHEADER (12 bytes, 16-bit unsigned sizes) or one
// that starts as BITMAPINFOHEADER does (40 and the later Windows and OS/2
// ones: 32-bit signed sizes, a negative height for rows top-down). Rows of
// BI_RGB and BI_BITFIELDS pixels are padded to 4 bytes and start at the
// offset, never inside the headers; compressed pixels (RLE) can fill any
// size from a few bytes, so they must only start inside the file.
static void readBmpHeader(const std::vector<unsigned char>& b, ImageHeader& header) {
    const size_t n = b.size();
    if (n < kBmpFileHeaderBytes + 4) {
        header.damage = "the header is cut short";
        return;
    }
    const uint32_t infoBytes = le32(b, 14);
    const bool bCore = infoBytes == 12;
    const bool bInfo = infoBytes == 40 || infoBytes == 52 || infoBytes == 56 || infoBytes == 64 ||
                       infoBytes == 108 || infoBytes == 124;
    if (!bCore && !bInfo) {
        header.damage = "an info header of no known kind";
        return;
    }
    if (n < kBmpFileHeaderBytes + (bCore ? 12 : 40)) {
        header.damage = "the header is cut short";
        return;
    }
    uint32_t bitsPerPixel = 0;
    uint32_t compression = 0;  // BI_RGB
    if (bCore) {
        header.width = le16(b, 18);
        header.height = le16(b, 20);
        bitsPerPixel = le16(b, 24);
    } else {
        header.width = static_cast<int32_t>(le32(b, 18));
        const int64_t rows = static_cast<int32_t>(le32(b, 22));
        header.height = rows < 0 ? -rows : rows;
        bitsPerPixel = le16(b, 28);
        compression = le32(b, 30);
    }
    header.bSized = true;
    if (header.width <= 0 || header.height <= 0 || header.width > kMaxImageSide || header.height > kMaxImageSide)
        return;  // refused on its size
    const uint64_t pixelsAt = std::max<uint64_t>(le32(b, 10), kBmpFileHeaderBytes + infoBytes);
    const bool bRows = compression == 0 || (compression == 3 && infoBytes != 64);  // BI_RGB, BI_BITFIELDS (not OS/2's)
    const uint64_t rowBytes = (static_cast<uint64_t>(header.width) * bitsPerPixel + 31) / 32 * 4;
    header.leastBytes = bRows ? pixelsAt + rowBytes * static_cast<uint64_t>(header.height) : pixelsAt + 1;
}

// The format by the signature, as the codecs tell them, then its header.
static ImageHeader readHeader(const std::vector<unsigned char>& b) {
    static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ImageHeader header;
    if (b.size() >= 8 && std::equal(kPngSignature, kPngSignature + 8, b.begin())) {
        header.format = ImageFormat::Png;
        readPngHeader(b, header);
    } else if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        header.format = ImageFormat::Jpeg;
        readJpegHeader(b, header);
    } else if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') {
        header.format = ImageFormat::Bmp;
        readBmpHeader(b, header);
    }
    return header;
}

static const char* formatLabel(ImageFormat format) {
    return format == ImageFormat::Png ? "PNG" : format == ImageFormat::Jpeg ? "JPEG" : "BMP";
}

// Whether the file may go to the decoder; if not, `why` says so (one line).
static bool acceptHeader(const ImageHeader& header, size_t fileBytes, std::string& why) {
    char line[256];
    const char* label = formatLabel(header.format);
    const long long w = header.width, h = header.height;
    if (header.format == ImageFormat::Unknown) {
        why = "not a PNG, JPEG or BMP image";
    } else if (!header.bSized) {
        snprintf(line, sizeof line, "damaged %s file (%s)", label, header.damage);
        why = line;
    } else if (w <= 0 || h <= 0) {
        snprintf(line, sizeof line, "the %s header claims %lld x %lld pixels: no image", label, w, h);
        why = line;
    } else if (!withinImageLimits(w, h)) {
        snprintf(line, sizeof line,
                 "the %s header claims %lld x %lld pixels, over the limit of %lld a side and %d MiB of RGBA pixels",
                 label, w, h, static_cast<long long>(kMaxImageSide), kMaxImageMiB);
        why = line;
    } else if (fileBytes < header.leastBytes) {
        snprintf(line, sizeof line, "damaged %s file (%zu bytes, where its %lld x %lld pixels need at least %llu)",
                 label, fileBytes, w, h, static_cast<unsigned long long>(header.leastBytes));
        why = line;
    } else if (header.damage) {
        snprintf(line, sizeof line, "damaged %s file (%s)", label, header.damage);
        why = line;
    } else {
        return true;
    }
    return false;
}

// --- Files ---
// `bytes` into the file `name` whole or not at all: written to a hidden file
// beside it (".NAME.PID-N", in the same folder so that the rename cannot
// cross file systems; created as any new file is, 0666 less the umask),
// flushed to the disk, then renamed over `name`. On any failure the hidden
// file is removed and an old `name` keeps its bytes.
static bool writeBytes(const std::string& name, const std::vector<unsigned char>& bytes, std::string& why) {
    const size_t slash = name.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    const std::string prefix = name.substr(0, base) + "." + name.substr(base) + "." + std::to_string(getpid()) + "-";
    std::string temp;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < kTempNameTries; tries++) {  // a name left by a crash is passed over
        temp = prefix + std::to_string(tempFilesMade++);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        why = strerror(errno);
        return false;
    }
    int error = 0;
    for (size_t at = 0; error == 0 && at < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
        if (n > 0) at += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR) error = errno;
    }
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temp.c_str(), name.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temp.c_str());
        why = strerror(error);
        return false;
    }
    return true;
}

bool anyTransparent(const std::vector<unsigned char>& rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255) return true;
    }
    return false;
}

// --- Pixels ---
// `from` (not empty, any channels) as RGBA bytes into `rgba`.
static void toRgba(const ofPixels& from, std::vector<unsigned char>& rgba) {
    const size_t count = static_cast<size_t>(from.getWidth()) * from.getHeight();
    const int channels = from.getNumChannels();
    const unsigned char* src = from.getData();
    rgba.resize(count * 4);
    for (size_t i = 0; i < count; i++, src += channels) {
        unsigned char* dst = rgba.data() + i * 4;
        dst[0] = src[0];
        dst[1] = channels == 1 ? src[0] : src[1];
        dst[2] = channels == 1 ? src[0] : src[2];
        dst[3] = channels == 4 ? src[3] : 255;
    }
}

// --- ofImage ---
// A copy's blending is found at its first upload, as its texture's pixels say.
ofImage::ofImage(const ofImage& other) : pixels(other.pixels) {}

ofImage& ofImage::operator=(const ofImage& other) {
    if (this == &other) return *this;
    if (!other.isAllocated()) {
        clear();
        return *this;
    }
    pixels = other.pixels;
    pixelsChanged(false);  // keeps its own texture name; uploads the new pixels at the next draw
    return *this;
}

ofImage::ofImage(ofImage&& other) noexcept
    : pixels(std::move(other.pixels)),
      bTransparent(other.bTransparent),
      bKnownOpaque(other.bKnownOpaque),
      texture(other.texture),
      bTextureStale(other.bTextureStale),
      bOverTextureLimit(other.bOverTextureLimit) {
    other.texture = 0;  // the texture has one owner: only this one deletes it
    other.clear();
}

ofImage& ofImage::operator=(ofImage&& other) noexcept {
    if (this == &other) return *this;
    releaseTexture();
    pixels = std::move(other.pixels);
    bTransparent = other.bTransparent;
    bKnownOpaque = other.bKnownOpaque;
    texture = other.texture;
    bTextureStale = other.bTextureStale;
    bOverTextureLimit = other.bOverTextureLimit;
    other.texture = 0;
    other.clear();
    return *this;
}

ofImage::~ofImage() {
    releaseTexture();
}

bool ofImage::loadImage(const std::string& name) {
    clear();  // a failed load leaves the image empty; the next draw makes a new texture
    const std::string fileName = ofToDataPath(name);  // what the lines below name
    std::vector<unsigned char> bytes;
    std::string why;
    if (!readFileBytes(fileName, bytes, why)) {
        ofLog(OF_ERROR, "ofImage::loadImage: cannot read \"%s\": %s", fileName.c_str(), why.c_str());
        return false;
    }
    if (bytes.empty()) {
        ofLog(OF_ERROR, "ofImage::loadImage: cannot load \"%s\": the file is empty", fileName.c_str());
        return false;
    }
    if (!acceptHeader(readHeader(bytes), bytes.size(), why)) {
        ofLog(OF_ERROR, "ofImage::loadImage: cannot load \"%s\": %s", fileName.c_str(), why.c_str());
        return false;
    }
    int w = 0, h = 0;
    if (!decodeImage(fileName, bytes, pixels.data, w, h, why)) {
        pixels.clear();
        ofLog(OF_ERROR, "ofImage::loadImage: cannot load \"%s\": %s", fileName.c_str(), why.c_str());
        return false;
    }
    pixels.width = w;
    pixels.height = h;
    pixels.channels = 4;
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
    makeRgba();
    std::vector<unsigned char> bytes;
    std::string why;
    if (!encodeImage(pixels.data, pixels.width, pixels.height, format, bytes, why)) {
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

void ofImage::allocate(int w, int h) {
    if (!pixels.allocateAs(w, h, 4, "ofImage::allocate")) {
        clear();
        return;
    }
    pixelsChanged(false);
}

void ofImage::setFromPixels(const ofPixels& from) {
    if (!from.isAllocated()) {
        clear();
        return;
    }
    if (from.getNumChannels() == 4) {
        pixels = from;  // a copy of its own pixels is a no-op
    } else {
        std::vector<unsigned char> rgba;
        toRgba(from, rgba);  // from may be this image's own pixels
        pixels.width = from.getWidth();
        pixels.height = from.getHeight();
        pixels.channels = 4;
        pixels.data.swap(rgba);
    }
    pixelsChanged(from.getNumChannels() != 4);
}

ofPixels& ofImage::getPixels() {
    return pixels;
}

const ofPixels& ofImage::getPixels() const {
    return pixels;
}

ofColor ofImage::getColor(int x, int y) const {
    return pixels.getColor(x, y);
}

void ofImage::setColor(int x, int y, const ofColor& color) {
    pixels.setColor(x, y, color);
}

void ofImage::update() {
    pixelsChanged(false);
}

void ofImage::draw(float x, float y) {
    draw(x, y, static_cast<float>(pixels.width), static_cast<float>(pixels.height));
}

unsigned ofImage::textureForDrawing() {
    if (!isAllocated() || bOverTextureLimit) return 0;
    if (texture == 0 || bTextureStale) {
        const int maxSide = rendererMaxTextureSize();  // pixels; asked only when there is a texture to fill
        if (pixels.width > maxSide || pixels.height > maxSide) {
            ofLog(OF_ERROR, "ofImage::draw: cannot draw a %d x %d image: GL's textures are at most %d pixels a side",
                  pixels.width, pixels.height, maxSide);
            bOverTextureLimit = true;
            return 0;
        }
        uploadTexture();
    }
    return texture;
}

void ofImage::draw(float x, float y, float w, float h) {
    if (textureForDrawing() == 0) return;
    rendererDrawTextureRect(texture, x, y, w, h, kQuadTexCoords, bTransparent);
}

void ofImage::grabScreen(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) {
        ofLog(OF_ERROR, "ofImage::grabScreen: cannot grab %d x %d pixels", w, h);
        clear();
        return;
    }
    // The part inside the window, in 64 bits: x + w and y + h may pass INT_MAX.
    const int64_t winW = ofGetWidth(), winH = ofGetHeight();
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + w, winW), bottom = std::min<int64_t>(int64_t(y) + h, winH);
    if (right <= left || bottom <= top) {
        ofLog(OF_ERROR, "ofImage::grabScreen: cannot grab %d x %d pixels at (%d, %d): none is in the %d x %d window",
              w, h, x, y, static_cast<int>(winW), static_cast<int>(winH));
        clear();
        return;
    }
    const int cw = static_cast<int>(right - left), ch = static_cast<int>(bottom - top);
    const size_t rowBytes = static_cast<size_t>(cw) * 4;
    std::vector<unsigned char>& rgba = pixels.data;
    rgba.resize(rowBytes * ch);
    // GL counts rows from the bottom: the rectangle's bottom row is window row bottom - 1.
    rendererReadPixels(static_cast<int>(left), static_cast<int>(winH - bottom), cw, ch, rgba.data());
    for (int row = 0, last = ch - 1; row < last; row++, last--) {
        std::swap_ranges(rgba.begin() + row * rowBytes, rgba.begin() + (row + 1) * rowBytes,
                         rgba.begin() + last * rowBytes);
    }
    // What the window shows is opaque, whatever alpha the buffer holds.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    pixels.width = cw;
    pixels.height = ch;
    pixels.channels = 4;
    pixelsChanged(true);
}

int ofImage::getWidth() const {
    return pixels.width;
}

int ofImage::getHeight() const {
    return pixels.height;
}

bool ofImage::isAllocated() const {
    return pixels.isAllocated();
}

void ofImage::clear() {
    releaseTexture();
    pixels.clear();
    bTransparent = false;
    bKnownOpaque = false;
    bTextureStale = false;
    bOverTextureLimit = false;
}

// Pixels given other channels through getPixels() become RGBA before a draw
// or a save reads them.
void ofImage::makeRgba() {
    if (pixels.isAllocated() && pixels.channels != 4) setFromPixels(pixels);
}

// The pixels were replaced or edited (bOpaque: they are known to be all
// opaque): the next draw fills the texture again, checking the size anew.
void ofImage::pixelsChanged(bool bOpaque) {
    bKnownOpaque = bOpaque;
    bTextureStale = true;
    bOverTextureLimit = false;
}

// Needs the GL context; called from draw. Whether the image blends is the
// texture's pixels' to say: found here, once per upload, by a scan of their
// alpha that ends at the first pixel not opaque (0.4 ms for 1024 x 768 opaque
// ones), or known without one (grabs, pixels without alpha).
void ofImage::uploadTexture() {
    makeRgba();
    if (texture == 0) texture = rendererNewTexture();
    rendererTextureImage(texture, pixels.width, pixels.height, pixels.data.data());
    bTransparent = !bKnownOpaque && anyTransparent(pixels.data);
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
