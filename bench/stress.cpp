// The stress scene in the benchmark: the sketch bench/stress/main.cpp (N
// shapes a frame, half circles, half rectangles, each of its own colour and
// moving) natively against bare_stress.cpp, the same scene in bare GLUT,
// and its page in headless Chromium. Each program draws a warm-up and then
// two seconds of frames and prints its rate; rounds alternate the programs,
// and the table gives medians.
#include "stress.h"

#include "median.h"
#include "Browser.h"
#include "Process.h"
#include "WebServer.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using harness::Json;

// --- Constants ---
const int kShapeCounts[] = {100, 1000, 2000, 5000, 20000};
const int kTargetCounts[] = {1000, 5000, 20000};  // where the native ratio is held to its target
const double kMinStressRatio = 0.9;              // framework / bare GLUT frames per second, at least
const double kTargetFps = 60;
const int kMinShapesAt60 = 2000;  // in the page, under either WebGL
const double kRunTimeout = 180;   // seconds for one program's run

// Lifts the browser's cap of one animation frame per display refresh, and
// counts from before the page loads every call it makes into WebGL and its
// animation frames: __stress.calls, __stress.frames.
const char* const kCallCounter = R"js(
(() => {
  const stats = { calls: 0, frames: 0 };
  window.__stress = stats;
  const proto = WebGLRenderingContext.prototype;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const d = Object.getOwnPropertyDescriptor(proto, name);
    if (!d || typeof d.value !== 'function' || name === 'constructor') continue;
    const f = d.value;
    proto[name] = function () { stats.calls++; return f.apply(this, arguments); };
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => { stats.frames++; cb(t); });
})();
)js";

// --- Helpers ---
// The rate in a line "stress N: F frames in S s: R frames/s"; -1 when there is none.
double rateIn(const std::string& text) {
    const size_t at = text.find(" frames/s");
    if (at == std::string::npos) return -1;
    const size_t colon = text.rfind(": ", at);
    return colon == std::string::npos ? -1 : atof(text.c_str() + colon + 2);
}

// One native run of `program` with n shapes (and `extra` after the count); -1 on failure.
double runNative(const StressOptions& o, const std::string& program, int n, const std::string& extra = "") {
    harness::Process p;
    std::vector<std::string> args = {std::to_string(n)};
    if (!extra.empty()) args.push_back(extra);
    if (!p.start(o.dir + "/" + program, args, {"DISPLAY=" + o.display})) {
        fprintf(stderr, "stress: cannot start %s: %s\n", program.c_str(), p.error().c_str());
        return -1;
    }
    if (!p.wait(kRunTimeout) || !WIFEXITED(p.status()) || WEXITSTATUS(p.status()) != 0) {
        fprintf(stderr, "stress: %s %d failed (status %d)\n%s", program.c_str(), n, p.status(), p.errorOutput().c_str());
        p.kill();
        return -1;
    }
    return rateIn(p.output());
}

// The largest shape count drawn at kTargetFps, interpolated between the two
// measured counts that bracket it (log-log); the smallest count measured
// when even it falls short, the largest when none does.
double largestAtTarget(const std::vector<double>& fps) {
    const int n = static_cast<int>(fps.size());
    for (int i = 0; i + 1 < n; i++) {
        if (fps[i] >= kTargetFps && fps[i + 1] < kTargetFps) {
            const double n0 = std::log(kShapeCounts[i]), n1 = std::log(kShapeCounts[i + 1]);
            const double f0 = std::log(fps[i]), f1 = std::log(fps[i + 1]);
            return std::exp(n0 + (std::log(kTargetFps) - f0) * (n1 - n0) / (f1 - f0));
        }
    }
    return fps.empty() || fps[0] < kTargetFps ? kShapeCounts[0] : kShapeCounts[n - 1];
}

// The value of `expression` in the page when it is an array of two; null otherwise.
Poco::JSON::Array::Ptr evaluatePair(harness::Browser& browser, const std::string& session,
                                    const std::string& expression) {
    Json params = new Poco::JSON::Object;
    params->set("expression", expression);
    params->set("returnByValue", true);
    std::string error;
    const Json result = browser.call("Runtime.evaluate", params, error, session);
    const Poco::JSON::Array::Ptr pair =
        result && result->has("result") ? harness::jsonObject(result, "result")->getArray("value") : nullptr;
    return pair && pair->size() == 2 ? pair : nullptr;
}

struct PageRun {
    double fps = -1;
    double callsPerFrame = 0;
};

