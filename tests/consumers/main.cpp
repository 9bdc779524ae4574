// A sketch of a project outside the tree: a red disc at the pointer on a
// 320 x 240 window. Escape quits.
#include "ofMain.h"

class consumerApp : public ofBaseApp {
public:
    void draw() override {
        ofSetColor(220, 30, 30);
        ofCircle(mouseX, mouseY, 20);
    }
};

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 320, 240, OF_WINDOW);
    ofRunApp(new consumerApp());
}
