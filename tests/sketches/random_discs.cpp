// A test sketch that draws at random: every frame a dozen discs at places,
// sizes and greys from ofRandom, every update one line of rand(). Its
// recordings must be the same for a seed and differ between seeds.
#include "ofMain.h"

#include <cstdio>
#include <cstdlib>

class randomDiscsApp : public ofBaseApp {
public:
    void update() override { printf("%d\n", rand()); }
    void draw() override {
        for (int i = 0; i < 12; i++) {
            const int grey = static_cast<int>(ofRandom(256));
            ofSetColor(grey, grey, grey);
            ofCircle(ofRandom(ofGetWidth()), ofRandom(ofGetHeight()), ofRandom(4, 24));
        }
    }
};

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 160, 120, OF_WINDOW);
    ofRunApp(new randomDiscsApp());
}
