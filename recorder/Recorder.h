// The recording that every NAME-record makes, one per process: its command
// line, the exact clock, the scripted pointer, the frame loop on that clock,
// the frames handed to the outputs, and the outputs' way into place at the
// end. The program's backend drives it: the framework's recording backend
// (RecordingPlatform.cpp), or a bare GLUT program's stand-in for GLUT
// (bench/bare_glut_record.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace recorder {

// --- Start ---
// Starts the recording from the program's command line (kept when the
// program was loaded; the sketch's main reads none): every bad value is told
// in one line and ends the process with status 2, --help prints the usage
// and ends it with 0. Then the work folder is made beside the outputs, the
// sketch's standard output goes to NAME.stdout, the interrupting signals are
// taken, and the end of the process moves the outputs into place. Call it
// once, before the sketch's own exit handlers are registered (ofRunApp).
void start();
const std::string& programName();  // NAME-record, for messages
int seed();                        // --seed

// --- The clock ---
// Microseconds since the epoch: 2026-01-01 00:00:00 UTC at the first frame,
// frame k at k * 1e6 / fps after it.
int64_t wallMicros();

// --- Frames ---
// Makes the GL context, current on this thread, and the frame buffers of
// width x height pixels the frames are drawn into; fails the recording when
// it cannot.
void openFrameBuffers(int width, int height);
int frameWidth();
int frameHeight();
// The display pass has drawn its frame: the first swap of a pass hands it to
// the outputs (read back off the sketch's thread); any other only flushes.
void swap();

// --- The loop ---
struct Loop {
    void (*idle)();                 // one update, before every frame but the first
    void (*frame)();                // one display pass, which swaps once
    void (*pointer)(int x, int y);  // the pointer moved, no button held; null: no pointer
    // Whether the next display pass clears the whole frame before drawing;
    // null: every pass does. Otherwise the frame buffer it draws into first
    // takes the previous frame, as a window's back buffer keeps it.
    bool (*clearsBeforeDrawing)();
};
// Runs the frames on the exact clock: frame 0 right away (the sketch's own
// update came before it), then for each frame k the pointer at its time, one
// idle pass and one display pass. Ends the process with exit(0) once every
// frame is encoded; the outputs move into place after the sketch's exit
// sequence.
[[noreturn]] void run(const Loop& loop);

}  // namespace recorder
