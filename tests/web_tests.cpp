// The web build's pages in a real browser: headless Chromium on its DevTools
// pipe against a local web server (tests/support/BrowserTest.h). The mouse
// sketch's lines and frames against the native sketch's on the same exact
// clock and pointer path (its recorder); real pointer and key input; Escape
// and the exit sequence; the examples' shapes; no error on any page.
#include "BrowserTest.h"

#include "Files.h"
#include "Options.h"
#include "Process.h"
#include "XDriver.h"
#include "XServer.h"

#include <FreeImage.h>
#include <X11/keysym.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using harness::Frame;
using harness::Json;

// --- Helpers ---
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

// A PNG the recorder wrote, as a Frame (FreeImage keeps rows bottom-up).
Frame loadPng(const std::string& path) {
    Frame f;
    FIBITMAP* loaded = FreeImage_Load(FIF_PNG, path.c_str(), 0);
    if (!loaded) return f;
    FIBITMAP* dib = FreeImage_ConvertTo24Bits(loaded);
    FreeImage_Unload(loaded);
    if (!dib) return f;
    f.width = static_cast<int>(FreeImage_GetWidth(dib));
    f.height = static_cast<int>(FreeImage_GetHeight(dib));
    f.rgb.resize(static_cast<size_t>(f.width) * f.height * 3);
    for (int y = 0; y < f.height; y++) {
        const BYTE* row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < f.width; x++) {
            uint8_t* out = &f.rgb[(static_cast<size_t>(y) * f.width + x) * 3];
            out[0] = row[x * 3 + FI_RGBA_RED];
            out[1] = row[x * 3 + FI_RGBA_GREEN];
            out[2] = row[x * 3 + FI_RGBA_BLUE];
        }
    }
    FreeImage_Unload(dib);
    return f;
}

// How a frame of the page compares with the native one. Two rasterisers
// (SwiftShader in the browser, llvmpipe natively) may decide the pixels that
// an edge passes close to their centres differently: those differences lie
// on an edge between the same two colours in both frames. Anything else
// (a shape missing, moved, of another colour) is off such an edge.
struct Comparison {
    long differing = 0;  // pixels of another colour
    long offEdge = 0;    // of those, pixels whose colour in either frame is nowhere within one pixel in the other
    long edges = 0;      // pixels of the native frame with a differently coloured neighbour
    bool bComparable = false;  // the frames are of one size
};

Comparison compare(const Frame& page, const Frame& native) {
    Comparison c;
    if (page.width != native.width || page.height != native.height || !page.valid() || !native.valid()) return c;
    c.bComparable = true;
    const int w = native.width, h = native.height;
    // Whether frame f has colour `colour` within one pixel of (x, y).
    auto near = [&](const Frame& f, int x, int y, uint32_t colour) {
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < w && ny < h && f.at(nx, ny) == colour) return true;
            }
        return false;
    };
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const uint32_t n = native.at(x, y);
            if ((x + 1 < w && native.at(x + 1, y) != n) || (y + 1 < h && native.at(x, y + 1) != n)) c.edges++;
            const uint32_t p = page.at(x, y);
            if (p == n) continue;
            c.differing++;
            if (!near(native, x, y, p) || !near(page, x, y, n)) c.offEdge++;
        }
    }
    return c;
}

// --- The native reference ---
// A recording of a sketch by its recorder: every frame and its standard output.
struct Recording {
    std::string dir;
    std::vector<std::string> lines;
    ~Recording() { harness::removeTree(dir); }
    Frame frame(long k) const {
        char name[32];
        snprintf(name, sizeof name, "/frames/%05ld.png", k);
        return loadPng(dir + name);
    }
};

