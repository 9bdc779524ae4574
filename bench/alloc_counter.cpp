// Allocation counting for the benchmark's counted variants (mousesketch_counted,
// bare_mouse_counted). Replaces the global operator new/delete and the malloc
// family, and marks a frame at every buffer swap (the executables are linked
// with -Wl,--wrap=glutSwapBuffers). After a warm-up it records, for a fixed
// number of frames, every allocation the main thread makes, by kind, size and
// calling code, and counts those of other threads; the report goes to stderr
// at process exit, lines prefixed "alloc:".
//
// Environment: MOUSESKETCH_ALLOC_WARMUP (frames skipped, default 200),
// MOUSESKETCH_ALLOC_FRAMES (frames measured, default 1000),
// MOUSESKETCH_ALLOC_TRACE=1 (a backtrace of every allocation of the first
// measured frame, for finding where an allocation comes from).
#include <cxxabi.h>    // abi::__cxa_demangle, for the report
#include <dlfcn.h>     // dladdr
#include <execinfo.h>  // backtrace
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
void __real_glutSwapBuffers();
void __wrap_glutSwapBuffers();
}

namespace {

// --- Constants ---
enum Kind { kNew, kMalloc, kKinds };
const char* const kKindNames[kKinds] = {"operator new/new[]", "malloc/calloc/realloc/memalign"};
const int kMaxSites = 256;  // distinct (kind, caller, size) triples recorded

// --- State ---
struct Site {
    Kind kind;
    void* caller;  // return address into the allocating code
    size_t size;   // bytes requested
    long count;    // allocations over the measured frames
    char where[256];  // the caller by name, resolved when the measurement ends
};

pthread_t mainThread;                  // the thread that ran static initialisation: the frame loop's
bool bMainKnown = false;               // mainThread is set
long warmupFrames = 200;               // frames before counting starts
long measuredFrames = 1000;            // frames counted
bool bTrace = false;                   // backtrace each allocation of the first measured frame
long swaps = 0;                        // buffer swaps so far
bool bCounting = false;                // inside the measured frames
long frameAllocs[kKinds] = {0, 0};     // main-thread allocations in the current frame
long frameFrees = 0;                   // main-thread frees in the current frame
long minPerFrame[kKinds] = {-1, -1};   // over the measured frames
long maxPerFrame[kKinds] = {0, 0};
long totalAllocs[kKinds] = {0, 0};
long totalFrees = 0;
long framesDone = 0;                   // measured frames completed
Site sites[kMaxSites];
int numSites = 0;
long droppedSites = 0;                 // allocations whose site did not fit the table
std::atomic<long> otherThreadAllocs{0};  // allocations of any other thread while counting
__thread bool bInHook = false;         // the hook itself is allocating (backtrace, report)

bool onMainThread() {
    return bMainKnown && pthread_equal(pthread_self(), mainThread);
}

void record(Kind kind, void* caller, size_t size) {
    if (!bCounting || bInHook) return;
    if (!onMainThread()) {
        otherThreadAllocs.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    frameAllocs[kind]++;
    int i = 0;
    while (i < numSites && !(sites[i].kind == kind && sites[i].caller == caller && sites[i].size == size)) i++;
    if (i == numSites) {
        if (numSites == kMaxSites) {
            droppedSites++;
            i = -1;
        } else {
            sites[numSites++] = Site{kind, caller, size, 0, {0}};
        }
    }
    if (i >= 0) sites[i].count++;
    if (bTrace && framesDone == 0) {
        bInHook = true;
        void* frames[16];
        const int n = backtrace(frames, 16);
        fprintf(stderr, "alloc-trace: %s of %zu bytes\n", kKindNames[kind], size);
        backtrace_symbols_fd(frames, n, STDERR_FILENO);
        bInHook = false;
    }
}

void recordFree(void* p) {
    if (p && bCounting && !bInHook && onMainThread()) frameFrees++;
}

long envLong(const char* name, long fallback) {
    const char* s = getenv(name);
    return s && *s ? strtol(s, nullptr, 10) : fallback;
}

// Where an address lies: the nearest exported symbol and its object file.
void describe(void* address, char* out, size_t outSize) {
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname) {
        snprintf(out, outSize, "%p", address);
        return;
    }
    const char* file = strrchr(info.dli_fname, '/');
    file = file ? file + 1 : info.dli_fname;
    if (!info.dli_sname) {
        snprintf(out, outSize, "%s+%#lx", file,
                 static_cast<unsigned long>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase)));
        return;
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    snprintf(out, outSize, "%s (%s)", status == 0 && demangled ? demangled : info.dli_sname, file);
    free(demangled);
}

