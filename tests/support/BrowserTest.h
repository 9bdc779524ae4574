// A fixture for the tests of the web build's pages: a web server on the web
// tree (build-web/), a headless Chromium of the test's own on its DevTools
// pipe, one page open in it, and what the page says (its console, its
// errors); the canvas is read back. A page can run on the test's clock:
// before it loads, its time sources and its animation frames are replaced
// (Page.addScriptToEvaluateOnNewDocument), so the test sets the time of each
// frame and runs each frame itself, as the native recorder does.
#pragma once

#include <gtest/gtest.h>

#include "Browser.h"
#include "Files.h"
#include "Process.h"
#include "WebServer.h"

#include <Poco/Dynamic/Var.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace harness {

// A frame read back from the canvas: RGB, 8 bits a channel, rows bottom-up
// (as GL reads them and FreeImage keeps them).
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool valid() const { return width > 0 && rgb.size() == static_cast<size_t>(width) * height * 3; }
    // The pixel at (x, y) in window pixels, origin top-left, as 0xRRGGBB.
    uint32_t at(int x, int y) const {
        const size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 3;
        return static_cast<uint32_t>(rgb[i]) << 16 | static_cast<uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2];
    }
};

// Reads the page back for the test, before it loads: __test.pixels() gives
// the canvas as runs of one colour (a frame is mostly background),
// __test.moves() counts the pointer moves the page has seen.
const char* const kReadBackScript = R"js(
(() => {
  let moves = 0;
  window.addEventListener('mousemove', () => { moves++; }, true);
  window.__test = {
    moves() { return moves; },
    pixels() {
      const canvas = document.getElementById('canvas');
      const gl = canvas.getContext('webgl');
      const w = canvas.width, h = canvas.height;
      const rgba = new Uint8Array(w * h * 4);
      gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
      // "w h n1 c1 n2 c2 ...": runs of n pixels of colour c (0xRRGGBB), rows bottom-up.
      const parts = [w, h];
      let colour = -1, count = 0;
      for (let i = 0; i < rgba.length; i += 4) {
        const c = (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2];
        if (c === colour) { count++; continue; }
        if (count) parts.push(count, colour);
        colour = c;
        count = 1;
      }
      parts.push(count, colour);
      return parts.join(' ');
    },
  };
})();
)js";

// Puts the page on the test's clock, before it loads: Date.now (which the
// sketch's gettimeofday reads) gives the test's time, from 2026-01-01
// 00:00:00 UTC as the recorder's clock does, and performance.now (the page's
// monotonic clock, which paces a wait) moves with it, but never back:
// __test.setClock(ms) sets the first, __test.elapse(ms) moves the second
// alone. requestAnimationFrame only queues, and __test.frame() runs what is
// queued.
const char* const kExactClockScript = R"js(
(() => {
  const start = 1767225600000;
  let now = start;
  let monotonic = 0;
  Date.now = () => now;
  performance.now = () => monotonic;
  const queue = [];
  window.requestAnimationFrame = (cb) => { queue.push(cb); return queue.length; };
  window.cancelAnimationFrame = () => {};
  Object.assign(window.__test, {
    setClock(ms) {
      monotonic += Math.max(0, start + ms - now);
      now = start + ms;
    },
    elapse(ms) { monotonic += ms; },
    pending() { return queue.length; },
    frame() {
      const run = queue.splice(0, queue.length);
      for (const cb of run) cb(performance.now());
      return run.length;
    },
  });
})();
)js";

// Why the browser tests cannot run here, empty when they can: no web tree
// (the fixture web_pages found no emcc or no Debian sources, and left the
// web build's line in MOUSESKETCH_WEB_SKIPPED), or no browser.
inline std::string browserTestsUnavailable() {
    std::string why = readFile(MOUSESKETCH_WEB_SKIPPED);
    if (!why.empty()) return "no web tree: " + why.substr(0, why.find('\n'));
    if (Browser::find(why).empty()) return why;
    return "";
}