bool record(const std::string& recorder, const std::vector<std::string>& args, Recording& out, std::string& why) {
    char dir[] = "/tmp/mousesketch-web-native-XXXXXX";
    if (!mkdtemp(dir)) return false;
    out.dir = dir;
    std::vector<std::string> all = {"--frames", "--out", out.dir};
    all.insert(all.end(), args.begin(), args.end());
    harness::Process p;
    if (!p.start(recorder, all, {})) {
        why = p.error();
        return false;
    }
    if (!p.wait(240) || !WIFEXITED(p.status()) || WEXITSTATUS(p.status()) != 0) {
        why = "the recorder failed: " + p.errorOutput();
        return false;
    }
    const std::string name = recorder.substr(recorder.rfind('/') + 1);
    out.lines = splitLines(harness::readFile(out.dir + "/" + name.substr(0, name.size() - 7) + ".stdout"));
    return true;
}

// --- The mouse sketch against the native one ---
class WebSketch : public harness::BrowserTest {
protected:
    // Runs the open page frame by frame as the recorder runs the native
    // sketch: frame k at k * 1000 / fps ms, after the pointer has moved (when
    // it has) and one update; frame 0 right after the update before the loop.
    void runFrame(long k, int fps, const recorder::PointerPath& path, int width, int height) {
        if (k > 0) {
            const long long micros = static_cast<long long>(k) * 1000000 / fps;
            evaluate("__test.setClock(" + std::to_string(micros / 1000) + ")");
            int x, y;
            path.at(static_cast<double>(micros) / 1e6, width, height, x, y);
            if (x != pointerX || y != pointerY) {
                const double seen = number("__test.moves()");
                mouse("mouseMoved", x, y);
                ASSERT_TRUE(waitFor("__test.moves() > " + std::to_string(static_cast<long>(seen)), 10))
                    << "the pointer's move to " << x << "," << y << " never reached the page";
                pointerX = x;
                pointerY = y;
            }
        }
        ASSERT_EQ(number("__test.frame()"), 1) << "frame " << k << ": the page asked for no animation frame";
    }

    int pointerX = -1, pointerY = -1;  // where the pointer was moved last
};

TEST_F(WebSketch, DrawsAndPrintsAsTheNativeSketchOnTheSameClock) {
    const int fps = 30;
    const long frames = 90;  // 3 s: the pointer's loop, the tail's load, the body's pulse
    Recording native;
    std::string why;
    ASSERT_TRUE(record(MOUSESKETCH_RECORDER, {"--fps", std::to_string(fps), "--seconds", "3"}, native, why)) << why;

    open("mousesketch.html", true);
    ASSERT_TRUE(waitFor("__test.pending() > 0")) << "the sketch never started";
    recorder::PointerPath loop;  // the recorder's default
    std::vector<Comparison> comparisons;
    for (long k = 0; k < frames; k++) {
        runFrame(k, fps, loop, 1024, 768);
        if (HasFatalFailure()) return;
        const Frame expected = native.frame(k);
        ASSERT_TRUE(expected.valid()) << "no native frame " << k;
        comparisons.push_back(compare(readFrame(), expected));
    }
    collect();
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Reported in full; the goal is no difference at all.
    std::string perFrame;
    for (const Comparison& c : comparisons) perFrame += std::to_string(c.differing) + " ";
    RecordProperty("pixels_differing_per_frame", perFrame);
    printf("pixels differing from the native frame, per frame: %s\n", perFrame.c_str());
    for (size_t k = 0; k < comparisons.size(); k++) {
        const Comparison& c = comparisons[k];
        ASSERT_TRUE(c.bComparable) << "frame " << k << " is not of the native frame's size";
        printf("frame %zu: %ld differ, %ld edge pixels\n", k, c.differing, c.edges);
        EXPECT_EQ(c.offEdge, 0) << "frame " << k << ": " << c.offEdge << " pixels differ away from any edge";
    }

    ASSERT_EQ(lines.size(), native.lines.size());
    for (size_t i = 0; i < lines.size(); i++) ASSERT_EQ(lines[i], native.lines[i]) << "line " << i;
}

