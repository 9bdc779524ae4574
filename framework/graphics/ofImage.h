// Image support: the exit-time hook of the image library.
#pragma once

// De-initialise FreeImage if it was initialised; called by the runner at exit.
void ofCloseFreeImage();
