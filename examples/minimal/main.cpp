// The smallest sketch: a blue disc follows the pointer. Escape quits.
#include "ofMain.h"

class minimalApp : public ofBaseApp {
public:
    void setup() override { ofSetWindowTitle("minimal"); }
    void draw() override {
        ofSetColor(40, 90, 200);
        ofCircle(mouseX, mouseY, 30);
    }
};

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 640, 480, OF_WINDOW);
    ofRunApp(new minimalApp());  // runs the frame loop; Escape ends the program
}