class BrowserTest : public testing::Test {
protected:
    // Skipped when the tests cannot run here (browserTestsUnavailable), but
    // failed with MOUSESKETCH_REQUIRE_WEB=1 (scripts/test.sh, make test).
    void SetUp() override {
        const std::string why = browserTestsUnavailable();
        if (!why.empty()) {
            const char* required = getenv("MOUSESKETCH_REQUIRE_WEB");
            if (required && std::string(required) == "1") FAIL() << why << " (MOUSESKETCH_REQUIRE_WEB=1)";
            GTEST_SKIP() << why;
        }
        server = std::make_unique<WebServer>(MOUSESKETCH_WEB_TREE);
        ASSERT_TRUE(server->ok()) << server->error();
        std::string error;
        ASSERT_TRUE(browser.start(error, 1280, 1024, browserFlags)) << error;
    }

    // Opens `page` (a path below the web tree, or a whole address) in a new
    // tab, on the test's clock when bExactClock, and waits for its load.
    void open(const std::string& page, bool bExactClock) {
        std::string error;
        session = browser.openPage(error);
        ASSERT_FALSE(session.empty()) << error;
        for (const char* domain : {"Page.enable", "Runtime.enable", "Log.enable"}) ASSERT_TRUE(call(domain));
        std::vector<const char*> scripts = {kReadBackScript};
        if (bExactClock) scripts.push_back(kExactClockScript);
        for (const char* source : scripts) {
            Json script = new Poco::JSON::Object;
            script->set("source", std::string(source));
            ASSERT_TRUE(call("Page.addScriptToEvaluateOnNewDocument", script));
        }
        Json navigate = new Poco::JSON::Object;
        navigate->set("url", page.find("://") == std::string::npos ? server->url(page) : page);
        const Json result = call("Page.navigate", navigate);
        ASSERT_TRUE(result);
        ASSERT_EQ(jsonString(result, "errorText"), "") << page;
        ASSERT_TRUE(browser.waitForEvent("Page.loadEventFired", session, 60)) << page << " never loaded";
    }

    // A command to the open page; null (and a failure of the test) on error.
    Json call(const std::string& method, const Json& params = nullptr, double seconds = 60) {
        std::string error;
        const Json result = browser.call(method, params, error, session, seconds);
        if (!result) ADD_FAILURE() << error;
        return result;
    }

    // The value of a JavaScript expression in the page (awaited when a promise).
    Poco::Dynamic::Var evaluate(const std::string& expression) {
        Json params = new Poco::JSON::Object;
        params->set("expression", expression);
        params->set("returnByValue", true);
        params->set("awaitPromise", true);
        const Json result = call("Runtime.evaluate", params);
        if (!result) return Poco::Dynamic::Var();
        if (result->has("exceptionDetails")) {
            ADD_FAILURE() << expression << ": " << jsonText(jsonObject(result, "exceptionDetails"));
            return Poco::Dynamic::Var();
        }
        const Json value = jsonObject(result, "result");
        return value && value->has("value") ? value->get("value") : Poco::Dynamic::Var();
    }
    double number(const std::string& expression) {
        const Poco::Dynamic::Var v = evaluate(expression);
        return v.isNumeric() ? v.convert<double>() : -1;
    }
    std::string text(const std::string& expression) {
        const Poco::Dynamic::Var v = evaluate(expression);
        return v.isString() ? v.extract<std::string>() : "";
    }

    // Polls `expression` every 20 ms for up to `seconds` until it is true.
    bool waitFor(const std::string& expression, double seconds = 30) {
        return waitUntil([&] { return number("(" + expression + ") ? 1 : 0") == 1; }, seconds);
    }

