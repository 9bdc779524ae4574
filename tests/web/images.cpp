// The browser tests' image sketch, built natively and as a page with its
// images (DATA, tests/web/CMakeLists.txt): it loads a PNG with partly
// transparent pixels, an opaque PNG, a JPEG, a BMP, a broken PNG, a JPEG cut
// short (refused by its header checks, natively and in the page alike) and a
// file it was not given, printing what each load did, and draws them at their
// own size and stretched, over and under shapes and text, so that the state
// an image changes for its draw (texturing, blending) shows if it is not put
// back. An allocated image has its pixels edited every frame: drawn before the
// edit (the last update's pixels), then edited, updated and drawn again, so a
// renderer that batches draws must draw the first with the old pixels. It
// names its window and hides the pointer; C shows it again, H hides it. P
// saves the first image as pattern-saved.png, B as pattern-saved.bmp.
#include "ofMain.h"

#include <cstdio>

class imagesApp : public ofBaseApp {
public:
    void setup() override {
        ofSetWindowTitle("images");
        ofHideCursor();
        ofBackground(40, 60, 90);
        for (int i = 0; i < kImages; i++) {
            const bool bLoaded = images[i].loadImage(kFiles[i]);
            printf("%s %s %d x %d\n", kFiles[i], bLoaded ? "loaded" : "failed", images[i].getWidth(),
                   images[i].getHeight());
        }
        edited.allocate(kEditedW, kEditedH);
    }

    void draw() override {
        ofFill();
        ofSetColor(230, 120, 40);
        ofRect(10, 10, 300, 60);  // under the transparent image
        for (int i = 0; i < kImages; i++) {
            ofSetColor(255, 255, 255);
            images[i].draw(20 + 110 * i, 20);
            images[i].draw(20 + 110 * i, 100, images[i].getWidth() * 3.0f, images[i].getHeight() * 2.0f);
        }
        ofSetColor(255, 255, 255);
        edited.draw(440, 20);
        editPixels();
        edited.update();
        edited.draw(480, 20);
        edited.draw(520, 20, kEditedW * 2.0f, kEditedH * 2.0f);
        // After the images: untextured, unblended, in their own colours.
        ofSetColor(90, 200, 120);
        ofRect(20, 180, 100, 30);
        ofCircle(200, 200, 20);
        ofSetColor(255, 255, 255, 128);  // blending is off: drawn at full strength
        ofRect(250, 180, 60, 30);
        ofSetColor(250, 250, 210);
        ofDrawBitmapString("images: PNG, JPEG, BMP", 20, 240);
        ofSetColor(40, 40, 40);
        ofTriangle(400, 180, 460, 240, 340, 240);
    }

    void keyPressed(int key) override {
        if (key == 'c') ofShowCursor();
        if (key == 'h') ofHideCursor();
        if (key == 'p') images[0].saveImage("pattern-saved.png");
        if (key == 'b') images[0].saveImage("pattern-saved.bmp");
    }

private:
    // Every pixel a colour of its place and the frame; in odd frames its left
    // column half transparent, so that the image blends in those only.
    void editPixels() {
        for (int y = 0; y < kEditedH; y++) {
            for (int x = 0; x < kEditedW; x++) {
                edited.setColor(x, y, ofColor((x * 10 + edits * 40) % 256, (y * 15 + edits * 25) % 256, 128,
                                              x == 0 && edits % 2 == 1 ? 128 : 255));
            }
        }
        edits++;
    }

    static constexpr int kEditedW = 24, kEditedH = 16;  // pixels
    static constexpr int kImages = 7;
    static constexpr const char* kFiles[kImages] = {"images/pattern.png", "images/opaque.png",
                                                    "images/photo.jpg",   "images/pattern.bmp",
                                                    "images/broken.png",  "images/cut.jpg",
                                                    "images/missing.png"};
    ofImage images[kImages];
    ofImage edited;  // allocated; its pixels edited in every frame
    int edits = 0;   // frames drawn so far
};

int main() {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 700, 260, OF_WINDOW);
    ofRunApp(new imagesApp());
}