// One run of the stress page with n shapes in a tab of its own.
PageRun runPage(harness::Browser& browser, const harness::WebServer& server, int n) {
    PageRun run;
    std::string error;
    const std::string session = browser.openPage(error);
    Json script = new Poco::JSON::Object;
    script->set("source", std::string(kCallCounter));
    Json navigate = new Poco::JSON::Object;
    navigate->set("url", server.url("bench/stress/mousesketch-stress.html?" + std::to_string(n)));
    if (session.empty() || !browser.call("Page.enable", nullptr, error, session) ||
        !browser.call("Runtime.enable", nullptr, error, session) ||
        !browser.call("Page.addScriptToEvaluateOnNewDocument", script, error, session) ||
        !browser.call("Page.navigate", navigate, error, session)) {
        fprintf(stderr, "stress: the page: %s\n", error.c_str());
        return run;
    }
    double calls0 = -1, frames0 = -1;
    const double deadline = harness::monotonicSeconds() + kRunTimeout;
    while (harness::monotonicSeconds() < deadline && run.fps < 0) {
        for (const harness::BrowserEvent& e : browser.takeEvents()) {
            if (e.session != session || e.method != "Runtime.consoleAPICalled") continue;
            const Poco::JSON::Array::Ptr args = e.params->getArray("args");
            const std::string line = args && args->size() ? harness::jsonString(args->getObject(0), "value") : "";
            if (line.rfind("stress ", 0) == 0) run.fps = rateIn(line);
        }
        if (calls0 < 0) {
            const Poco::JSON::Array::Ptr pair =
                evaluatePair(browser, session, "__stress.frames > 30 ? [__stress.calls, __stress.frames] : null");
            if (pair) {
                calls0 = pair->getElement<double>(0);
                frames0 = pair->getElement<double>(1);
            }
        }
        harness::sleepMs(20);
    }
    const Poco::JSON::Array::Ptr pair = evaluatePair(browser, session, "[__stress.calls, __stress.frames]");
    if (pair && frames0 >= 0 && pair->getElement<double>(1) > frames0) {
        run.callsPerFrame = (pair->getElement<double>(0) - calls0) / (pair->getElement<double>(1) - frames0);
    }
    browser.call("Page.close", nullptr, error, session, 10);
    if (run.fps < 0) fprintf(stderr, "stress: the page with %d shapes printed no rate\n", n);
    return run;
}

}  // namespace

bool stressNative(const StressOptions& o) {
    printf("\nThe stress scene natively, %d rounds alternating (medians, frames per second):\n\n", o.rounds);
    printf("| shapes | mousesketch | bare GLUT, glBegin a shape | ratio | bare GLUT, the framework's calls | ratio |\n"
           "|---:|---:|---:|---:|---:|---:|\n");
    bool ok = true;
    for (const int n : kShapeCounts) {
        std::vector<double> own, bare, arrays, ratios, arrayRatios;
        for (int r = 0; r < o.rounds; r++) {
            const double a = runNative(o, "stress/mousesketch-stress", n);
            const double b = runNative(o, "bare_stress", n);
            const double c = runNative(o, "bare_stress", n, "arrays");
            if (a <= 0 || b <= 0 || c <= 0) return false;
            own.push_back(a);
            bare.push_back(b);
            arrays.push_back(c);
            ratios.push_back(a / b);
            arrayRatios.push_back(a / c);
        }
        const double ratio = median(ratios);
        const bool bTarget = std::find(std::begin(kTargetCounts), std::end(kTargetCounts), n) != std::end(kTargetCounts);
        const bool bMet = ratio >= kMinStressRatio;
        printf("| %d | %.1f | %.1f | %.3f%s | %.1f | %.3f |\n", n, median(own), median(bare), ratio,
               bTarget ? (bMet ? " (met)" : " (missed)") : "", median(arrays), median(arrayRatios));
        if (bTarget && !bMet) ok = false;
    }
    printf("\nTarget: at least %.1f x bare GLUT's frames per second (glBegin a shape) at 1,000, 5,000 and 20,000 "
           "shapes. The last columns: bare GLUT making the framework's own GL calls (a client array and a "
           "glDrawArrays a shape, the heap's top kept), the cost of those calls in Mesa without the framework.\n",
           kMinStressRatio);
    return ok;
}

bool stressWeb(const StressOptions& o) {
    bool ok = true;
    const char* const settings[] = {"llvmpipe", "swiftshader"};
    for (const char* setting : settings) {
        setenv("MOUSESKETCH_WEBGL", setting, 1);
        harness::WebServer server(o.webTree);
        harness::Browser browser;
        std::string error;
        if (!server.ok() || !browser.start(error, 1280, 1024, {"--disable-gpu-vsync", "--disable-frame-rate-limit"})) {
            fprintf(stderr, "stress: %s\n", server.ok() ? error.c_str() : server.error().c_str());
            return false;
        }
        printf("\nThe stress page, WebGL on %s, the frame-rate cap lifted (medians of %d):\n\n", setting, o.rounds);
        printf("| shapes | frames per second | WebGL calls a frame |\n|---:|---:|---:|\n");
        std::vector<double> fps;
        for (const int n : kShapeCounts) {
            std::vector<double> rates, calls;
            for (int r = 0; r < o.rounds; r++) {
                const PageRun run = runPage(browser, server, n);
                if (run.fps < 0) return false;
                rates.push_back(run.fps);
                calls.push_back(run.callsPerFrame);
            }
            fps.push_back(median(rates));
            printf("| %d | %.1f | %.1f |\n", n, fps.back(), median(calls));
        }
        const double largest = largestAtTarget(fps);
        const bool bMet = largest >= kMinShapesAt60;
        printf("\nThe largest N at %.0f frames per second: about %.0f (target at least %d: %s).\n", kTargetFps,
               largest, kMinShapesAt60, bMet ? "met" : "missed");
        ok = ok && bMet;
    }
    unsetenv("MOUSESKETCH_WEBGL");
    return ok;
}
