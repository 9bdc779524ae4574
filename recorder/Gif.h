// The looping GIF of a recording, built frame by frame: each frame after the
// first holds only the rectangle that changed since the one before (left in
// place), with its exact colours when it has 256 or fewer, else a
// Wu-quantised palette. FreeImage encodes each frame; GifFile joins them.
// Frames are encoded independently of each other, so several threads can
// encode at once; the file takes them in order.
#pragma once

#include <FreeImage.h>

#include <cstdio>
#include <string>
#include <vector>

namespace recorder {

// The bytes of frame `frame` of the GIF (24- or 32-bit, rows bottom-up, in
// a frame's order (Pixels.h), the same size as `previous`), shown for
// delayCs centiseconds: with the file's
// head (header, screen descriptor, colour table, loop extension) when there
// is no previous frame, else the frame's own blocks only. The alpha byte of
// a 32-bit frame is ignored. False when FreeImage fails.
bool encodeGifFrame(FIBITMAP* frame, FIBITMAP* previous, int delayCs, std::vector<BYTE>& bytes);

// The i-th frame's delay at `fps`, in centiseconds: the delays' running sum
// stays the rounded exact time, so the GIF keeps the recording's pace.
int gifDelayCs(long i, int fps);

class GifFile {
public:
    ~GifFile();
    bool open(const std::string& path);
    // Appends the bytes of the next frame.
    bool append(const std::vector<BYTE>& bytes);
    bool close();  // writes the trailer; false when any write failed

private:
    FILE* file = nullptr;
    bool bOk = true;
};

}  // namespace recorder
