// The browser tests' line sketch drawn through an off-screen buffer, built
// natively and as a page: the figures of line_drawing.h into a buffer of the
// window's size, cleared to the background each frame, then the buffer drawn
// at the window's origin. Natively the rasteriser draws into a buffer with
// its rows bottom-up, the window's top-down, so ties between pixels fall
// otherwise there: the page must still cover the very pixels GL covers.
#include "line_drawing.h"

class bufferedLinesApp : public ofBaseApp {
public:
    void setup() override {
        ofBackground(30, 30, 40);
        buffer.allocate(700, 480);
    }

    void draw() override {
        buffer.begin();
        ofClear(30, 30, 40, 255);
        drawLineFigures();
        buffer.end();
        ofSetColor(255, 255, 255);
        buffer.draw(0, 0);
    }

private:
    ofFbo buffer;
};

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 700, 480, OF_WINDOW);
    ofRunApp(new bufferedLinesApp());
}
