// Entry point: one 1024 x 768 window and the sketch application. The program
// ends through process exit (Escape), never by returning from ofRunApp.
#include "testApp.h"

#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"

#include <csignal>

int main() {
    // The tail prints every update; a reader that has gone away must not end
    // the program (writes then fail with EPIPE and are ignored).
    signal(SIGPIPE, SIG_IGN);

    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofRunApp(new testApp());
    return 0;
}
