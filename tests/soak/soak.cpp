// Soak of the real mousesketch binary: a seeded random stream of real X input
// through XTest on a private Xvfb (pointer motion inside and outside the
// window, buttons 1 to 5 with the wheel, drags, ordinary, high-byte and special
// keys, resizes down to 1 x 1 and back), bounded in time and in event count.
// Throughout, the process must stay alive, keep drawing (its pixels change),
// print exactly ten well-formed lines "Y: %f \n" per update, and keep its
// resident memory flat after warm-up; Escape then ends it with status 0 and no
// sanitizer report.
//
// soak --binary PATH [--seconds S] [--max-events N] [--seed N]
//      [--rss-growth-mb M] [--pixel-timeout-ms T]
// Exit status 0 when every check holds; the report goes to standard output.
#include "Process.h"
#include "XDriver.h"
#include "XServer.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// --- Constants ---
const int kScreenW = 2600;  // room around the window for far pointer positions
const int kScreenH = 2000;
const int kWindowW = 1024;  // the sketch's window as created
const int kWindowH = 768;
const int kWindowX = 800;   // where the soak keeps it: window coordinates then
const int kWindowY = 600;   // run from -800 to +1800 across the screen
const int kLinesPerUpdate = 10;
const int kMaxHeldKeys = 4;
// Largest tail deflection: 90^3 / (4 pi x 200 x 6) = 48.3435 px, with room for
// the six printed decimals.
const double kMaxDeflection = 729000.0 / (12.566371 * 200.0 * 6.0) + 1e-4;

// --- Options ---
struct Options {
    std::string binary;
    double seconds = 60;          // length of the input stream
    long maxEvents = 200000;      // and its bound in events
    unsigned seed = 20260101;
    double rssGrowthMb = 3;       // allowed growth from warm-up to the end
    int pixelTimeoutMs = 10000;   // for a changing picture at a checkpoint
};

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--binary") o.binary = value;
        else if (key == "--seconds") o.seconds = std::atof(value);
        else if (key == "--max-events") o.maxEvents = std::atol(value);
        else if (key == "--seed") o.seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        else if (key == "--rss-growth-mb") o.rssGrowthMb = std::atof(value);
        else if (key == "--pixel-timeout-ms") o.pixelTimeoutMs = std::atoi(value);
        else return false;
    }
    return !o.binary.empty() && argc % 2 == 1 && o.seconds > 0 && o.maxEvents > 0;
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// --- Standard output ---
// Validates the sketch's output as it arrives: every line "Y: <%f> " (a sign,
// digits, six decimals, a blank), within the tail's bounds, and every group of
// ten one update's curve: a zero at the root and the cube of x after it.
class OutputChecker {
public:
    void feed(const char* data, size_t n) {
        for (size_t i = 0; i < n; i++) {
            if (data[i] != '\n') {
                partial += data[i];
                continue;
            }
            line(partial);
            partial.clear();
        }
    }

    void finish() {
        if (!partial.empty()) fail("output ends in a partial line: \"" + partial + "\"");
        if (lines % kLinesPerUpdate != 0) fail("output ends " + std::to_string(lines % kLinesPerUpdate) +
                                               " lines into an update");
    }

    long lineCount() const { return lines; }
    std::string error() {
        std::lock_guard<std::mutex> lock(mutex);
        return firstError;
    }

private:
    void fail(const std::string& why) {
        std::lock_guard<std::mutex> lock(mutex);
        if (firstError.empty()) firstError = "line " + std::to_string(lines.load() + 1) + ": " + why;
    }

    void line(const std::string& text) {
        double value = 0;
        if (!wellFormed(text, value)) {
            fail("not a \"Y: %f \" line: \"" + text + "\"");
        } else if (std::fabs(value) > kMaxDeflection) {
            fail("deflection out of bounds: " + text);
        }
        group[lines % kLinesPerUpdate] = value;
        rootText[lines % kLinesPerUpdate] = text;
        lines++;
        if (lines % kLinesPerUpdate == 0) checkGroup();
    }

