// The recorder without its read-back and outputs, for the benchmark's bound
// on recording: linked ahead of the recorder's library, these definitions of
// the Reader and the Encoder stand in for recorder/Reader.cpp and
// recorder/Encoder.cpp (whose objects the linker then leaves out). What
// remains is the recorder's own loop on its exact clock: the pointer, one
// update, the frame drawn into its frame buffer and flushed, the next frame
// buffer. Its outputs are empty files.
#define GL_GLEXT_PROTOTYPES  // glDeleteSync (GL 3.2)
#include "Encoder.h"
#include "FrameBuffers.h"
#include "Reader.h"

#include <cstdio>

namespace recorder {

// --- Reader --- (a frame is taken at once, and nothing is read)
Reader::~Reader() {}

void Reader::start(const FrameBuffers&, Encoder&) {}

void Reader::read(size_t, GLsync drawn) {
    glDeleteSync(drawn);
}

void Reader::waitFree(size_t) {}

bool Reader::ok(std::string&) {
    return true;
}

void Reader::finish() {}

// --- Encoder --- (empty outputs)
Encoder::~Encoder() {}

bool Encoder::start(const Settings& settings, std::string& error) {
    s = settings;
    for (const char* ext : {".gif", ".png"}) {
        FILE* f = fopen((s.dir + "/" + s.name + ext).c_str(), "wb");
        if (!f) {
            error = "cannot write " + s.dir + "/" + s.name + ext;
            return false;
        }
        fclose(f);
    }
    return true;
}

bool Encoder::finish(std::string&) {
    return true;
}

}  // namespace recorder
