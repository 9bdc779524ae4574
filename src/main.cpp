// Entry point: one 1024 x 768 window and the sketch application. The program
// ends through process exit (Escape), never by returning from ofRunApp.
#include "testApp.h"

#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"

#include <fcntl.h>   // open, fcntl
#include <unistd.h>  // STDIN_FILENO .. STDERR_FILENO

#include <csignal>

// A standard stream started closed (`>&-`) would hand its descriptor to the
// next file opened, the X connection among them, and the tail's lines would
// then be written into that. Such a stream is held open on /dev/null.
static void keepStandardStreamsOpen() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
        // open takes the lowest free descriptor: fd itself, as the lower ones are open.
        if (fcntl(fd, F_GETFD) == -1) open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
}

int main() {
    keepStandardStreamsOpen();
    // The tail prints every update; a reader that has gone away must not end
    // the program (writes then fail with EPIPE and are ignored).
    signal(SIGPIPE, SIG_IGN);

    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofRunApp(new testApp());
    return 0;
}
