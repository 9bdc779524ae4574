// The web build's pages in the benchmark (mousesketch_bench --web): the size
// of each page (its .html, .js, .wasm and packaged .data, as stored and
// gzip-compressed), the time from navigation to its first frame in a headless
// Chromium, and the updates per second of the mouse sketch and the third
// example there, with the main thread's time per update, beside the native
// mouse sketch's from the timed comparison.
#include "web.h"

#include "Browser.h"
#include "Files.h"
#include "PointerPath.h"
#include "Process.h"
#include "WebServer.h"
#include "median.h"

#include <Poco/DeflatingStream.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using harness::Json;

// --- Constants ---
// The pages whose rate is measured: the mouse sketch (its native rate is the
// timed comparison's) and the third example, paced to 60 frames a second.
const char* const kRatePages[] = {"mousesketch.html", "examples/mousesketch-generative.html"};
const double kLoadTimeout = 60;  // seconds for a page to draw its first frame

// Counts the page's animation frames and the main thread's time in them,
// and the frames the sketch drew (each display pass clears the canvas once),
// from before the page loads: __bench.first is the time (ms from navigation)
// at which the first frame was done.
const char* const kFrameCounter = R"js(
(() => {
  const raf = window.requestAnimationFrame.bind(window);
  const stats = { first: 0, frames: 0, busy: 0, drawn: 0 };
  const clear = WebGLRenderingContext.prototype.clear;
  WebGLRenderingContext.prototype.clear = function (mask) {
    if (this.canvas.id === 'canvas') stats.drawn++;
    return clear.call(this, mask);
  };
  window.__bench = stats;
  window.requestAnimationFrame = (cb) => raf((t) => {
    const start = performance.now();
    cb(t);
    const end = performance.now();
    stats.frames++;
    stats.busy += end - start;
    if (!stats.first) stats.first = end;
  });
})();
)js";

// --- Helpers ---
size_t gzipSize(const std::string& data) {
    std::ostringstream out;
    {
        Poco::DeflatingOutputStream gzip(out, Poco::DeflatingStreamBuf::STREAM_GZIP, 9);
        gzip << data;
        gzip.close();
    }
    return out.str().size();
}

// A page in a tab of its own, its frames counted; empty on failure.
std::string openCounted(harness::Browser& browser, const std::string& url, std::string& error) {
    const std::string session = browser.openPage(error);
    if (session.empty()) return "";
    Json script = new Poco::JSON::Object;
    script->set("source", std::string(kFrameCounter));
    Json navigate = new Poco::JSON::Object;
    navigate->set("url", url);
    // No Runtime domain: with it every console line of the page would be
    // sent here too, which costs the page's main thread.
    if (!browser.call("Page.enable", nullptr, error, session) ||
        !browser.call("Page.addScriptToEvaluateOnNewDocument", script, error, session) ||
        !browser.call("Page.navigate", navigate, error, session))
        return "";
    return session;
}

double evaluateNumber(harness::Browser& browser, const std::string& session, const std::string& expression) {
    Json params = new Poco::JSON::Object;
    params->set("expression", expression);
    params->set("returnByValue", true);
    std::string error;
    const Json result = browser.call("Runtime.evaluate", params, error, session);
    return result ? harness::jsonNumber(result, "result.value", -1) : -1;
}

void closePage(harness::Browser& browser, const std::string& session) {
    std::string error;
    browser.call("Page.close", nullptr, error, session, 10);
}

// The median updates per second of the page at `url` and the main thread's
// time per update, ms, over the rounds after a warm-up, the pointer moving on
// its loop. False, with `error`, when the page does not start.
bool measureRate(harness::Browser& browser, const std::string& url, const WebBenchOptions& o, double& rate,
                 double& busyMs, std::string& error) {
    const std::string session = openCounted(browser, url, error);
    if (session.empty() ||
        !harness::waitUntil([&] { return evaluateNumber(browser, session, "__bench.frames") > 0; }, kLoadTimeout)) {
        if (error.empty()) error = "no frame in " + std::to_string(static_cast<int>(kLoadTimeout)) + " s";
        return false;
    }
    std::vector<double> rates, busy;
    for (int r = 0; r <= o.rounds; r++) {
        const double start = harness::monotonicSeconds();
        const double drawn0 = evaluateNumber(browser, session, "__bench.drawn");
        const double busy0 = evaluateNumber(browser, session, "__bench.busy");
        while (harness::monotonicSeconds() - start < (r == 0 ? o.warmup : o.seconds)) {
            const harness::PathPoint p = harness::loopPathAt(harness::monotonicSeconds() - start);
            Json move = new Poco::JSON::Object;
            move->set("type", "mouseMoved");
            move->set("x", static_cast<int>(p.x));
            move->set("y", static_cast<int>(p.y));
            browser.call("Input.dispatchMouseEvent", move, error, session);
            harness::sleepMs(16);
        }
        // One update before each frame drawn (a paced page skips animation frames).
        const double updates = evaluateNumber(browser, session, "__bench.drawn") - drawn0;
        const double busyTotal = evaluateNumber(browser, session, "__bench.busy") - busy0;
        const double elapsed = harness::monotonicSeconds() - start;
        if (r == 0) continue;  // the warm-up
        rates.push_back(updates / elapsed);
        busy.push_back(updates > 0 ? busyTotal / updates : 0);
    }
    closePage(browser, session);
    rate = median(rates);
    busyMs = median(busy);
    return true;
}

}  // namespace

