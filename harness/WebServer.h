// A web server for the pages of the web build, for the tests, the benchmark
// and `make web`: the files of one folder, over HTTP/1.1 on the loopback
// interface only, with the content types a browser wants (application/wasm,
// which lets it compile the module while it loads). Only GET and HEAD; a
// path that leads out of the folder (.., a link) is not found, a file it
// cannot open is forbidden. Each connection has a thread of its own, so a
// client that sends nothing, or half a request, holds up no other: it is
// closed when the deadline of its request head passes.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace harness {

class WebServer {
public:
    // --- What a client may hold ---
    // A request's whole head must come within kHeadTimeoutMs of the
    // connection (its first request) or of its first byte (a later one),
    // however it trickles in: then the connection is closed, after a 408 when
    // part of a head came. A kept-alive connection idle for kIdleTimeoutMs
    // between requests is closed. A head over kMaxHeadBytes gets 431. Past
    // kMaxConnections open at once, a new connection gets a short 503 and is
    // closed.
    static constexpr int kHeadTimeoutMs = 5000;
    static constexpr int kIdleTimeoutMs = 5000;
    static constexpr int kMaxHeadBytes = 16384;
    static constexpr int kMaxConnections = 256;

    // Serves `root` on 127.0.0.1:port; port 0 takes any free one.
    explicit WebServer(const std::string& root, int port = 0);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    bool ok() const { return why.empty(); }
    const std::string& error() const { return why; }
    int port() const { return listenPort; }
    // The address of `path` (relative to the root, no leading slash).
    std::string url(const std::string& path) const;

    struct Shared;  // what its threads share; in WebServer.cpp

private:
    std::unique_ptr<Shared> shared;  // null when it could not start
    int listenPort = 0;
    std::string why;
};

// The pages (.html files) below `root`, as paths relative to it, sorted;
// the folders of CMake's own files and of the tests' pages are left out.
// The server's index lists the same.
std::vector<std::string> listPages(const std::string& root);

}  // namespace harness
