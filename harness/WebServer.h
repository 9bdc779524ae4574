// A web server for the pages of the web build, for the tests, the benchmark
// and `make web`: the files of one folder, over HTTP on the loopback
// interface only, with the content types a browser wants (application/wasm,
// which lets it compile the module while it loads). Only GET and HEAD; a
// path that leads out of the folder (.., a link) is not found.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Poco {
namespace Net {
class HTTPServer;
}
}  // namespace Poco

namespace harness {

class WebServer {
public:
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

private:
    std::unique_ptr<Poco::Net::HTTPServer> server;
    int listenPort = 0;
    std::string why;
};

// The pages (.html files) below `root`, as paths relative to it, sorted;
// the folders of CMake's own files and of the tests' pages are left out.
// The server's index lists the same.
std::vector<std::string> listPages(const std::string& root);

}  // namespace harness