    static bool wellFormed(const std::string& t, double& value) {
        size_t i = 0;
        if (t.compare(0, 3, "Y: ") != 0) return false;
        i = 3;
        if (i < t.size() && t[i] == '-') i++;
        const size_t digits = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') i++;
        if (i == digits || i >= t.size() || t[i] != '.') return false;
        i++;
        for (int d = 0; d < 6; d++, i++) {
            if (i >= t.size() || t[i] < '0' || t[i] > '9') return false;
        }
        if (i + 1 != t.size() || t[i] != ' ') return false;
        value = std::strtod(t.c_str() + 3, nullptr);
        return true;
    }

    // Line i of an update is -k (10 i)^3: the root prints a signed zero and
    // line i is (i / 9)^3 of the last. A lost or doubled line breaks this.
    void checkGroup() {
        if (rootText[0] != "Y: 0.000000 " && rootText[0] != "Y: -0.000000 ") {
            fail("update does not start at the root: \"" + rootText[0] + "\"");
            return;
        }
        for (int i = 1; i < kLinesPerUpdate; i++) {
            const double expected = group[9] * (i * i * i) / 729.0;
            if (std::fabs(group[i] - expected) > 2e-5) {
                fail("update's line " + std::to_string(i) + " is off the curve: \"" + rootText[i] + "\"");
                return;
            }
        }
    }

    std::string partial;
    std::atomic<long> lines{0};
    double group[kLinesPerUpdate] = {};
    std::string rootText[kLinesPerUpdate];
    std::mutex mutex;
    std::string firstError;
};

// --- Input stream ---
struct Counts {
    long motion = 0;
    long buttons = 0;  // presses and releases, the wheel included
    long wheel = 0;
    long keys = 0;     // presses and releases
    long highByteKeys = 0;
    long specialKeys = 0;
    long resizes = 0;
    long total() const { return motion + buttons + keys + resizes; }
};

