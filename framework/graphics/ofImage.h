// Images: PNG, JPEG and BMP files loaded into 8-bit RGBA pixels, pixels made
// or edited in memory, drawn as a texture in drawing units, grabbed from the
// window and saved; the screen to a file; and the exit-time hook of the image
// library.
//
// Positions and sizes are drawing units (window pixels after ofSetupScreen,
// origin top-left, y down; the current transforms apply); a pixel's position
// is in image pixels, origin top-left. Files are read and written at once.
// Loading, saving and pixel access need no GL context: the pixels go to GL at
// the first draw; drawing and grabbing need the window's.
#pragma once

#include "ofPixels.h"

#include <string>

// An image's pixels are 8-bit RGBA, rows from the top. A copy has the same
// pixels and a texture of its own, made at its first draw; a move takes the
// pixels and the texture and leaves the source empty, so each texture has one
// owner and is deleted once. The texture is deleted in the GL context it was
// made in (the window's).
class ofImage {
public:
    ofImage() = default;
    ofImage(const ofImage& other);
    ofImage& operator=(const ofImage& other);
    ofImage(ofImage&& other) noexcept;
    ofImage& operator=(ofImage&& other) noexcept;
    ~ofImage();

    // --- Files --- (on failure: false, one OF_ERROR line naming the file)
    // NOTE: the header is read before anything is decoded, and refused are: a
    // size that is not positive, over 32768 pixels a side or over 256 MiB of
    // RGBA pixels (width x height x 4; 8192 x 8192 is the largest square); a
    // file shorter than its header's pixels need (a BMP's rows, the least data
    // deflate can hold a PNG's rows in); a JPEG that does not reach its
    // end-of-image marker.

    // Load a PNG, JPEG or BMP file, the format read from its contents; empty
    // on failure. The file is ofToDataPath(fileName) (ofUtils.h: a relative
    // name is looked for in the data folder first), and a line of failure names that.
    bool loadImage(const std::string& fileName);
    // Save as .png (with alpha), .jpg/.jpeg (quality 90, opaque) or .bmp (opaque), by the extension in any case.
    // The name is taken as it is, relative to the working folder (not the data
    // folder: ofToDataPath(name) saves there).
    // The file is replaced whole: written beside it under a hidden name, then
    // renamed over it; it gets the mode of a new file (0666 less the umask).
    // A failed save leaves an old file as it was, and nothing else.
    bool saveImage(const std::string& fileName);

    // --- Pixels ---
    // NOTE: the texture keeps the pixels it was last filled with: edits made
    // through getPixels() or setColor() show at the first draw after update()
    // (or at the image's first draw, which makes the texture). The other
    // calls that change the pixels (load, allocate, setFromPixels, grab, an
    // assignment) need none.

    // Make the image w x h transparent black pixels; refused as ofPixels::allocate
    // refuses (the limits are loadImage's), in one OF_ERROR line, leaving it empty.
    void allocate(int w, int h);
    // Copy `pixels` in as RGBA: 3 channels with alpha 255, 1 channel as grey
    // (v, v, v, 255). Empty pixels empty the image.
    void setFromPixels(const ofPixels& pixels);
    // The image's own pixels, writable. Given a new size through it (an
    // allocate, an assignment), draw(x, y) takes that size at once, the
    // texture's pixels stretched until update(); given 1 or 3 channels, they
    // are made RGBA when a draw or save reads them.
    ofPixels& getPixels();
    const ofPixels& getPixels() const;
    // Pixel (x, y) as ofPixels::getColor gives it: transparent black outside.
    ofColor getColor(int x, int y) const;
    // Set pixel (x, y) as ofPixels::setColor does; nothing outside. Shows after update().
    void setColor(int x, int y, const ofColor& color);
    // The pixels changed: the next draw fills the texture again, drawn
    // blended when some pixel is now not opaque. Costs one upload of the
    // pixels at that draw.
    void update();

    // --- Drawing ---
    // NOTE: nearest-texel filtering, so at natural size and whole-number scales
    // each window pixel is one image pixel, the same on every machine. The
    // pixels are multiplied by the current colour (white draws them as they
    // are); an image with any pixel not fully opaque is blended over what is
    // below (source alpha, one minus source alpha), else drawn opaque. Fill
    // mode does not apply; an empty image draws nothing. An image with a side
    // over GL's texture limit (GL_MAX_TEXTURE_SIZE) draws nothing either, with
    // one OF_ERROR line at its first draw.

    // Draw at its own size, top-left corner at (x, y) in drawing units.
    void draw(float x, float y);
    // Draw stretched to w x h drawing units, top-left corner at (x, y); a negative w or h mirrors it.
    void draw(float x, float y, float w, float h);

    // --- Screen ---
    // NOTE: reads the GL read buffer, the back buffer: call it from draw(),
    // where that holds the frame being drawn (after a swap it is undefined).

    // Copy the w x h window pixels with top-left corner (x, y), y down, into an
    // opaque image. A rectangle partly outside the window gives the part
    // inside, at that part's size (getWidth, getHeight). w or h not positive,
    // or no pixel in the window: one OF_ERROR line, and the image is empty.
    void grabScreen(int x, int y, int w, int h);

    // --- State ---
    int getWidth() const;      // Width in pixels; 0 when empty.
    int getHeight() const;     // Height in pixels; 0 when empty.
    bool isAllocated() const;  // True when it holds pixels.
    // Drop the pixels and delete the texture: the image is empty.
    void clear();

private:
    friend class ofMesh;  // draws with the image's texture
    // The texture, filled with the current pixels, for a draw; 0 when the
    // image draws nothing (empty, or over GL's texture limit).
    unsigned textureForDrawing();
    void makeRgba();
    void pixelsChanged(bool bOpaque);
    void uploadTexture();
    void releaseTexture();

    ofPixels pixels;                    // RGBA, rows top-down (but after a change of channels through getPixels)
    bool bTransparent = false;          // some pixel of the texture has alpha < 255: drawn blended
    bool bKnownOpaque = false;          // the next upload's pixels are all opaque: no scan for bTransparent
    unsigned int texture = 0;           // GL texture name; 0 until the first draw
    bool bTextureStale = false;         // the texture holds older pixels than `pixels`
    bool bOverTextureLimit = false;     // a side passes GL_MAX_TEXTURE_SIZE: said once, never drawn
};

// Save the whole window (ofGetWidth x ofGetHeight pixels, from the GL read buffer) as ofImage::saveImage does.
void ofSaveScreen(const std::string& fileName);

// De-initialise FreeImage if an image was loaded or saved; called by the runner at exit.
void ofCloseFreeImage();
