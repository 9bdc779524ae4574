// The core event hub: one event per kind of application call, broadcast by the
// runner and the window right after that call, with the same values and a
// null sender. Each broadcast point owns one long-lived record and passes it
// by reference, so every listener of a broadcast sees the same record.
#pragma once

#include "ofEventUtils.h"

// --- Argument records --- (plain records, zeroed at construction)
struct ofEventArgs {};

struct ofResizeEventArgs {
    int width = 0;   // new drawing-area width in pixels
    int height = 0;  // new drawing-area height in pixels
};

struct ofKeyEventArgs {
    int key = 0;  // 0..255 characters; 256..511 special keys (GLUT code | 0x100)
};

struct ofMouseEventArgs {
    int x = 0;       // window pixels, origin top-left
    int y = 0;
    int button = 0;  // GLUT button number; never written by the mouse-moved broadcast
    float scrollX = 0;  // the mouse-scrolled broadcast's alone: the notch, -1 left, +1 right
    float scrollY = 0;  // +1 up, -1 down
};

struct ofAudioEventArgs {
    float* buffer = nullptr;
    int frames = 0;
    int channels = 0;
};

// --- The hub --- (members 0..10 follow ofBaseApp's operations; the audio
// events are declared but never broadcast; the wheel's came last)
class ofCoreEvents {
public:
    ofEvent<ofEventArgs> setup;
    ofEvent<ofEventArgs> update;
    ofEvent<ofEventArgs> draw;
    ofEvent<ofEventArgs> exit;
    ofEvent<ofResizeEventArgs> windowResized;
    ofEvent<ofKeyEventArgs> keyPressed;
    ofEvent<ofKeyEventArgs> keyReleased;
    ofEvent<ofMouseEventArgs> mouseMoved;
    ofEvent<ofMouseEventArgs> mouseDragged;
    ofEvent<ofMouseEventArgs> mousePressed;
    ofEvent<ofMouseEventArgs> mouseReleased;  // both forms of mouseReleased
    ofEvent<ofAudioEventArgs> audioReceived;
    ofEvent<ofAudioEventArgs> audioRequested;
    ofEvent<ofMouseEventArgs> mouseScrolled;  // after the press of a wheel button and its broadcast
};

// The one hub, defined by the runner; constructed before main runs and
// destroyed after the exit callback, so the exit broadcast finds it alive.
extern ofCoreEvents ofEvents;