    // Takes the page's events: console lines (standard output and standard
    // error) go to `lines`, and every error the page reports (console.error,
    // an uncaught exception, an error of the browser's log: a resource that
    // did not load; a GL error, which WebGL logs as a warning) to `errors`.
    void collect() {
        for (const BrowserEvent& e : browser.takeEvents()) {
            if (e.session != session) continue;
            if (e.method == "Runtime.consoleAPICalled") {
                const std::string type = jsonString(e.params, "type");
                std::string line;
                const Poco::JSON::Array::Ptr args = e.params->getArray("args");
                for (size_t i = 0; args && i < args->size(); i++) {
                    const Json arg = args->getObject(static_cast<unsigned>(i));
                    line += (i ? " " : "") + jsonString(arg, "value", jsonString(arg, "description"));
                }
                if (type == "error" || type == "assert") {
                    errors.push_back("console." + type + ": " + line);
                } else if (type == "warning") {
                    warnings.push_back(line);
                } else {
                    lines.push_back(line);
                }
            } else if (e.method == "Runtime.exceptionThrown") {
                errors.push_back("exception: " + jsonText(jsonObject(e.params, "exceptionDetails")));
            } else if (e.method == "Log.entryAdded" &&
                       (jsonString(e.params, "entry.level") == "error" ||
                        jsonString(e.params, "entry.text").rfind("WebGL:", 0) == 0)) {
                errors.push_back("log: " + jsonString(e.params, "entry.text") + " " +
                                 jsonString(e.params, "entry.url"));
            }
        }
    }

    // Downloads go to `dir` without asking, under the names the page gives them.
    void allowDownloads(const std::string& dir) {
        Json params = new Poco::JSON::Object;
        params->set("behavior", "allow");
        params->set("downloadPath", dir);
        std::string error;
        if (!browser.call("Browser.setDownloadBehavior", params, error)) ADD_FAILURE() << error;
    }

    // The canvas as the latest frame left it.
    Frame readFrame() {
        Frame f;
        std::istringstream in(text("__test.pixels()"));
        in >> f.width >> f.height;
        if (!in || f.width <= 0 || f.height <= 0) return Frame();
        f.rgb.reserve(static_cast<size_t>(f.width) * f.height * 3);
        long count;
        uint32_t colour;
        while (in >> count >> colour) {
            for (long i = 0; i < count; i++) {
                f.rgb.push_back(static_cast<uint8_t>(colour >> 16));
                f.rgb.push_back(static_cast<uint8_t>(colour >> 8));
                f.rgb.push_back(static_cast<uint8_t>(colour));
            }
        }
        return f;
    }

    // --- Input, through the browser's own input path (Input domain) ---
    // Positions in CSS pixels of the page: the canvas sits at its top-left,
    // one canvas pixel per CSS pixel, so they are window pixels too.
    void mouse(const std::string& type, int x, int y, const std::string& button = "none", int clicks = 0) {
        Json params = new Poco::JSON::Object;
        params->set("type", type);
        params->set("x", x);
        params->set("y", y);
        params->set("button", button);
        params->set("clickCount", clicks);
        if (type == "mousePressed" || (type == "mouseMoved" && button != "none")) {
            // The buttons held, as MouseEvent.buttons has them.
            params->set("buttons", button == "left" ? 1 : button == "right" ? 2 : button == "middle" ? 4 : 8);
        }
        call("Input.dispatchMouseEvent", params);
    }
    // A key down or up: its KeyboardEvent key and code, the Windows key code
    // the browser reports as keyCode, and the text a press types (if any).
    void keyEvent(bool bDown, const std::string& key, const std::string& code, int keyCode,
                  const std::string& typed = "", int modifiers = 0) {
        Json params = new Poco::JSON::Object;
        params->set("type", bDown ? (typed.empty() ? "rawKeyDown" : "keyDown") : "keyUp");
        params->set("key", key);
        params->set("code", code);
        params->set("windowsVirtualKeyCode", keyCode);
        params->set("modifiers", modifiers);
        if (bDown && !typed.empty()) params->set("text", typed);
        call("Input.dispatchKeyEvent", params);
    }

    std::vector<std::string> browserFlags;  // more of the browser's flags, set before SetUp
    std::unique_ptr<WebServer> server;
    Browser browser;
    std::string session;                // the open page's
    std::vector<std::string> lines;     // console lines collected, in order
    std::vector<std::string> warnings;  // console warnings (standard error)
    std::vector<std::string> errors;    // what the page reported as errors
};

}  // namespace harness