// Gives spare keycodes Latin-1 keysyms above 0x7f: keys whose character byte
// is 128..255. Returns those keycodes; none when the server has no spare one.
std::vector<KeyCode> mapHighByteKeys(Display* dpy) {
    std::vector<KeyCode> codes;
    int minCode, maxCode, perCode;
    XDisplayKeycodes(dpy, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    const KeySym latin1[] = {XK_eacute, XK_udiaeresis, XK_sterling, XK_mu,
                             XK_ydiaeresis, XK_ssharp, XK_aring, XK_section};
    const size_t wanted = sizeof latin1 / sizeof latin1[0];
    for (int code = maxCode; code >= minCode && codes.size() < wanted; code--) {
        bool empty = true;
        for (int s = 0; s < perCode; s++) empty = empty && map[(code - minCode) * perCode + s] == NoSymbol;
        if (!empty) continue;
        KeySym sym = latin1[codes.size()];
        XChangeKeyboardMapping(dpy, code, 1, &sym, 1);
        codes.push_back(static_cast<KeyCode>(code));
    }
    XFree(map);
    XSync(dpy, False);
    return codes;
}

class InputStream {
public:
    InputStream(Display* d, Window w, unsigned seed, std::vector<KeyCode> highByteKeys)
        : dpy(d), win(w), rng(seed), highByte(std::move(highByteKeys)) {}

    bool collectKeys() {
        // Never Escape; and no Control here (Control with [ { 3 gives byte 27):
        // it comes only in controlCombo.
        const char* ordinaryChars = "abcdefghijklmnopqrstuvwxyz0123456789`-=[]\\;',./ ";
        for (const char* c = ordinaryChars; *c; c++) add(ordinary, *c == ' ' ? XK_space : static_cast<KeySym>(*c));
        for (KeySym s : {XK_Return, XK_Tab, XK_BackSpace, XK_Delete, XK_KP_Enter, XK_KP_0, XK_KP_5,
                         XK_KP_Add, XK_KP_Multiply}) {
            add(ordinary, s);
        }
        for (KeySym s = XK_F1; s <= XK_F12; s++) add(special, s);
        for (KeySym s : {XK_Left, XK_Up, XK_Right, XK_Down, XK_Prior, XK_Next, XK_Home, XK_End,
                         XK_Insert, XK_Shift_L, XK_Shift_R, XK_Alt_L, XK_Num_Lock, XK_Caps_Lock,
                         XK_Menu, XK_Pause, XK_Print}) {
            add(special, s);
        }
        for (KeySym s = XK_a; s <= XK_z; s++) add(letters, s);
        control = XKeysymToKeycode(dpy, XK_Control_L);
        shift = XKeysymToKeycode(dpy, XK_Shift_L);
        return !ordinary.empty() && !special.empty() && !letters.empty() && !highByte.empty() && control &&
               shift;
    }

    // One random action: a single event or a short burst (drag, combo).
    void step() {
        const int pick = uniform(0, 99);
        if (pick < 30) motion(insidePoint());
        else if (pick < 42) motion(anywherePoint());
        else if (pick < 50) pressButton(uniform(1, 5));
        else if (pick < 58) releaseButton();
        else if (pick < 63) drag();
        else if (pick < 71) pressKey(ordinary[index(ordinary)]);
        else if (pick < 79) releaseKey();
        else if (pick < 85) counts.specialKeys += pressKey(special[index(special)]);
        else if (pick < 89) counts.highByteKeys += pressKey(highByte[index(highByte)]);
        else if (pick < 91) controlCombo();
        else if (pick < 93) shiftCombo();
        else if (pick < 95) resize();
        else std::this_thread::sleep_for(std::chrono::milliseconds(uniform(5, 40)));  // let frames pass
        XFlush(dpy);
        if (++steps % 64 == 0) XSync(dpy, False);  // keep the server's queue short
    }

    // Everything held is let go; the window back at its size and place.
    void releaseAll() {
        while (!heldKeys.empty()) releaseKey();
        for (int b = 1; b <= 5; b++) {
            if (buttonDown[b]) releaseButtonNumber(b);
        }
        restoreWindow();
        XSync(dpy, False);
    }

    void restoreWindow() {
        winX = kWindowX;
        winY = kWindowY;
        XMoveResizeWindow(dpy, win, kWindowX, kWindowY, kWindowW, kWindowH);
        XSync(dpy, False);
    }

    void pointerInside() { motion(insidePoint()); XSync(dpy, False); }

    const Counts& tally() const { return counts; }

private:
    struct Point {
        int x, y;
    };

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    template <typename T>
    size_t index(const std::vector<T>& v) { return static_cast<size_t>(uniform(0, static_cast<int>(v.size()) - 1)); }

    void add(std::vector<KeyCode>& list, KeySym sym) {
        const KeyCode code = XKeysymToKeycode(dpy, sym);
        if (code != 0 && code != XKeysymToKeycode(dpy, XK_Escape)) list.push_back(code);
    }

    Point insidePoint() {
        int w = kWindowW, h = kWindowH;
        harness::windowSize(dpy, win, w, h);
        return {winX + uniform(0, std::max(0, w - 1)), winY + uniform(0, std::max(0, h - 1))};
    }

    // Beyond the screen too: the server clamps to its edges, which lie far
    // outside the window in both directions.
    Point anywherePoint() {
        if (uniform(0, 3) == 0) return {uniform(0, 1) ? -5000 : kScreenW + 5000, uniform(0, 1) ? -5000 : kScreenH + 5000};
        return {uniform(-200, kScreenW + 200), uniform(-200, kScreenH + 200)};
    }

    void motion(Point p) {
        XTestFakeMotionEvent(dpy, DefaultScreen(dpy), p.x, p.y, 0);
        counts.motion++;
    }

    void pressButton(int b) {
        if (buttonDown[b]) return;
        XTestFakeButtonEvent(dpy, static_cast<unsigned>(b), True, 0);
        counts.buttons++;
        if (b >= 4) {  // the wheel: a click each notch
            XTestFakeButtonEvent(dpy, static_cast<unsigned>(b), False, 0);
            counts.buttons++;
            counts.wheel++;
            return;
        }
        buttonDown[b] = true;
    }

    void releaseButtonNumber(int b) {
        XTestFakeButtonEvent(dpy, static_cast<unsigned>(b), False, 0);
        buttonDown[b] = false;
        counts.buttons++;
    }

    void releaseButton() {
        for (int b = 1; b <= 3; b++) {
            if (buttonDown[b]) {
                releaseButtonNumber(b);
                return;
            }
        }
    }

    // Press inside the window, wander (out of it too: the window keeps the
    // pointer while a button is held), release.
    void drag() {
        const int b = uniform(1, 3);
        motion(insidePoint());
        pressButton(b);
        for (int n = uniform(3, 12); n > 0; n--) motion(uniform(0, 2) ? insidePoint() : anywherePoint());
        if (buttonDown[b]) releaseButtonNumber(b);
    }

    // Held until a later release; false when it is held already.
    bool pressKey(KeyCode code) {
        if (std::find(heldKeys.begin(), heldKeys.end(), code) != heldKeys.end()) return false;
        if (static_cast<int>(heldKeys.size()) >= kMaxHeldKeys) releaseKey();
        XTestFakeKeyEvent(dpy, code, True, 0);
        heldKeys.push_back(code);
        counts.keys++;
        return true;
    }

    void releaseKey() {
        if (heldKeys.empty()) return;
        const size_t i = index(heldKeys);
        XTestFakeKeyEvent(dpy, heldKeys[i], False, 0);
        heldKeys.erase(heldKeys.begin() + static_cast<long>(i));
        counts.keys++;
    }

    void tap(KeyCode code) {
        XTestFakeKeyEvent(dpy, code, True, 0);
        XTestFakeKeyEvent(dpy, code, False, 0);
        counts.keys += 2;
    }

    // Control with a letter only, and nothing else held: bytes 1..26.
    void controlCombo() {
        while (!heldKeys.empty()) releaseKey();
        XTestFakeKeyEvent(dpy, control, True, 0);
        tap(letters[index(letters)]);
        XTestFakeKeyEvent(dpy, control, False, 0);
        counts.keys += 2;
    }

    void shiftCombo() {
        if (std::find(heldKeys.begin(), heldKeys.end(), shift) != heldKeys.end()) return;
        XTestFakeKeyEvent(dpy, shift, True, 0);
        if (uniform(0, 1)) {
            tap(ordinary[index(ordinary)]);
        } else {
            tap(highByte[index(highByte)]);
            counts.highByteKeys++;
        }
        XTestFakeKeyEvent(dpy, shift, False, 0);
        counts.keys += 2;
    }

    // Down to 1 x 1, tiny, large or back to the created size; now and then
    // moved, partly off screen.
    void resize() {
        const int pick = uniform(0, 9);
        int w = kWindowW, h = kWindowH;
        if (pick < 3) w = h = 1;
        else if (pick < 5) w = uniform(1, 16), h = uniform(1, 16);
        else if (pick < 8) w = uniform(1, 1600), h = uniform(1, 1200);
        if (uniform(0, 3) == 0) {
            winX = uniform(-300, kScreenW - 100);
            winY = uniform(-300, kScreenH - 100);
        } else {
            winX = kWindowX;
            winY = kWindowY;
        }
        XMoveResizeWindow(dpy, win, winX, winY, static_cast<unsigned>(w), static_cast<unsigned>(h));
        counts.resizes++;
    }

    Display* dpy;
    Window win;
    std::mt19937 rng;
    std::vector<KeyCode> highByte;  // keys of the bytes 128..255
    std::vector<KeyCode> ordinary, special, letters, heldKeys;
    int winX = kWindowX;
    int winY = kWindowY;
    KeyCode control = 0;
    KeyCode shift = 0;
    bool buttonDown[6] = {};
    long steps = 0;
    Counts counts;
};

// --- Report ---
struct Findings {
    std::vector<std::string> failures;
    void check(bool ok, const std::string& what) {
        if (!ok) failures.push_back(what);
    }
};

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parseOptions(argc, argv, opt)) {
        fprintf(stderr, "usage: soak --binary PATH [--seconds S] [--max-events N] [--seed N] "
                        "[--rss-growth-mb M] [--pixel-timeout-ms T]\n");
        return 2;
    }
    Findings findings;
    // On the sanitizer build, freed blocks wait in a quarantine that fills up
    // to 256 MB by default and would read as growth; a small one keeps the
    // memory bound meaningful there too.
    if (const char* asan = getenv("ASAN_OPTIONS")) {
        setenv("ASAN_OPTIONS", (std::string(asan) + ":quarantine_size_mb=16").c_str(), 1);
    }
    // glibc raises its mmap threshold after the first large free, so the
    // driver's frame buffers (MBs each, reallocated on every resize) then come
    // from the heap, where freed ones stay resident: memory would follow the
    // history of window sizes instead of leaks. A fixed threshold keeps them
    // mapped and returns them when freed.
    setenv("MALLOC_MMAP_THRESHOLD_", "131072", 0);
    harness::XServer server(kScreenW, kScreenH);
    std::string error;
    Display* dpy = server.ok() ? harness::openDisplay(server.name(), error) : nullptr;
    if (!dpy) {
        fprintf(stderr, "soak: %s\n", server.ok() ? error.c_str() : server.error().c_str());
        return 1;
    }
    harness::installErrorCounter();

    // Keymap first: the sketch reads it when it connects.
    std::vector<KeyCode> highByte = mapHighByteKeys(dpy);
    if (highByte.empty()) {
        fprintf(stderr, "soak: no spare keycode for high-byte keys\n");
        return 1;
    }

    OutputChecker output;
    harness::Process sketch;
    if (!sketch.start(opt.binary, {}, {"DISPLAY=" + server.name()}, harness::Output::Capture,
                      [&](const char* data, size_t n) { output.feed(data, n); })) {
        fprintf(stderr, "soak: %s\n", sketch.error().c_str());
        return 1;
    }

    auto giveUp = [&](const char* why) {
        sketch.kill();
        fprintf(stderr, "soak: %s\n%s", why, sketch.errorOutput().c_str());
        return 1;
    };
    const Window win = harness::findWindow(dpy, kWindowW, kWindowH, 60000, &sketch);
    if (!win) return giveUp("the sketch's window did not appear");
    InputStream input(dpy, win, opt.seed, highByte);
    if (!input.collectKeys()) return giveUp("the keymap lacks keys of the stream");
    input.restoreWindow();
    harness::focus(dpy, win);

    // Checkpoints: window back to its size, pointer inside, picture changing,
    // updates going on, resident memory sampled.
    const double checkpointEvery = std::max(2.0, opt.seconds / 12);
    const double warmup = std::max(5.0, opt.seconds / 4);
    long rssWarm = -1, rssEnd = -1, rssMax = 0;
    std::string rssSamples;  // "t s: kB" at every checkpoint
    int pixelChecks = 0, checkpoints = 0;
    auto checkpoint = [&](double at) {
        checkpoints++;
        input.restoreWindow();
        input.pointerInside();
        const long before = output.lineCount();
        const bool changed = harness::waitForPixelChange(dpy, win, opt.pixelTimeoutMs);
        findings.check(changed, "the window's pixels did not change at " + std::to_string(at) + " s");
        pixelChecks += changed;
        const auto t0 = std::chrono::steady_clock::now();
        while (output.lineCount() == before && secondsSince(t0) * 1000 < opt.pixelTimeoutMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        findings.check(output.lineCount() > before, "no update printed at " + std::to_string(at) + " s");
        const long rss = sketch.statusKb("VmRSS");
        rssMax = std::max(rssMax, rss);
        rssSamples += (rssSamples.empty() ? "" : ", ") + std::to_string(static_cast<int>(at)) + " s " +
                      std::to_string(rss);
        if (rssWarm < 0 && at >= warmup) rssWarm = rss;
        rssEnd = rss;
    };

    const auto start = std::chrono::steady_clock::now();
    double nextCheckpoint = checkpointEvery;
    bool alive = true;
    long steps = 0;
    std::mt19937 pause(opt.seed + 1);
    while (secondsSince(start) < opt.seconds && input.tally().total() < opt.maxEvents) {
        input.step();
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 2000)(pause)));
        if (++steps % 50 == 0 && !(alive = sketch.running())) break;
        if (secondsSince(start) >= nextCheckpoint) {
            checkpoint(secondsSince(start));
            nextCheckpoint += checkpointEvery;
        }
    }
    const double streamSeconds = secondsSince(start);
    if (alive) {
        input.releaseAll();
        checkpoint(streamSeconds);
        alive = sketch.running();
    }
    findings.check(alive, "the sketch ended during the stream, status " + std::to_string(sketch.status()));

    // Escape, then the whole output and the exit status.
    bool ended = false;
    if (alive) {
        harness::focus(dpy, win);
        harness::tapKey(dpy, XK_Escape);
        ended = sketch.wait(60);
        findings.check(ended, "Escape did not end the sketch");
    }
    if (!ended) sketch.kill();  // still running
    output.finish();  // the process has ended, and its output has been read
    const int status = sketch.status();
    const std::string stderrText = sketch.errorOutput();
    if (ended) {
        findings.check(WIFEXITED(status) && WEXITSTATUS(status) == 0,
                       "exit status " + std::to_string(status) + " after Escape, not 0");
    }
    findings.check(output.error().empty(), "output: " + output.error());
    findings.check(!harness::hasSanitizerReport(stderrText), "sanitizer report on stderr");
    findings.check(harness::xErrorCount() == 0, std::to_string(harness::xErrorCount()) + " X errors");
    const double growthMb = (rssEnd - rssWarm) / 1024.0;
    findings.check(rssWarm > 0, "the stream ended before warm-up: no memory baseline");
    findings.check(growthMb <= opt.rssGrowthMb,
                   "resident memory grew by " + std::to_string(growthMb) + " MB after warm-up");

    const Counts& c = input.tally();
    printf("soak: seed %u, %.1f s of input, %ld events (motion %ld, buttons %ld incl. wheel clicks %ld, "
           "keys %ld incl. special %ld and high-byte %ld, resizes %ld)\n",
           opt.seed, streamSeconds, c.total(), c.motion, c.buttons, c.wheel, c.keys, c.specialKeys,
           c.highByteKeys, c.resizes);
    printf("soak: %ld lines = %ld updates, all well-formed: %s; pixel-change checks passed %d of %d\n",
           output.lineCount(), output.lineCount() / kLinesPerUpdate, output.error().empty() ? "yes" : "no",
           pixelChecks, checkpoints);
    printf("soak: VmRSS %ld kB at warm-up (%.0f s), %ld kB at the end, max %ld kB; growth %.2f MB (bound %.1f MB)\n",
           rssWarm, warmup, rssEnd, rssMax, growthMb, opt.rssGrowthMb);
    printf("soak: VmRSS samples (kB): %s\n", rssSamples.c_str());
    printf("soak: exit status after Escape %d\n", ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    if (!stderrText.empty()) printf("soak: the sketch's stderr:\n%s\n", stderrText.c_str());
    for (const std::string& f : findings.failures) printf("soak: FAILED: %s\n", f.c_str());
    return findings.failures.empty() ? 0 : 1;
}
