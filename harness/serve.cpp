// mousesketch-serve DIR [--port N]: serves the web build's folder on
// 127.0.0.1 for `make web` and prints the address of each page, until
// Ctrl-C. Port 8000 unless told; when that one is taken, any free one.
#include "WebServer.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    std::string root;
    int port = 8000;
    bool bPortGiven = false;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            const long p = strtol(argv[++i], &end, 10);
            if (*end != '\0' || p < 0 || p > 65535) {
                fprintf(stderr, "mousesketch-serve: --port %s: not a port (0 to 65535)\n", argv[i]);
                return 2;
            }
            port = static_cast<int>(p);
            bPortGiven = true;
        } else if (root.empty() && arg[0] != '-') {
            root = arg;
        } else {
            fprintf(stderr, "usage: mousesketch-serve DIR [--port N]\n");
            return 2;
        }
    }
    if (root.empty()) {
        fprintf(stderr, "usage: mousesketch-serve DIR [--port N]\n");
        return 2;
    }
    // Taken by sigwait below, not by a handler.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    auto server = std::make_unique<harness::WebServer>(root, port);
    if (!server->ok() && !bPortGiven) {
        fprintf(stderr, "mousesketch-serve: port %d is taken; serving on another\n", port);
        server = std::make_unique<harness::WebServer>(root, 0);
    }
    if (!server->ok()) {
        fprintf(stderr, "mousesketch-serve: %s\n", server->error().c_str());
        return 1;
    }
    const std::vector<std::string> pages = harness::listPages(root);
    if (pages.empty()) fprintf(stderr, "mousesketch-serve: %s holds no page yet\n", root.c_str());
    printf("Serving %s on %s (Ctrl-C stops):\n", root.c_str(), server->url("").c_str());
    for (const std::string& p : pages) printf("  %s\n", server->url(p).c_str());
    fflush(stdout);
    int sig = 0;
    sigwait(&set, &sig);
    return 0;
}
