// Sanitizer builds only: a dlclose that unloads nothing, linked into every
// executable of that build.
//
// At exit freeglut closes the display and Mesa unloads its driver before the
// leak check runs, so the driver's own leaks are reported from an
// `<unknown module>` that no suppression can name. With every shared object
// kept mapped until the process ends, the one line `leak:swrast_dri.so` in
// lsan.supp matches them, and nothing of ours needs suppressing.

extern "C" int dlclose(void* handle);

extern "C" int dlclose(void*) {
    return 0;  // success, as the real call reports it
}
