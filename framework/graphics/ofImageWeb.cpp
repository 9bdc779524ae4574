// Image support in the browser: the exit-time hook. There is no FreeImage in
// the page, so there is nothing to de-initialise.
#include "ofImage.h"

void ofCloseFreeImage() {}
