// The browser tests' line and point sketch, built natively and as a page:
// the figures of line_drawing.h, straight into the window. WebGL has lines
// one pixel wide on most browsers and rasterises its own way: the page must
// still cover the very pixels GL covers natively.
#include "line_drawing.h"

class linesApp : public ofBaseApp {
public:
    void setup() override { ofBackground(30, 30, 40); }
    void draw() override { drawLineFigures(); }
};

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 700, 480, OF_WINDOW);
    ofRunApp(new linesApp());
}
