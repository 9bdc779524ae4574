// The image module's codec in the browser (ofImageCodec.h): there is no
// FreeImage in a page, and the browser's own decoders and encoders work
// instead.
//   - Decoding: a browser decodes only asynchronously, so the images are those
//     the page is packaged with (mousesketch_add_sketch's DATA), decoded before
//     the sketch starts (app/web/images.js); loadImage takes their pixels, the
//     same bytes as FreeImage's. A file written while the sketch runs cannot
//     be decoded.
//   - Encoding: by the browser too, PNG and JPEG; it writes no BMP.
//   - A saved file, once written to the page's file system, is offered to the
//     user as a download under its own name: a page cannot write the user's
//     files (ofSaveScreen thus downloads the canvas as a PNG).
#include "ofImageCodec.h"

#include "ofImage.h"

#include <emscripten.h>

#include <string>
#include <vector>

// --- Constants ---
static const float kJpegQuality = 0.9f;  // the browser's scale, 0..1: as the native 90

// --- Page helpers ---
// The decoded image of the packaged file at `path`: 1 with its size, 0 when
// the browser could not decode it, -1 when the page was not packaged with it.
EM_JS(int, decodedImageSize, (const char* path, int* w, int* h), {
    var image = Module['decodedImages'][PATH_FS.resolve(UTF8ToString(path))];
    if (image === undefined) return -1;
    if (image === null) return 0;
    HEAP32[w >> 2] = image.width;
    HEAP32[h >> 2] = image.height;
    return 1;
});

EM_JS(void, copyDecodedImage, (const char* path, unsigned char* out), {
    HEAPU8.set(Module['decodedImages'][PATH_FS.resolve(UTF8ToString(path))].rgba, out);
});

// w x h RGBA pixels encoded as `type` by the browser (app/web/images.js),
// opaque for JPEG; the file's size, kept for copyEncodedImage, or 0 when the
// browser does not write that type.
EM_JS(int, encodeInBrowser, (const unsigned char* rgba, int w, int h, const char* typeName, float quality), {
    var type = UTF8ToString(typeName);
    var pixels = HEAPU8.slice(rgba, rgba + w * h * 4);
    if (type !== 'image/png') for (var i = 3; i < pixels.length; i += 4) pixels[i] = 255;
    var bytes = Module['encodeImage'](pixels, w, h, type, quality);
    Module['encodedImage'] = bytes;
    return bytes ? bytes.length : 0;
});

EM_JS(void, copyEncodedImage, (unsigned char* out), {
    HEAPU8.set(Module['encodedImage'], out);
    Module['encodedImage'] = null;
});

// The file at `path` offered as a download named by its last component; any
// pixels decoded from an earlier file of that name are forgotten.
EM_JS(void, offerDownload, (const char* pathName), {
    var path = PATH_FS.resolve(UTF8ToString(pathName));
    delete Module['decodedImages'][path];
    var name = path.substring(path.lastIndexOf('/') + 1);
    var type = /[.]png$/i.test(name) ? 'image/png' : 'image/jpeg';
    var url = URL.createObjectURL(new Blob([FS.readFile(path)], { type: type }));
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);  // the download has long started
});

// --- Helpers ---
// The type of `bytes` by their first bytes, as FreeImage tells PNG, JPEG and BMP; null for others.
static const char* imageType(const std::vector<unsigned char>& b) {
    if (b.size() >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return "PNG";
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return "JPEG";
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return "BMP";
    return nullptr;
}

// --- Codec ---
bool decodeImage(const std::string& fileName, const std::vector<unsigned char>& bytes,
                 std::vector<unsigned char>& rgba, int& w, int& h, std::string& why) {
    const char* type = imageType(bytes);
    if (!type) {
        why = "not a PNG, JPEG or BMP image";
        return false;
    }
    const int found = decodedImageSize(fileName.c_str(), &w, &h);
    if (found < 0) {
        why = "in the browser only the images packaged with the page can be loaded";
        return false;
    }
    if (found == 0) {
        why = std::string("damaged ") + type + " file (the browser could not decode it)";
        return false;
    }
    rgba.resize(static_cast<size_t>(w) * h * 4);
    copyDecodedImage(fileName.c_str(), rgba.data());
    return true;
}

bool encodeImage(const std::vector<unsigned char>& rgba, int w, int h, ImageFormat format,
                 std::vector<unsigned char>& bytes, std::string& why) {
    if (format == ImageFormat::Bmp) {
        why = "the browser writes no BMP files (save as .png or .jpg)";
        return false;
    }
    const bool bPng = format == ImageFormat::Png;
    const int size = encodeInBrowser(rgba.data(), w, h, bPng ? "image/png" : "image/jpeg", kJpegQuality);
    if (size <= 0) {
        why = "the image could not be encoded";
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    copyEncodedImage(bytes.data());
    return true;
}

void imageFileSaved(const std::string& fileName) {
    offerDownload(fileName.c_str());
}

// --- Exit hook ---
// The runner's (ofImage.h): there is no FreeImage to de-initialise in a page.
void ofCloseFreeImage() {}