// --- Input and the exit sequence, against the native probe ---
// One step of input, as X11 (XTest) and the browser (its Input domain) each
// take it. Keys name their X keysym and the browser's KeyboardEvent key,
// code, Windows key code and typed text.
struct Key {
    unsigned long keysym;
    const char* key;
    const char* code;
    int keyCode;
    const char* text;  // typed by a press; empty for keys that type nothing
    int modifier;      // the browser's modifier bit while held (Alt 1, Ctrl 2, Shift 8); 0 for others
};
struct Step {
    enum Kind { Move, Press, Release, Wheel, KeyDown, KeyUp } kind;
    int x = 0, y = 0;
    int button = 0;  // 1 left, 3 right (X's numbers)
    Key key{};
};

const Key kShift{XK_Shift_L, "Shift", "ShiftLeft", 16, "", 8};
const Key kControl{XK_Control_L, "Control", "ControlLeft", 17, "", 2};
const Key kA{XK_a, "a", "KeyA", 65, "a", 0};
const Key kShiftedA{XK_a, "A", "KeyA", 65, "A", 0};
const Key kEscape{XK_Escape, "Escape", "Escape", 27, "", 0};

std::vector<Step> inputScript() {
    std::vector<Step> s;
    auto key = [&](const Key& k) {
        s.push_back({Step::KeyDown, 0, 0, 0, k});
        s.push_back({Step::KeyUp, 0, 0, 0, k});
    };
    s.push_back({Step::Move, 100, 100});
    s.push_back({Step::Move, 120, 110});
    s.push_back({Step::Press, 120, 110, 1});  // a drag with the left button
    s.push_back({Step::Move, 150, 130});
    s.push_back({Step::Release, 150, 130, 1});
    s.push_back({Step::Move, 200, 50});
    s.push_back({Step::Press, 200, 50, 3});  // a right click
    s.push_back({Step::Release, 200, 50, 3});
    s.push_back({Step::Wheel, 200, 50, 4});  // the wheel up: X's button 4, GLUT's 3
    key(kA);
    s.push_back({Step::KeyDown, 0, 0, 0, kShift});
    key(kShiftedA);
    s.push_back({Step::KeyUp, 0, 0, 0, kShift});
    s.push_back({Step::KeyDown, 0, 0, 0, kControl});
    key(kA);
    s.push_back({Step::KeyUp, 0, 0, 0, kControl});
    for (const Key& k : {Key{XK_F1, "F1", "F1", 112, "", 0}, Key{XK_Left, "ArrowLeft", "ArrowLeft", 37, "", 0},
                         Key{XK_Home, "Home", "Home", 36, "", 0}, Key{XK_BackSpace, "Backspace", "Backspace", 8, "", 0},
                         Key{XK_Delete, "Delete", "Delete", 46, "", 0}, Key{XK_Return, "Enter", "Enter", 13, "\r", 0},
                         Key{XK_Tab, "Tab", "Tab", 9, "", 0}, Key{XK_space, " ", "Space", 32, " ", 0},
                         Key{XK_1, "1", "Digit1", 49, "1", 0}})
        key(k);
    s.push_back({Step::KeyDown, 0, 0, 0, kEscape});  // the end: no release follows
    return s;
}

// The lines of a probe's output that input and the exit sequence produce:
// all but the updates, whose number follows each loop's own pace.
std::vector<std::string> withoutUpdates(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l != "update") out.push_back(l);
    return out;
}

