// The browser tests' off-screen buffer and mesh sketch, built natively and
// as a page: a buffer holding a feedback trail (faded each frame by a
// translucent black rectangle, a disc and a wide line drawn over it), shown
// at its size and stretched; meshes of every mode in colours of their own
// and one of points of many colours; a textured mesh; lines shaded from end
// to end, in the buffer and in the window. The page must give the native
// pixels.
#include "ofMain.h"

class buffersApp : public ofBaseApp {
public:
    void setup() override {
        ofBackground(25, 30, 45);
        trail.allocate(200, 120);
        trail.begin();
        ofClear(0, 0, 0, 255);
        trail.end();
        const float pts[][2] = {{0, 0}, {40, 6}, {34, 44}, {6, 38}, {24, 58}, {52, 50}};
        const ofPrimitiveMode modes[] = {OF_PRIMITIVE_POINTS,    OF_PRIMITIVE_LINES,          OF_PRIMITIVE_LINE_STRIP,
                                         OF_PRIMITIVE_LINE_LOOP, OF_PRIMITIVE_TRIANGLES,      OF_PRIMITIVE_TRIANGLE_STRIP,
                                         OF_PRIMITIVE_TRIANGLE_FAN};
        for (int m = 0; m < 7; m++) {
            meshes[m].setMode(modes[m]);
            for (const auto& p : pts) meshes[m].addVertex(p[0], p[1]);
        }
        stars.setMode(OF_PRIMITIVE_POINTS);
        for (int i = 0; i < 60; i++) {
            const float x = static_cast<float>((i * 37) % 200), y = static_cast<float>((i * 53) % 70);
            stars.addVertex(x + 0.25f * (i % 4), y);
            stars.addColor(ofColor((i * 41) % 256, (i * 67) % 256, 200));
        }
        shaded.setMode(OF_PRIMITIVE_LINES);
        for (int i = 0; i < 5; i++) {
            // Steep and shallow, so that the colour steps along rows and along columns.
            shaded.addVertex(8 + 9.25f * i, 4);
            shaded.addColor(ofColor(250, 30, 30));
            shaded.addVertex(14 + 7.5f * i + (i == 4 ? 120 : 0), 100.5f - (i == 4 ? 70 : 0));
            shaded.addColor(ofColor(30, 60, 250));
        }
        tile.allocate(4, 4);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) tile.setColor(x, y, ofColor(60 * x, 60 * y, 220, 255));
        tile.update();
        quad.setMode(OF_PRIMITIVE_TRIANGLE_FAN);
        const float corners[][4] = {{0, 0, 0, 0}, {48, 0, 1, 0}, {48, 48, 1, 1}, {0, 48, 0, 1}};
        for (const auto& c : corners) {
            quad.addVertex(c[0], c[1]);
            quad.addTexCoord(c[2], c[3]);
        }
    }

    void draw() override {
        const int f = ofGetFrameNum();
        trail.begin();
        ofEnableAlphaBlending();
        ofSetColor(0, 0, 0, 60);
        ofRect(0, 0, 200, 120);
        ofDisableAlphaBlending();
        ofSetColor(255, 200, 80);
        ofCircle(20 + 13.0f * f, 60, 12);
        ofSetLineWidth(4);
        ofSetColor(120, 220, 255);
        ofLine(0, 110 - 7.0f * f, 200, 10 + 5.0f * f);
        ofSetLineWidth(3);
        shaded.draw();
        ofSetLineWidth(1);
        trail.end();
        ofSetColor(255, 255, 255);
        trail.draw(10, 10);
        trail.draw(220, 10, 400, 240);

        const ofColor colours[] = {ofColor(250, 90, 90),  ofColor(90, 250, 90),   ofColor(90, 90, 250),
                                   ofColor(250, 250, 90), ofColor(250, 90, 250), ofColor(90, 250, 250),
                                   ofColor(240, 240, 240)};
        ofSetPointSize(3);
        ofSetLineWidth(2);
        for (int m = 0; m < 7; m++) {
            ofPushMatrix();
            ofTranslate(10 + 80.0f * m, 270.5f);
            ofSetColor(colours[m]);
            meshes[m].draw();
            ofPopMatrix();
        }
        ofSetLineWidth(1);
        ofPushMatrix();
        ofTranslate(10, 350);
        stars.draw();
        ofPopMatrix();
        ofSetPointSize(1);
        ofSetColor(255, 255, 255);
        ofPushMatrix();
        ofTranslate(250, 350);
        quad.draw(tile);
        ofPopMatrix();
        ofPushMatrix();
        ofTranslate(305, 335);
        ofSetLineWidth(3);
        shaded.draw();
        ofSetLineWidth(1);
        ofPopMatrix();
    }

private:
    ofFbo trail;
    ofMesh meshes[7];
    ofMesh stars;
    ofImage tile;
    ofMesh quad;
    ofMesh shaded;
};

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 640, 440, OF_WINDOW);
    ofRunApp(new buffersApp());
}