void report() {
    bInHook = true;
    if (framesDone < measuredFrames) {
        fprintf(stderr, "alloc: incomplete: %ld of %ld measured frames after %ld warm-up frames\n", framesDone,
                measuredFrames, warmupFrames);
        return;
    }
    fprintf(stderr, "alloc: main thread, frames %ld..%ld (%ld frames, one idle and one display pass each)\n",
            warmupFrames + 1, warmupFrames + measuredFrames, measuredFrames);
    for (int k = 0; k < kKinds; k++) {
        fprintf(stderr, "alloc:   %s: %.2f per frame (min %ld, max %ld)\n", kKindNames[k],
                static_cast<double>(totalAllocs[k]) / measuredFrames, minPerFrame[k], maxPerFrame[k]);
        for (int i = 0; i < numSites; i++) {
            if (sites[i].kind != k) continue;
            fprintf(stderr, "alloc:     %6.2f x %5zu B  from %s\n",
                    static_cast<double>(sites[i].count) / measuredFrames, sites[i].size, sites[i].where);
        }
    }
    if (droppedSites) fprintf(stderr, "alloc:   (%ld allocations at sites beyond the table)\n", droppedSites);
    fprintf(stderr, "alloc:   frees: %.2f per frame\n", static_cast<double>(totalFrees) / measuredFrames);
    fprintf(stderr, "alloc: other threads: %.2f per frame\n",
            static_cast<double>(otherThreadAllocs.load()) / measuredFrames);
    fprintf(stderr, "alloc: summary new=%.2f new_min=%ld new_max=%ld malloc=%.2f other=%.2f\n",
            static_cast<double>(totalAllocs[kNew]) / measuredFrames, minPerFrame[kNew], maxPerFrame[kNew],
            static_cast<double>(totalAllocs[kMalloc]) / measuredFrames,
            static_cast<double>(otherThreadAllocs.load()) / measuredFrames);
}

// Runs during static initialisation, on the thread that will run the loop.
struct Init {
    Init() {
        mainThread = pthread_self();
        bMainKnown = true;
        warmupFrames = envLong("MOUSESKETCH_ALLOC_WARMUP", warmupFrames);
        measuredFrames = envLong("MOUSESKETCH_ALLOC_FRAMES", measuredFrames);
        bTrace = envLong("MOUSESKETCH_ALLOC_TRACE", 0) != 0;
        if (bTrace) {
            void* frame[1];
            backtrace(frame, 1);  // loads the unwinder now, not inside a counted frame
        }
        atexit(report);  // registered before the runner's exit callback, so it runs after it
    }
} init;

void* newImpl(size_t size, void* caller) {
    record(kNew, caller, size);
    void* p = __libc_malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void* newAlignedImpl(size_t size, size_t alignment, void* caller) {
    record(kNew, caller, size);
    void* p = __libc_memalign(alignment, size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

// --- Frame mark ---
extern "C" void __wrap_glutSwapBuffers() {
    __real_glutSwapBuffers();
    swaps++;
    if (bCounting) {
        for (int k = 0; k < kKinds; k++) {
            if (minPerFrame[k] < 0 || frameAllocs[k] < minPerFrame[k]) minPerFrame[k] = frameAllocs[k];
            if (frameAllocs[k] > maxPerFrame[k]) maxPerFrame[k] = frameAllocs[k];
            totalAllocs[k] += frameAllocs[k];
        }
        totalFrees += frameFrees;
        if (++framesDone == measuredFrames) {
            bCounting = false;
            // Now, while every library is loaded: some are unloaded before exit.
            bInHook = true;
            for (int i = 0; i < numSites; i++) describe(sites[i].caller, sites[i].where, sizeof sites[i].where);
            bInHook = false;
        }
    } else if (swaps == warmupFrames && framesDone == 0) {
        bCounting = true;
    }
    frameAllocs[kNew] = frameAllocs[kMalloc] = 0;
    frameFrees = 0;
}

// --- The malloc family ---
extern "C" void* malloc(size_t size) {
    record(kMalloc, __builtin_return_address(0), size);
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
    record(kMalloc, __builtin_return_address(0), count * size);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, size_t size) {
    record(kMalloc, __builtin_return_address(0), size);
    return __libc_realloc(p, size);
}

extern "C" void* memalign(size_t alignment, size_t size) {
    record(kMalloc, __builtin_return_address(0), size);
    return __libc_memalign(alignment, size);
}

extern "C" void* aligned_alloc(size_t alignment, size_t size) {
    record(kMalloc, __builtin_return_address(0), size);
    return __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void** out, size_t alignment, size_t size) {
    record(kMalloc, __builtin_return_address(0), size);
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

extern "C" void* valloc(size_t size) {
    record(kMalloc, __builtin_return_address(0), size);
    return __libc_memalign(static_cast<size_t>(sysconf(_SC_PAGESIZE)), size);
}

extern "C" void free(void* p) {
    recordFree(p);
    __libc_free(p);
}

// --- Global operator new and delete ---
void* operator new(size_t size) {
    return newImpl(size, __builtin_return_address(0));
}

void* operator new[](size_t size) {
    return newImpl(size, __builtin_return_address(0));
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    record(kNew, __builtin_return_address(0), size);
    return __libc_malloc(size ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    record(kNew, __builtin_return_address(0), size);
    return __libc_malloc(size ? size : 1);
}

void* operator new(size_t size, std::align_val_t alignment) {
    return newAlignedImpl(size, static_cast<size_t>(alignment), __builtin_return_address(0));
}

void* operator new[](size_t size, std::align_val_t alignment) {
    return newAlignedImpl(size, static_cast<size_t>(alignment), __builtin_return_address(0));
}

void operator delete(void* p) noexcept {
    recordFree(p);
    __libc_free(p);
}

void operator delete[](void* p) noexcept {
    recordFree(p);
    __libc_free(p);
}

void operator delete(void* p, size_t) noexcept {
    recordFree(p);
    __libc_free(p);
}

void operator delete[](void* p, size_t) noexcept {
    recordFree(p);
    __libc_free(p);
}

void operator delete(void* p, std::align_val_t) noexcept {
    recordFree(p);
    __libc_free(p);
}

void operator delete[](void* p, std::align_val_t) noexcept {
    recordFree(p);
    __libc_free(p);
}

void operator delete(void* p, size_t, std::align_val_t) noexcept {
    recordFree(p);
    __libc_free(p);
}

void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    recordFree(p);
    __libc_free(p);
}
