// Images: PNG, JPEG and BMP files loaded into 8-bit RGBA pixels, drawn as a
// texture in drawing units, grabbed from the window and saved; the screen to a
// file; and the exit-time hook of the image library.
//
// Positions and sizes are drawing units (window pixels after ofSetupScreen,
// origin top-left, y down; the current transforms apply). Files are read and
// written at once; a file that cannot be read or written is reported by one
// OF_ERROR line naming it. Loading needs no GL context: the pixels go to GL at
// the first draw.
#pragma once

#include <string>
#include <vector>

class ofImage {
public:
    ofImage() = default;
    // A copy has the same pixels and a texture of its own, made at its first draw.
    ofImage(const ofImage& other);
    ofImage& operator=(const ofImage& other);
    // A move takes the pixels and the texture and leaves `other` empty.
    ofImage(ofImage&& other) noexcept;
    ofImage& operator=(ofImage&& other) noexcept;
    // Deletes the texture, if one was made (in the GL context it was made in).
    ~ofImage();

    // --- Files ---
    // Load a PNG, JPEG or BMP file (the format read from its contents); false,
    // one error line and an empty image when it cannot be read or decoded.
    bool loadImage(const std::string& fileName);
    // Write a .png, .jpg/.jpeg or .bmp file (format from the extension, any
    // case); PNG keeps alpha, JPEG (quality 90) and BMP are written opaque.
    // false and one error line when empty or not written.
    bool saveImage(const std::string& fileName);

    // --- Drawing ---
    // NOTE: nearest-texel filtering: at natural size and whole-number scales
    // every window pixel is one image pixel, the same on every machine. The
    // pixels are multiplied by the current colour (white draws them as they
    // are); an image with any pixel not fully opaque is blended over what is
    // below (source alpha, one minus source alpha). Fill mode does not apply.
    // An empty image draws nothing.

    // Draw at its own size with its top-left corner at (x, y), drawing units.
    void draw(float x, float y);
    // Draw stretched to w x h drawing units with its top-left corner at (x, y);
    // a negative w or h mirrors it.
    void draw(float x, float y, float w, float h);

    // --- Screen ---
    // Copy the w x h window pixels whose top-left corner is (x, y), y down,
    // from the GL read buffer into an opaque image; w and h must be positive
    // and the rectangle inside the window. NOTE: call it from draw(): the back
    // buffer holds the frame being drawn there, and is undefined after a swap.
    void grabScreen(int x, int y, int w, int h);

    // --- State ---
    int getWidth() const;      // pixels; 0 when empty
    int getHeight() const;     // pixels; 0 when empty
    bool isAllocated() const;  // true when it holds pixels
    // Drop the pixels and delete the texture; the image is empty after.
    void clear();

private:
    void uploadTexture();
    void releaseTexture();

    std::vector<unsigned char> pixels;  // RGBA, 4 bytes a pixel, rows top-down
    int width = 0;                      // pixels
    int height = 0;                     // pixels
    bool bTransparent = false;          // some pixel has alpha < 255: drawn blended
    unsigned int texture = 0;           // GL texture name; 0 until the first draw
    bool bTextureStale = false;         // texture holds older pixels than `pixels`
};

// Save the whole window (ofGetWidth x ofGetHeight pixels, from the GL read
// buffer) to a .png, .jpg/.jpeg or .bmp file, as ofImage::saveImage does.
void ofSaveScreen(const std::string& fileName);

// De-initialise FreeImage if an image was loaded or saved; called by the runner at exit.
void ofCloseFreeImage();
