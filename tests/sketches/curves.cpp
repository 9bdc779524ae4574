// A test sketch of the curves: Bezier and Catmull-Rom outlines at two line
// widths and two resolutions, rounded rectangles filled and outlined, and a
// filled shape of Bezier and curve vertices (through the tessellator), for
// the browser tests to compare with the native frames.
#include "ofMain.h"

class curvesApp : public ofBaseApp {
public:
    void setup() override { ofBackground(20, 20, 30); }

    void draw() override {
        ofSetColor(240, 200, 60);
        ofBezier(20, 120, 60, 10, 160, 10, 190, 110);
        ofSetLineWidth(3);
        ofSetCurveResolution(6);
        ofCurve(0, 300, 30, 150, 170, 180, 300, 20);
        ofSetLineWidth(1);
        ofSetCurveResolution(20);

        ofSetColor(80, 180, 230);
        ofRectRounded(220, 20, 150, 80, 24);
        ofNoFill();
        ofSetColor(230, 90, 120);
        ofRectRounded(220, 120, 150, 60, 12.5f);
        ofFill();

        ofSetColor(120, 220, 120);
        ofBeginShape();
        ofVertex(40, 200);
        ofBezierVertex(80, 160, 140, 160, 180, 200);
        ofCurveVertex(180, 200);
        ofCurveVertex(180, 200);
        ofCurveVertex(150, 280);
        ofCurveVertex(70, 260);
        ofCurveVertex(40, 200);
        ofCurveVertex(40, 200);
        ofEndShape(true);
    }
};

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 400, 300, OF_WINDOW);
    ofRunApp(new curvesApp());
}