bool webPages(const WebBenchOptions& o) {
    printf("\nThe web build's pages (%s), in headless Chromium (WebGL on Mesa's llvmpipe):\n\n", o.tree.c_str());
    const std::vector<std::string> pages = harness::listPages(o.tree);
    if (pages.empty()) {
        fprintf(stderr, "web: no pages in %s (make web builds them)\n", o.tree.c_str());
        return false;
    }

    // Sizes.
    printf("| page | .html | .js | .wasm | .data | total | gzip -9 |\n|---|---:|---:|---:|---:|---:|---:|\n");
    for (const std::string& page : pages) {
        const std::string base = o.tree + "/" + page.substr(0, page.size() - 5);
        size_t sizes[4], total = 0, packed = 0;
        const char* suffixes[] = {".html", ".js", ".wasm", ".data"};  // .data only with packaged files
        for (int i = 0; i < 4; i++) {
            const std::string data = harness::readFile(base + suffixes[i]);
            sizes[i] = data.size();
            total += data.size();
            if (!data.empty()) packed += gzipSize(data);
        }
        char packagedFiles[32] = "—";
        if (sizes[3] > 0) snprintf(packagedFiles, sizeof packagedFiles, "%.1f KB", sizes[3] / 1000.0);
        printf("| %s | %.1f KB | %.1f KB | %.1f KB | %s | %.1f KB | %.1f KB |\n", page.c_str(), sizes[0] / 1000.0,
               sizes[1] / 1000.0, sizes[2] / 1000.0, packagedFiles, total / 1000.0, packed / 1000.0);
    }

    harness::WebServer server(o.tree);
    harness::Browser browser;
    std::string error;
    if (!server.ok() || !browser.start(error)) {
        fprintf(stderr, "web: %s\n", server.ok() ? error.c_str() : server.error().c_str());
        return false;
    }

    // Navigation to the first frame, each round in a new tab (nothing cached:
    // the server forbids it).
    printf("\n| page | navigation to first frame (ms), median of %d | fastest | slowest |\n|---|---:|---:|---:|\n",
           o.rounds);
    for (const std::string& page : pages) {
        std::vector<double> times;
        for (int r = 0; r < o.rounds; r++) {
            const std::string session = openCounted(browser, server.url(page), error);
            if (session.empty()) {
                fprintf(stderr, "web: %s: %s\n", page.c_str(), error.c_str());
                return false;
            }
            double first = 0;
            harness::waitUntil([&] { return (first = evaluateNumber(browser, session, "__bench.first")) > 0; },
                               kLoadTimeout);
            closePage(browser, session);
            if (first <= 0) {
                fprintf(stderr, "web: %s drew no frame in %.0f s\n", page.c_str(), kLoadTimeout);
                return false;
            }
            times.push_back(first);
        }
        printf("| %s | %.0f | %.0f | %.0f |\n", page.c_str(), median(times),
               *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
    }

    // Updates per second, the pointer on its loop (moved at each animation
    // frame of the test's, about 60 a second).
    printf("\nUpdates, %d rounds of %.0f s after %.0f s of warm-up (medians):\n\n", o.rounds, o.seconds, o.warmup);
    printf("| page | updates per second | main-thread time per update (ms) | native updates per second | native time "
           "per update (ms) |\n|---|---:|---:|---:|---:|\n");
    for (const char* page : kRatePages) {
        double rate = 0, busy = 0;
        if (!measureRate(browser, server.url(page), o, rate, busy, error)) {
            fprintf(stderr, "web: %s: %s\n", page, error.c_str());
            return false;
        }
        // The native rates are the mouse sketch's, from the timed comparison.
        std::string nativeRate = "(not measured)", nativeCpu = "(not measured)";
        if (page == kRatePages[0] && o.nativeUpdatesPerSecond > 0) {
            char buf[64];
            snprintf(buf, sizeof buf, "%.1f", o.nativeUpdatesPerSecond);
            nativeRate = buf;
            snprintf(buf, sizeof buf, "%.3f (CPU)", o.nativeCpuMsPerUpdate);
            nativeCpu = buf;
        }
        printf("| %s | %.1f | %.3f | %s | %s |\n", page, rate, busy, nativeRate.c_str(), nativeCpu.c_str());
    }
    printf("\nIn the browser one update runs per animation frame, which follows the display's refresh (the third"
           " example paces itself to 60); natively the mouse's loop runs unthrottled on Xvfb.\n");
    return true;
}
