// The browser tests' font sketch, built natively and as a page with DejaVu
// Sans (DATA, tests/web/CMakeLists.txt): it loads the font at two sizes, a
// file it was not given and a size of 0, printing what each load did and the
// metrics of a few strings, and draws text at natural size opaque and
// blended, accented Latin-1 and characters rasterised on their first use,
// text scaled twice and turned a quarter (where every rasteriser samples the
// same texels), and a font that never loaded (its one error line),
// then a shape, which must be neither textured nor blended.
#include "ofMain.h"

#include <cstdio>

class fontsApp : public ofBaseApp {
public:
    void setup() override {
        ofSetWindowTitle("fonts");
        ofBackground(30, 40, 60);
        load(small, "fonts/DejaVuSans.ttf", 14);
        load(large, "fonts/DejaVuSans.ttf", 32);
        load(never, "fonts/missing.ttf", 14);
        load(never, "fonts/DejaVuSans.ttf", 0);
        for (const char* text : kMeasured) {
            const ofRectangle box = large.getStringBoundingBox(text, 10, 50);
            printf("\"%s\": width %g, height %g at 14; box %g %g %g %g at 32\n", text, small.stringWidth(text),
                   small.stringHeight(text), box.x, box.y, box.width, box.height);
        }
    }

    void draw() override {
        ofSetColor(255, 255, 255);
        small.drawString("DejaVu Sans at 14 pixels: the quick brown fox jumps over the lazy dog.", 10, 24);
        ofSetColor(250, 200, 90);
        large.drawString(u8"Ça déjà vu, naïve Zoë — Ωμέγα", 10, 66);
        ofSetColor(120, 220, 255, 140);
        large.drawString("Translucent,\nover two lines", 10, 110);
        ofFill();
        ofSetColor(200, 60, 60);
        ofRect(400, 80, 200, 60);
        ofSetColor(255, 255, 255, 180);
        large.drawString("over red", 410, 122);

        ofSetColor(230, 230, 230);
        ofPushMatrix();
        ofTranslate(10, 220, 0);
        ofScale(2, 2, 1);
        small.drawString("Scaled twice", 0, 0);
        ofPopMatrix();
        ofPushMatrix();
        ofTranslate(560, 290, 0);
        ofRotateZ(-90);
        small.drawString("Turned", 0, 0);
        ofPopMatrix();
        never.drawString("never drawn", 10, 280);

        // After the text: untextured and unblended, in its own colour.
        ofSetColor(90, 200, 120, 128);
        ofRect(620, 250, 60, 30);
    }

private:
    static void load(ofTrueTypeFont& font, const char* file, int size) {
        const bool bLoaded = font.load(file, size);
        printf("%s at %d %s: line height %g\n", file, size, bLoaded ? "loaded" : "failed", font.getLineHeight());
    }

    static constexpr const char* kMeasured[] = {"Hello", "  spaced  ", u8"naïve Ω", "two\nlines", ""};
    ofTrueTypeFont small, large, never;
};

int main() {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 700, 300, OF_WINDOW);
    ofRunApp(new fontsApp());
}
