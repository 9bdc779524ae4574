// A test sketch that draws with rand() alone and so links nothing of ofMath:
// a disc at a place from rand() every frame, its place printed every update.
// The recorder seeds rand() itself here.
#include "ofMain.h"

#include <cstdio>
#include <cstdlib>

class randDiscApp : public ofBaseApp {
public:
    void update() override {
        x = rand() % ofGetWidth();
        y = rand() % ofGetHeight();
        printf("%d %d\n", x, y);
    }
    void draw() override { ofCircle(x, y, 10); }

private:
    int x = 0, y = 0;
};

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 160, 120, OF_WINDOW);
    ofRunApp(new randDiscApp());
}