// The native probe on an X server of its own, given the script through XTest.
std::vector<std::string> runNativeProbe(std::string& why) {
    harness::XServer server(1280, 1024);
    if (!server.ok()) {
        why = server.error();
        return {};
    }
    Display* dpy = harness::openDisplay(server.name(), why);
    if (!dpy) return {};
    harness::installErrorCounter();
    harness::Process probe;
    std::vector<std::string> lines;
    if (!probe.start(MOUSESKETCH_PROBE, {}, {"DISPLAY=" + server.name()})) {
        why = probe.error();
    } else if (const Window win = harness::findWindow(dpy, 640, 480, 20000, &probe)) {
        harness::placeWindow(dpy, win, 0, 0);
        harness::waitUntil([&] { return probe.output().find("update\nupdate\n") != std::string::npos; }, 20);
        harness::focus(dpy, win);
        for (const Step& st : inputScript()) {
            switch (st.kind) {
            case Step::Move: harness::movePointer(dpy, win, st.x, st.y); break;
            case Step::Press: harness::pressButton(dpy, st.button, true); break;
            case Step::Release: harness::pressButton(dpy, st.button, false); break;
            case Step::Wheel:
                harness::pressButton(dpy, st.button, true);
                harness::pressButton(dpy, st.button, false);
                break;
            case Step::KeyDown: harness::pressKey(dpy, st.key.keysym, true); break;
            case Step::KeyUp: harness::pressKey(dpy, st.key.keysym, false); break;
            }
            harness::sleepMs(20);  // one event at a time: each after the previous one's frame
        }
        if (!probe.wait(10)) why = "the native probe did not end on Escape";
        lines = splitLines(probe.output());
        harness::pressKey(dpy, XK_Escape, false);
    } else {
        why = "no window from the native probe: " + probe.errorOutput();
    }
    XCloseDisplay(dpy);
    return lines;
}

class WebInput : public harness::BrowserTest {
protected:
    // The script, through the browser's own input path.
    void runScript() {
        int modifiers = 0;
        int x = 0, y = 0;
        std::string held = "none";
        for (const Step& st : inputScript()) {
            switch (st.kind) {
            case Step::Move:
                x = st.x;
                y = st.y;
                mouse("mouseMoved", x, y, held);
                break;
            case Step::Press:
            case Step::Release: {
                const std::string button = st.button == 1 ? "left" : "right";
                mouse(st.kind == Step::Press ? "mousePressed" : "mouseReleased", x = st.x, y = st.y, button, 1);
                held = st.kind == Step::Press ? button : "none";
                break;
            }
            case Step::Wheel: {
                Json params = new Poco::JSON::Object;
                params->set("type", "mouseWheel");
                params->set("x", st.x);
                params->set("y", st.y);
                params->set("deltaX", 0);
                params->set("deltaY", -100);  // up
                call("Input.dispatchMouseEvent", params);
                break;
            }
            case Step::KeyDown:
            case Step::KeyUp: {
                const bool bDown = st.kind == Step::KeyDown;
                if (bDown) modifiers |= st.key.modifier;
                keyEvent(bDown, st.key.key, st.key.code, st.key.keyCode, st.key.text, modifiers);
                if (!bDown) modifiers &= ~st.key.modifier;
                break;
            }
            }
        }
    }
};

// Every call the probe prints, for the same pointer moves, drags, clicks,
// wheel and keys (characters, Shift, Ctrl, special keys), and Escape's exit
// sequence, are those of the native probe, in the same order; after Escape
// nothing more runs, and the page reports no error.
TEST_F(WebInput, ReachesTheSketchAsNativeInputDoesAndEscapeEndsItOnce) {
    std::string why;
    const std::vector<std::string> native = withoutUpdates(runNativeProbe(why));
    ASSERT_TRUE(why.empty()) << why;
    ASSERT_FALSE(native.empty());

    open("tests/web/mousesketch-probe.html", false);
    ASSERT_TRUE(waitFor("document.getElementById('output').textContent.indexOf('update\\nupdate') >= 0"))
        << "the probe never ran";
    runScript();
    ASSERT_TRUE(waitFor("document.getElementById('output').textContent.indexOf('destroyed') >= 0", 10))
        << "Escape did not finish the probe";
    EXPECT_EQ(text("document.getElementById('status').textContent"), "The sketch has ended.");
    // Nothing runs after the end: no frame, no input.
    mouse("mouseMoved", 300, 300);
    keyEvent(true, "a", "KeyA", 65, "a");
    harness::sleepMs(300);
    collect();
    EXPECT_TRUE(errors.empty()) << errors.front();
    const std::vector<std::string> page = withoutUpdates(lines);
    for (size_t i = 0; i < std::max(page.size(), native.size()); i++) {
        EXPECT_EQ(i < page.size() ? page[i] : "(none)", i < native.size() ? native[i] : "(none)") << "line " << i;
    }
}

}  // namespace
