// The browser tests' blending sketch, built natively and as a page: for each
// blend mode, translucent and opaque squares, discs and lines over bands of
// known colours, and a style pushed, changed and popped between them. The
// page must give the native pixels (under SwiftShader, which blends in
// floating point, within one step a channel).
#include "ofMain.h"

class blendApp : public ofBaseApp {
public:
    void setup() override { ofBackground(40, 40, 40); }

    void draw() override {
        // Bands to blend over.
        const int bands[][3] = {{230, 230, 230}, {200, 60, 60}, {60, 200, 90}, {40, 80, 220}};
        for (int i = 0; i < 4; i++) {
            ofSetColor(bands[i][0], bands[i][1], bands[i][2]);
            ofRect(0, 20 + 70.0f * i, 640, 60);
        }
        const ofBlendMode modes[] = {OF_BLENDMODE_DISABLED, OF_BLENDMODE_ALPHA, OF_BLENDMODE_ADD,
                                     OF_BLENDMODE_SUBTRACT, OF_BLENDMODE_MULTIPLY, OF_BLENDMODE_SCREEN};
        const float shift = static_cast<float>(ofGetFrameNum() % 7);
        for (int m = 0; m < 6; m++) {
            ofPushStyle();
            ofEnableBlendMode(modes[m]);
            const float x = 20 + 100.0f * m + shift;
            ofSetColor(255, 160, 40, 128);
            ofRect(x, 10, 60, 280);
            ofSetColor(40, 160, 255, 255);
            ofCircle(x + 30, 150, 24);
            ofSetColor(250, 250, 120, 200);
            ofSetLineWidth(3);
            ofLine(x, 300, x + 60, 20);
            ofPopStyle();  // back to blending off, width 1
        }
        ofSetColor(255, 255, 255, 100);  // blending is off again: full strength
        ofRect(20, 300, 100, 10);
    }
};

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 640, 320, OF_WINDOW);
    ofRunApp(new blendApp());
}
