// Type, curves, a feedback trail and a mesh of particles.
//
// A word in a TrueType font turns and swells in the middle of the window;
// round it, a Bézier ribbon whose ends follow the pointer is drawn into an
// off-screen buffer that keeps a fading trail of its earlier frames
// (translucent black laid over it each frame, then the ribbon); in front,
// 600 particles (seeded, so every run starts alike) drift on smooth noise as
// one mesh of points, and a soft shape of curve vertices breathes in a
// corner. The wheel makes the ribbon thicker or thinner; a button held makes
// the particles bigger, the space bar held stops them. Escape quits.
#include "ofMain.h"

#include <cstddef>  // size_t
#include <cstdio>

class typographyApp : public ofBaseApp {
public:
    void setup() override {
        ofSetWindowTitle("typography");
        ofBackground(16, 18, 28);
        ofSetFrameRate(60);
        title.load("fonts/DejaVuSans.ttf", 72);
        caption.load("fonts/DejaVuSans.ttf", 16);
        trail.allocate(ofGetWidth(), ofGetHeight());
        trail.begin();
        ofClear(0, 0, 0, 0);
        trail.end();

        ofSeedRandom(7);  // the same particles on every run
        particles.setMode(OF_PRIMITIVE_POINTS);
        for (int i = 0; i < kParticles; i++) {
            const float x = ofRandom(ofGetWidth());
            const float y = ofRandom(ofGetHeight());
            const float warm = ofRandom(1.0f);
            particles.addVertex(x, y);
            particles.addColor(ofColor(255, static_cast<int>(120 + 135 * warm), static_cast<int>(80 * warm)));
        }
    }

    void mouseScrolled(int, int, float, float scrollY) override {
        ribbonWidth = ofClamp(ribbonWidth + scrollY, 1, 8);
    }

    void update() override {
        if (ofGetKeyPressed(' ')) return;
        const float t = ofGetElapsedTimef();
        for (size_t i = 0; i < particles.getNumVertices(); i++) {
            ofPoint p = particles.getVertex(i);
            p.x = ofWrap(p.x + kDrift * ofSignedNoise(p.x * kField, p.y * kField, t * 0.2f), 0, ofGetWidth());
            p.y = ofWrap(p.y + kDrift * ofSignedNoise(p.x * kField + 31.7f, p.y * kField, t * 0.2f), 0,
                         ofGetHeight());
            particles.setVertex(i, p);
        }
    }

    void draw() override {
        const float t = ofGetElapsedTimef();
        const float w = ofGetWidth(), h = ofGetHeight();

        // The trail: last frame's ribbon faded, then this frame's over it.
        trail.begin();
        ofEnableAlphaBlending();
        ofSetColor(0, 0, 0, 24);
        ofRect(0, 0, w, h);
        ofNoFill();
        ofSetLineWidth(ribbonWidth);
        ofSetColor(ofColor::fromHsb(static_cast<float>(ofGetFrameNum() * 3 % 256), 180, 255, 220));
        const float swing = 160 * ofSignedNoise(t * 0.5f);
        ofBezier(mouseX, mouseY, w * 0.3f, h * 0.2f + swing, w * 0.7f, h * 0.8f - swing, w - mouseX, h - mouseY);
        ofFill();
        ofSetLineWidth(1);
        ofDisableAlphaBlending();
        trail.end();
        ofSetColor(255, 255, 255);
        trail.draw(0, 0);

        // A shape of curve vertices that breathes: eight points round a
        // centre (directions as constants: no sine or cosine, so the same
        // with every C library), the curve through them closed by repeating
        // the first ones, the ends control points only.
        static const float dirs[8][2] = {{1, 0},   {0.7071068f, 0.7071068f},   {0, 1},  {-0.7071068f, 0.7071068f},
                                         {-1, 0},  {-0.7071068f, -0.7071068f}, {0, -1}, {0.7071068f, -0.7071068f}};
        ofPushStyle();
        ofEnableAlphaBlending();
        ofSetColor(90, 200, 255, 110);
        const float r = 70 + 20 * ofNoise(t * 0.7f);
        ofBeginShape();
        for (int i = 0; i < 11; i++) {
            const int d = (i + 7) % 8;  // from the last point round to the second again
            const float k = r * (0.8f + 0.4f * ofNoise(d * 1.3f, t * 0.5f));
            ofCurveVertex(140 + k * dirs[d][0], h - 140 + k * dirs[d][1]);
        }
        ofEndShape(true);
        ofPopStyle();

        // The word, turned and swollen about its centre.
        const char* word = "mousesketch";
        const ofRectangle box = title.getStringBoundingBox(word, 0, 0);
        ofPushMatrix();
        ofTranslate(w / 2, h / 2);
        ofRotate(12 * ofSignedNoise(t * 0.3f));
        const float s = 1 + 0.15f * ofNoise(t * 0.4f + 5);
        ofScale(s, s);
        ofSetColor(245, 240, 230);
        title.drawString(word, -box.width / 2 - box.x, -box.height / 2 - box.y);
        ofPopMatrix();

        // The particles, one draw.
        ofSetPointSize(ofGetMousePressed() ? 5 : 3);
        particles.draw();
        ofSetPointSize(1);

        // The caption on a translucent rounded panel.
        char line[64];
        snprintf(line, sizeof line, "typography: a font, curves, a trail, %d particles", kParticles);
        ofPushStyle();
        ofEnableAlphaBlending();
        ofSetColor(0, 0, 0, 140);
        ofRectRounded(8, 8, caption.stringWidth(line) + 16, caption.getLineHeight() + 8, 6);
        ofPopStyle();
        ofSetColor(200, 205, 220);
        caption.drawString(line, 16, 28);
    }

private:
    static constexpr int kParticles = 600;
    static constexpr float kField = 0.004f;  // noise units per pixel
    static constexpr float kDrift = 2.0f;    // pixels per update, at most, per axis

    float ribbonWidth = 3;  // pixels

    ofTrueTypeFont title;
    ofTrueTypeFont caption;
    ofFbo trail;
    ofMesh particles;
};

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofRunApp(new typographyApp());
}
