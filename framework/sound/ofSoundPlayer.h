// Sound player. This platform has no sound back-end yet; the class keeps the
// exit-time hook through which an opened sound system would be closed.
#pragma once

class ofSoundPlayer {
public:
    // Close the sound system if one was opened; called by the runner at exit.
    static void closeFmod();
};
