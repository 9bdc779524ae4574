// Frames as PNG files through libpng, for frames/NNNNN.png: 24-bit RGB, each
// row filtered against the one above and deflated as runs, which keeps a
// 1024 x 768 frame to a few milliseconds and a few kilobytes. The same frame
// always gives the same bytes.
#pragma once

#include <FreeImage.h>

#include <string>

namespace recorder {

// Writes a frame (Pixels.h: RGBA, rows bottom-up; alpha left out) to
// `path`. False, with `why`, when it cannot be written.
bool writeFramePng(FIBITMAP* frame, const std::string& path, std::string& why);

}  // namespace recorder
