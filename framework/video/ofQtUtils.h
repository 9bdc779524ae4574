// Movie back-end utilities. This platform has no movie back-end yet; the
// module keeps the exit-time hook through which an opened one would be closed.
#pragma once

// Close the movie back-end if it was opened; called by the runner at exit.
void closeQuicktime();
