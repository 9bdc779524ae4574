// The drawing of the browser tests' line and point sketch (lines.cpp), which
// the buffered one (buffered_lines.cpp) draws into an off-screen buffer: fans
// of lines 1, 2 and 5 pixels wide at every 15 degrees, from centres that lie
// on, between and beside pixel centres; outlines of width 5; a line strip of
// width 2; points of sizes 1, 3 and 4. The fans turn by 7 degrees a frame, so
// each frame puts the lines' ends elsewhere.
#pragma once

#include "ofMain.h"

inline void drawLineFigures() {
    const float turn = 7.0f * ofGetFrameNum();
    const float widths[] = {1, 2, 5};
    const float centres[][2] = {{80, 80}, {240.5f, 80.5f}, {400.25f, 80.75f}};
    for (int w = 0; w < 3; w++) {
        ofSetLineWidth(widths[w]);
        for (int c = 0; c < 3; c++) {
            ofSetColor(80 + 60 * w, 200 - 50 * c, 120 + 40 * c);
            ofPushMatrix();
            ofTranslate(centres[c][0], centres[c][1] + 150 * w);
            ofRotate(turn);
            for (int a = 0; a < 180; a += 15) {
                ofPushMatrix();
                ofRotate(static_cast<float>(a));
                ofLine(-60, 0, 60, 0);
                ofPopMatrix();
            }
            ofPopMatrix();
        }
    }
    // Outlines and a strip.
    ofNoFill();
    ofSetLineWidth(5);
    ofSetColor(240, 200, 60);
    ofRect(520.5f, 30.25f, 120, 80);
    ofCircle(600, 220, 50);
    ofSetLineWidth(2);
    ofSetColor(90, 220, 240);
    ofBeginShape();
    for (int i = 0; i < 8; i++) ofVertex(500 + 22.5f * i, 330 + (i % 2 ? 35.3f : 0));
    ofEndShape();
    ofFill();
    ofSetLineWidth(1);
    // Points on a grid of quarter pixels.
    const float sizes[] = {1, 3, 4};
    for (int s = 0; s < 3; s++) {
        ofSetPointSize(sizes[s]);
        ofSetColor(255, 120 + 60 * s, 90);
        for (int i = 0; i < 16; i++) ofDrawPoint(520 + 10.25f * i + s * 0.5f, 400 + 20 * s + 0.25f * (i % 4));
    }
    ofSetPointSize(1);
}
