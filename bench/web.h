// The web build's pages in the benchmark (web.cpp).
#pragma once

#include <string>

struct WebBenchOptions {
    std::string tree;                   // the web tree (build-web/)
    int rounds = 7;
    double seconds = 5;                 // measured per round
    double warmup = 1;
    double nativeUpdatesPerSecond = 0;  // from the timed comparison; 0 when it did not run
    double nativeCpuMsPerUpdate = 0;
};

// Sizes, navigation to first frame and the mouse sketch's rate in headless
// Chromium, printed as Markdown tables; false when a page cannot be measured.
bool webPages(const WebBenchOptions& options);
