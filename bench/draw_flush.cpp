// The recorder without its outputs, for the benchmark's bound on recording:
// linked before the recorder's library, these definitions of the Encoder
// stand in for recorder/Encoder.cpp (whose object the linker then leaves
// out), and glReadPixels is wrapped to do nothing. What remains is the
// recorder's own loop on its exact clock: the pointer, one update, the
// frame drawn and flushed. Its outputs are empty files.
#include "Encoder.h"

#include <GL/gl.h>

#include <cstdio>

extern "C" void __wrap_glReadPixels(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) {}

namespace recorder {

Encoder::~Encoder() {
    for (Slot& slot : slots)
        if (slot.frame) FreeImage_Unload(slot.frame);
}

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
    slots.resize(1);
    slots[0].frame = FreeImage_Allocate(s.width, s.height, 32);
    return slots[0].frame != nullptr;
}

FIBITMAP* Encoder::buffer() {
    return slots[0].frame;
}

void Encoder::submit(FIBITMAP*) {}

bool Encoder::finish(std::string&) {
    return true;
}

}  // namespace recorder
