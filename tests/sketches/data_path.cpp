// A test sketch that loads its images through the data folder, from
// whatever folder it runs in (tests/data_path_tests.cpp runs it from another;
// its page is in the browser tests): data/badge.png by "badge.png", a file
// that is not there, whose error line names the path tried, and after
// ofSetDataPathRoot("assets") assets/mark.png by "mark.png". It prints what
// each load did and draws both images, at their size and stretched.
#include "ofMain.h"

#include <cstdio>

class dataPathApp : public ofBaseApp {
public:
    void setup() override {
        ofBackground(20, 20, 30);
        report("badge.png", badge);
        report("missing.png", missing);
        ofSetDataPathRoot("assets");
        report("mark.png", mark);
    }

    void draw() override {
        ofSetColor(255, 255, 255);
        badge.draw(10, 10);
        badge.draw(30, 10, badge.getWidth() * 4.0f, badge.getHeight() * 4.0f);
        mark.draw(80, 10);
        mark.draw(100, 10, mark.getWidth() * 6.0f, mark.getHeight() * 6.0f);
    }

private:
    static void report(const char* name, ofImage& image) {
        const bool bLoaded = image.loadImage(name);
        printf("%s %s %d x %d\n", name, bLoaded ? "loaded" : "failed", image.getWidth(), image.getHeight());
    }

    ofImage badge, missing, mark;
};

int main() {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 160, 60, OF_WINDOW);
    ofRunApp(new dataPathApp());
}
