// A noise field with particles drifting through it, from a fixed seed.
//
// Behind, a grid of rectangles whose shades follow smooth noise that slowly
// changes with time; over it, 400 particles placed at random (seeded, so
// every run starts alike) that flow along the same noise. The pointer pushes them away. The title and the frame
// rate are drawn as text; S saves the screen as generative-NNNNN.png (the
// frame number) in the working folder. Escape quits.
#include "ofMain.h"

#include <cmath>  // sqrt, exact on every machine
#include <cstdio>
#include <vector>

class generativeApp : public ofBaseApp {
public:
    void setup() override {
        ofSetWindowTitle("generative");
        ofBackground(12, 14, 22);
        ofSetFrameRate(60);
        ofSeedRandom(2026);  // the same particles on every run
        for (Particle& p : particles) {
            p.x = ofRandom(ofGetWidth());
            p.y = ofRandom(ofGetHeight());
            p.hue = ofRandom(0.2f, 1.0f);
        }
    }

    void update() override {
        const float t = ofGetElapsedTimef();
        for (Particle& p : particles) {
            // The field's flow at the particle: two noises, offset so they differ.
            // (No sine or cosine: the drift is the same with every C library.)
            p.x += kSpeed * ofSignedNoise(p.x * kFieldScale, p.y * kFieldScale, t * 0.1f);
            p.y += kSpeed * ofSignedNoise(p.x * kFieldScale + 17.3f, p.y * kFieldScale, t * 0.1f);
            const float dx = p.x - mouseX, dy = p.y - mouseY;
            const float d2 = dx * dx + dy * dy;
            if (d2 < kPushRadius * kPushRadius && d2 > 0) {
                const float d = std::sqrt(d2);
                const float push = kSpeed * (1 - d / kPushRadius) * 3;
                p.x += push * dx / d;
                p.y += push * dy / d;
            }
            // Wrap round the edges.
            if (p.x < 0) p.x += ofGetWidth();
            if (p.x >= ofGetWidth()) p.x -= ofGetWidth();
            if (p.y < 0) p.y += ofGetHeight();
            if (p.y >= ofGetHeight()) p.y -= ofGetHeight();
        }
    }

    void draw() override {
        const float t = ofGetElapsedTimef();
        // The field itself, cell by cell.
        ofFill();
        for (int row = 0; row * kCell < ofGetHeight(); row++) {
            for (int col = 0; col * kCell < ofGetWidth(); col++) {
                const float n = ofNoise(col * kCell * kFieldScale, row * kCell * kFieldScale, t * 0.1f);
                const float shade = ofMap(n, 0.3f, 0.7f, 0, 1, true);  // most of the noise lies in 0.3..0.7
                ofSetColor(static_cast<int>(16 + 80 * shade), static_cast<int>(24 + 96 * shade),
                           static_cast<int>(48 + 140 * shade));
                ofRect(col * kCell + 1, row * kCell + 1, kCell - 2, kCell - 2);
            }
        }
        for (const Particle& p : particles) {
            ofSetColor(255, static_cast<int>(255 * p.hue), static_cast<int>(120 * p.hue));
            ofCircle(p.x, p.y, 3);
        }

        ofSetColor(0, 0, 0);
        ofRect(8, 8, 320, 40);
        ofSetColor(255, 255, 255);
        ofDrawBitmapString("generative: noise field, 400 particles", 14, 24);
        char line[64];
        snprintf(line, sizeof line, "%.0f fps  S saves a PNG", ofGetFrameRate());
        ofDrawBitmapString(line, 14, 40);

        // Saved here, after drawing, so the file holds this frame.
        if (bSave) {
            char name[32];
            snprintf(name, sizeof name, "generative-%05d.png", ofGetFrameNum());
            ofSaveScreen(name);
            printf("saved %s\n", name);
            bSave = false;
        }
    }

    void keyPressed(int key) override {
        if (key == 's' || key == 'S') bSave = true;
    }

private:
    struct Particle {
        float x, y;  // window pixels
        float hue;   // 0.2..1: from red to yellow
    };
    static constexpr int kParticles = 400;
    static constexpr int kCell = 32;              // grid cell, pixels
    static constexpr float kFieldScale = 0.003f;  // noise units per pixel: features some 330 pixels across
    static constexpr float kSpeed = 3.0f;          // pixels per update, at most, per axis
    static constexpr float kPushRadius = 90;      // of the pointer, pixels

    std::vector<Particle> particles = std::vector<Particle>(kParticles);
    bool bSave = false;  // S was pressed: save the next frame
};

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofRunApp(new generativeApp());
}
