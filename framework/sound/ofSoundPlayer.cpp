// Sound player: the exit-time hook of the sound back-end. No sound back-end
// exists on this platform, so the system handle is a stand-in that a future
// back-end would fill when it opens; until then the hook does nothing.
#include "ofSoundPlayer.h"

// Stand-in for a back-end's sound system handle.
struct ofSoundSystem {
    bool bOpen = false;
};

// --- State ---
static bool bFmodInitialized = false;  // a sound system is open; nothing sets it yet
static ofSoundSystem* sys = nullptr;   // the open sound system, when bFmodInitialized

static void closeSoundSystem(ofSoundSystem* system) {
    if (system) system->bOpen = false;
}

void ofSoundPlayer::closeFmod() {
    if (bFmodInitialized) {
        closeSoundSystem(sys);
        bFmodInitialized = false;
    }
}
