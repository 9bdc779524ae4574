// The web server of WebServer.h, on Poco's HTTP server.
#include "WebServer.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/URI.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace harness {

// --- Constants ---
struct ContentType {
    const char* suffix;
    const char* type;
};
const ContentType contentTypes[] = {
    {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".wasm", "application/wasm"},
    {".data", "application/octet-stream"}, {".png", "image/png"},     {".jpg", "image/jpeg"},
    {".gif", "image/gif"},                 {".css", "text/css"},       {".json", "application/json"},
};
const int kMaxDepth = 4;  // folders below the root that listPages looks into

// --- Helpers ---
static bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

static const char* contentTypeOf(const std::string& path) {
    for (const ContentType& c : contentTypes) {
        if (endsWith(path, c.suffix)) return c.type;
    }
    return "application/octet-stream";
}

static std::string realPath(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

static void collectPages(const std::string& root, const std::string& rel, int depth, std::vector<std::string>& out) {
    DIR* d = opendir((root + "/" + rel).c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.empty() || name[0] == '.' || name == "CMakeFiles" || name == "tests") continue;
        const std::string path = rel.empty() ? name : rel + "/" + name;
        struct stat st;
        if (lstat((root + "/" + path).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode) && depth < kMaxDepth) collectPages(root, path, depth + 1, out);
        if (S_ISREG(st.st_mode) && endsWith(name, ".html")) out.push_back(path);
    }
    closedir(d);
}

static std::string escapeHtml(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// One request: a file of the root, or the index of its pages at "/".
class FileHandler : public Poco::Net::HTTPRequestHandler {
public:
    explicit FileHandler(const std::string& rootDir) : root(rootDir) {}

    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
        using Poco::Net::HTTPResponse;
        const std::string& method = request.getMethod();
        if (method != "GET" && method != "HEAD") {
            send(response, HTTPResponse::HTTP_METHOD_NOT_ALLOWED, "only GET and HEAD\n", method);
            return;
        }
        std::string path;
        try {
            path = Poco::URI(request.getURI()).getPath();  // percent-decoded
        } catch (const Poco::Exception&) {
            send(response, HTTPResponse::HTTP_BAD_REQUEST, "bad request\n", method);
            return;
        }
        if (path == "/") {
            std::string page = "<!doctype html><meta charset=\"utf-8\"><title>mousesketch pages</title><ul>\n";
            for (const std::string& p : listPages(root))
                page += "<li><a href=\"" + escapeHtml(p) + "\">" + escapeHtml(p) + "</a>\n";
            page += "</ul>\n";
            response.setContentType("text/html; charset=utf-8");
            send(response, HTTPResponse::HTTP_OK, page, method);
            return;
        }
        // Within the root only: the resolved file must lie below it.
        const std::string file = realPath(root + path);
        struct stat st;
        if (path.find('\0') != std::string::npos || file.compare(0, root.size() + 1, root + "/") != 0 ||
            stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            send(response, HTTPResponse::HTTP_NOT_FOUND, "not found\n", method);
            return;
        }
        response.set("Cache-Control", "no-store");  // a rebuilt page is loaded anew
        if (method == "HEAD") {
            response.setContentType(contentTypeOf(file));
            response.setContentLength64(st.st_size);
            response.send();
            return;
        }
        try {
            response.sendFile(file, contentTypeOf(file));
        } catch (const Poco::Exception&) {
            // The file went away or the client did: nothing more to answer.
        }
    }

private:
    static void send(Poco::Net::HTTPServerResponse& response, Poco::Net::HTTPResponse::HTTPStatus status,
                     const std::string& body, const std::string& method) {
        response.setStatusAndReason(status);  // "404 Not Found", not the default reason "OK"
        if (response.getContentType() == Poco::Net::HTTPMessage::UNKNOWN_CONTENT_TYPE)
            response.setContentType("text/plain; charset=utf-8");
        response.setContentLength(static_cast<std::streamsize>(body.size()));
        std::ostream& out = response.send();
        if (method != "HEAD") out << body;
    }

    std::string root;  // resolved, no trailing slash
};

class FileHandlerFactory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    explicit FileHandlerFactory(const std::string& rootDir) : root(rootDir) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        return new FileHandler(root);
    }

private:
    std::string root;
};

// --- Server ---
WebServer::WebServer(const std::string& root, int port) {
    const std::string resolved = realPath(root);
    if (resolved.empty()) {
        why = root + ": no such folder";
        return;
    }
    try {
        Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(port)));
        listenPort = socket.address().port();
        server = std::make_unique<Poco::Net::HTTPServer>(new FileHandlerFactory(resolved), socket,
                                                         new Poco::Net::HTTPServerParams);
        server->start();
    } catch (const Poco::Exception& e) {
        why = "cannot serve on 127.0.0.1:" + std::to_string(port) + ": " + e.displayText();
        server.reset();
    }
}

WebServer::~WebServer() {
    if (server) server->stopAll(true);
}

std::string WebServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(listenPort) + "/" + path;
}

std::vector<std::string> listPages(const std::string& root) {
    std::vector<std::string> pages;
    collectPages(root, "", 0, pages);
    std::sort(pages.begin(), pages.end());
    return pages;
}

}  // namespace harness
