// The web server of WebServer.h, on POSIX sockets. One thread accepts;
// each connection it takes gets a thread of its own, which reads requests
// against a deadline and answers them until the connection closes. Every
// wait is a poll() that also watches a pipe: the destructor writes to it
// once, and every thread returns.
#include "WebServer.h"

#include "Process.h"  // monotonicMs()

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>  // std::thread's failure to start
#include <thread>
#include <utility>

namespace harness {

// --- Constants ---
struct ContentType {
    // Includes the dot and is matched with case, so "A.PNG" falls through to the default type.
    const char* suffix;
    const char* type;
};
const ContentType contentTypes[] = {
    {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".wasm", "application/wasm"},
    {".data", "application/octet-stream"}, {".png", "image/png"},     {".jpg", "image/jpeg"},
    {".gif", "image/gif"},                 {".css", "text/css"},       {".json", "application/json"},
};
struct Reason {
    int code;
    const char* text;
};
const Reason reasons[] = {
    {200, "OK"},
    {400, "Bad Request"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {408, "Request Timeout"},
    {431, "Request Header Fields Too Large"},
    {503, "Service Unavailable"},
};
const char* const kTextType = "text/plain; charset=utf-8";
const int kMaxDepth = 4;           // folders below the root that listPages looks into
const int kSendTimeoutMs = 10000;  // a client that takes nothing of an answer for this long is dropped
// After the last answer, what the client still sends is read and dropped
// for up to this long: a close with unread data resets the connection, and
// the client could lose the answer it has not read yet.
const int kLingerMs = 1000;
const size_t kChunkBytes = 65536;  // a file goes out in pieces of this size

// --- State ---
// One server's, shared by its threads; the destructor waits for every
// connection's thread to end before it goes.
struct WebServer::Shared {
    std::string root;               // resolved, no trailing slash
    std::string prefix;             // what every served file's resolved path starts with: root + "/"
    int listener = -1;              // the listening socket on 127.0.0.1
    int wake[2] = {-1, -1};         // a pipe, written once to stop: readable, every poll returns
    std::thread acceptor;           // takes the connections, refuses those past the bound
    std::mutex lock;                // guards `open`
    std::condition_variable ended;  // a connection's thread has ended
    int open = 0;                   // connections with a thread of their own, 0..kMaxConnections
};

// --- Helpers ---
static bool endsWith(const std::string& s, const std::string& suffix) {
    // The size check must come first, because the subtraction is unsigned and would wrap round for
    // a string shorter than the suffix.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

static const char* contentTypeOf(const std::string& path) {
    for (const ContentType& c : contentTypes) {
        // Each suffix has its only dot in front, so none is the ending of another and the table's
        // order does not matter: "a.json" does not end in ".js".
        if (endsWith(path, c.suffix)) return c.type;
    }
    return "application/octet-stream";
}

static const char* reasonOf(int code) {
    for (const Reason& r : reasons) {
        if (r.code == code) return r.text;
    }
    assert(false && "a status without its reason");
    return "Unknown";
}

// Resolves links and ".." into an absolute path; empty when the path does not exist or cannot be
// resolved.
static std::string realPath(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

static void collectPages(const std::string& root, const std::string& rel, int depth, std::vector<std::string>& out) {
    DIR* d = opendir((root + "/" + rel).c_str());
    // A folder that cannot be opened adds no pages, and the rest of the listing goes on.
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // The leading-dot test also drops "." and "..", through which the recursion would
        // otherwise revisit the same folders.
        if (name.empty() || name[0] == '.' || name == "CMakeFiles" || name == "tests") continue;
        const std::string path = rel.empty() ? name : rel + "/" + name;
        struct stat st;
        // lstat describes a link itself, which is neither a folder nor a regular file here, so
        // links are not listed and cannot lead the walk in circles.
        if (lstat((root + "/" + path).c_str(), &st) != 0) continue;
        // The root has depth 0: a/b/c/d/x.html is found, but a folder inside d would have depth 5
        // and is not entered.
        if (S_ISDIR(st.st_mode) && depth < kMaxDepth) collectPages(root, path, depth + 1, out);
        if (S_ISREG(st.st_mode) && endsWith(name, ".html")) out.push_back(path);
    }
    closedir(d);
}

static std::string escapeHtml(const std::string& s) {
    std::string out;
    // Working one character at a time keeps the "&" of an inserted entity from being escaped
    // again.
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

static std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

static std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// --- Helpers: the socket ---
enum class Wait { Ready, Timeout, Stopped };

// Waits until `fd` is ready for `events`, `deadline` passes (monotonicMs())
// or the server stops.
static Wait waitFor(const WebServer::Shared& s, int fd, short events, int64_t deadline) {
    for (;;) {
        const int64_t left = deadline - monotonicMs();
        if (left <= 0) return Wait::Timeout;
        pollfd p[2] = {{fd, events, 0}, {s.wake[0], POLLIN, 0}};
        const int n = poll(p, 2, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
        if (n < 0 && errno != EINTR) return Wait::Stopped;
        if (n <= 0) continue;
        if (p[1].revents) return Wait::Stopped;
        return Wait::Ready;  // an error or hang-up shows in the read or write that follows
    }
}

// Sends all of `data`; false when the client goes, takes nothing for
// kSendTimeoutMs, or the server stops.
static bool sendAll(const WebServer::Shared& s, int fd, const char* data, size_t size, bool bMore) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL | (bMore ? MSG_MORE : 0));
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitFor(s, fd, POLLOUT, monotonicMs() + kSendTimeoutMs) != Wait::Ready) return false;
        } else {
            return false;
        }
    }
    return true;
}

// The status line and headers of an answer.
static std::string headOf(int code, const char* type, long long length, bool bKeepAlive, const char* extra = "") {
    return "HTTP/1.1 " + std::to_string(code) + " " + reasonOf(code) + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(length) +
           "\r\nCache-Control: no-store\r\n"  // a rebuilt page is loaded anew
           + extra + "Connection: " + (bKeepAlive ? "keep-alive" : "close") + "\r\n\r\n";
}

// Closes a connection that the server ends: no more from this side, then
// what the client still sends is dropped for up to kLingerMs.
static void closeGracefully(const WebServer::Shared& s, int fd) {
    shutdown(fd, SHUT_WR);
    const int64_t until = monotonicMs() + kLingerMs;
    char drop[65536];
    while (waitFor(s, fd, POLLIN, until) == Wait::Ready) {
        const ssize_t n = recv(fd, drop, sizeof drop, 0);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) break;
    }
    close(fd);
}

// --- Helpers: requests ---
struct Request {
    std::string method;
    std::string target;       // as sent: origin form (/path?query) or absolute form (http://host/path)
    bool bKeepAlive = false;  // the client keeps the connection for another request
};

// Where the head that starts `in` ends (past its empty line, CRLF or LF);
// npos while it has not come whole.
static size_t headEnd(const std::string& in) {
    for (size_t i = in.find('\n'); i != std::string::npos; i = in.find('\n', i + 1)) {
        if (i + 1 < in.size() && in[i + 1] == '\n') return i + 2;
        if (i + 2 < in.size() && in[i + 1] == '\r' && in[i + 2] == '\n') return i + 3;
    }
    return std::string::npos;
}

// Parses a request head (request line and header fields, each line ending
// in LF or CRLF); false when it is malformed. A request with a body is
// answered and its connection closed: a body is never read.
static bool parseHead(const std::string& head, Request& r) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = head.find('\n', start)) != std::string::npos; start = end + 1) {
        const size_t length = end > start && head[end - 1] == '\r' ? end - 1 - start : end - start;
        if (length > 0) lines.push_back(head.substr(start, length));
    }
    if (lines.empty()) return false;
    const std::string& line = lines[0];
    const size_t space1 = line.find(' '), space2 = line.find(' ', space1 + 1);
    if (space1 == std::string::npos || space1 == 0 || space2 == std::string::npos || space2 == space1 + 1 ||
        line.find(' ', space2 + 1) != std::string::npos)
        return false;
    r.method = line.substr(0, space1);
    r.target = line.substr(space1 + 1, space2 - space1 - 1);
    const std::string version = line.substr(space2 + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return false;
    r.bKeepAlive = version == "HTTP/1.1";
    bool bBody = false;
    for (size_t i = 1; i < lines.size(); i++) {
        const size_t colon = lines[i].find(':');
        if (colon == std::string::npos || colon == 0 || lines[i].find_first_of(" \t") < colon) return false;
        const std::string name = lowerCase(lines[i].substr(0, colon));
        const std::string value = lowerCase(trimmed(lines[i].substr(colon + 1)));
        if (name == "connection") {
            for (size_t start = 0; start <= value.size();) {
                const size_t comma = std::min(value.find(',', start), value.size());
                const std::string token = trimmed(value.substr(start, comma - start));
                if (token == "close") r.bKeepAlive = false;
                if (token == "keep-alive" && version == "HTTP/1.0") r.bKeepAlive = true;
                start = comma + 1;
            }
        } else if (name == "content-length") {
            if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return false;
            if (value.find_first_not_of('0') != std::string::npos) bBody = true;
        } else if (name == "transfer-encoding") {
            bBody = true;
        }
    }
    if (bBody) r.bKeepAlive = false;
    return true;
}

static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The percent-decoded path of a request target, without its query or
// fragment; false when the target is neither a path nor an absolute
// http(s) address, or holds a bad escape. The path may hold anything
// decoded, NUL and .. included: the file lookup answers for those.
static bool pathOf(const std::string& target, std::string& path) {
    size_t start = 0;
    const std::string lower = lowerCase(target.substr(0, 8));
    if (lower.compare(0, 7, "http://") == 0 || lower.compare(0, 8, "https://") == 0) {
        start = target.find('/', target.find("//") + 2);
        if (start == std::string::npos) start = target.size();
    } else if (target.empty() || target[0] != '/') {
        return false;
    }
    const std::string raw = target.substr(start, target.find_first_of("?#", start) - start);
    path.clear();
    for (size_t i = 0; i < raw.size(); i++) {
        if (raw[i] != '%') {
            path += raw[i];
            continue;
        }
        const int high = i + 2 < raw.size() ? hexDigit(raw[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(raw[i + 2]) : -1;
        if (low < 0) return false;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (path.empty()) path = "/";
    return true;
}

// Answers with a short text (or the index page), its body left out for HEAD.
static bool answerText(const WebServer::Shared& s, int fd, const Request& r, int code, const std::string& body,
                       const char* type = kTextType, const char* extra = "") {
    std::string out = headOf(code, type, static_cast<long long>(body.size()), r.bKeepAlive, extra);
    if (r.method != "HEAD") out += body;
    return sendAll(s, fd, out.data(), out.size(), false);
}

// Answers with the file at `path` (decoded, below the root): opened before
// any answer, so that one it cannot open is forbidden on HEAD as on GET.
static bool answerFile(const WebServer::Shared& s, int fd, const Request& r, const std::string& path) {
    // Within the root only: the resolved file must lie below it.
    const std::string file = path.find('\0') == std::string::npos ? realPath(s.root + path) : std::string();
    if (file.compare(0, s.prefix.size(), s.prefix) != 0) return answerText(s, fd, r, 404, "not found\n");
    const int in = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);  // a FIFO does not block
    if (in < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return answerText(s, fd, r, 404, "not found\n");
        return answerText(s, fd, r, 403, "forbidden\n");
    }
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return answerText(s, fd, r, 404, "not found\n");
    }
    const std::string head = headOf(200, contentTypeOf(file), static_cast<long long>(st.st_size), r.bKeepAlive);
    const bool bBody = r.method != "HEAD";
    bool bSent = sendAll(s, fd, head.data(), head.size(), bBody && st.st_size > 0);
    char chunk[kChunkBytes];
    for (off_t at = 0; bSent && bBody && at < st.st_size;) {
        const ssize_t n = pread(in, chunk, std::min<off_t>(sizeof chunk, st.st_size - at), at);
        if (n < 0 && errno == EINTR) continue;
        // A file that shrinks or fails meanwhile: the length is promised, so the connection goes.
        bSent = n > 0 && sendAll(s, fd, chunk, static_cast<size_t>(n), at + n < st.st_size);
        at += std::max<ssize_t>(n, 0);
    }
    close(in);
    return bSent;
}

// Answers one request; false when the connection is to be closed.
static bool answer(const WebServer::Shared& s, int fd, const Request& r) {
    if (r.method != "GET" && r.method != "HEAD")
        return answerText(s, fd, r, 405, "only GET and HEAD\n", kTextType, "Allow: GET, HEAD\r\n") && r.bKeepAlive;
    std::string path;
    if (!pathOf(r.target, path)) return answerText(s, fd, r, 400, "bad request\n") && r.bKeepAlive;
    if (path == "/") {
        std::string page = "<!doctype html><meta charset=\"utf-8\"><title>mousesketch pages</title><ul>\n";
        for (const std::string& p : listPages(s.root))
            page += "<li><a href=\"" + escapeHtml(p) + "\">" + escapeHtml(p) + "</a>\n";
        page += "</ul>\n";
        return answerText(s, fd, r, 200, page, "text/html; charset=utf-8") && r.bKeepAlive;
    }
    return answerFile(s, fd, r, path) && r.bKeepAlive;
}

// One connection, on its own thread: requests until either side ends it.
// The head's deadline runs from the connection for the first request, and
// from the first byte of each later one; between requests the wait for
// that byte is kIdleTimeoutMs.
static void serveConnection(WebServer::Shared& s, int fd) {
    std::string in;  // received, not yet answered
    int64_t deadline = monotonicMs() + WebServer::kHeadTimeoutMs;
    bool bIdle = false;  // between requests, nothing of the next one yet
    for (;;) {
        in.erase(0, std::min(in.find_first_not_of("\r\n"), in.size()));  // blank lines before a request
        if (bIdle && !in.empty()) {
            bIdle = false;
            deadline = monotonicMs() + WebServer::kHeadTimeoutMs;
        }
        const size_t end = headEnd(in);
        if (end != std::string::npos || in.size() > static_cast<size_t>(WebServer::kMaxHeadBytes)) {
            Request r;
            if (end == std::string::npos || end > static_cast<size_t>(WebServer::kMaxHeadBytes)) {
                answerText(s, fd, r, 431, "request head too large\n");
                break;
            }
            if (!parseHead(in.substr(0, end), r)) {
                r.bKeepAlive = false;
                answerText(s, fd, r, 400, "bad request\n");
                break;
            }
            in.erase(0, end);
            if (!answer(s, fd, r)) break;
            bIdle = true;
            deadline = monotonicMs() + WebServer::kIdleTimeoutMs;
            continue;
        }
        const Wait w = waitFor(s, fd, POLLIN, deadline);
        if (w == Wait::Stopped) break;
        if (w == Wait::Timeout) {
            if (!in.empty()) answerText(s, fd, Request(), 408, "request timeout\n");
            break;
        }
        char chunk[4096];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            close(fd);  // the client has gone
            return;
        }
        if (n > 0) in.append(chunk, static_cast<size_t>(n));
    }
    closeGracefully(s, fd);
}

static void connectionThread(WebServer::Shared* s, int fd) {
    serveConnection(*s, fd);
    std::lock_guard<std::mutex> hold(s->lock);
    s->open--;
    s->ended.notify_all();
}

// A connection past the bound: a 503 straight away, then closed like any
// other once the client has read it (in the acceptor's own poll, no thread).
struct Refused {
    int fd;
    int64_t until;  // monotonicMs() when it is closed whatever the client does
};

static void refuse(std::vector<Refused>& refused, int fd) {
    const std::string body = "too many connections; try again\n";
    const std::string out = headOf(503, kTextType, static_cast<long long>(body.size()), false, "Retry-After: 1\r\n") + body;
    // A fresh socket's buffer takes an answer this short whole. Past 64
    // refusals waiting to close, the next is closed at once.
    if (send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 || refused.size() >= 64) {
        close(fd);
        return;
    }
    shutdown(fd, SHUT_WR);
    refused.push_back({fd, monotonicMs() + kLingerMs});
}

static void acceptConnections(WebServer::Shared* s) {
    std::vector<Refused> refused;  // answered with 503, read until the client closes
    std::vector<pollfd> polled;
    for (;;) {
        polled.assign({{s->wake[0], POLLIN, 0}, {s->listener, POLLIN, 0}});
        int64_t next = INT64_MAX;
        for (const Refused& r : refused) {
            polled.push_back({r.fd, POLLIN, 0});
            next = std::min(next, r.until);
        }
        const int64_t left = next == INT64_MAX ? -1 : std::max<int64_t>(0, next - monotonicMs());
        if (poll(polled.data(), polled.size(), static_cast<int>(std::min<int64_t>(left, INT_MAX))) < 0 && errno != EINTR)
            break;
        if (polled[0].revents) break;
        const int64_t now = monotonicMs();
        for (size_t i = refused.size(); i-- > 0;) {
            char drop[65536];
            const bool bReadable = polled[i + 2].revents != 0;
            if ((bReadable && recv(refused[i].fd, drop, sizeof drop, MSG_DONTWAIT) <= 0) || now >= refused[i].until) {
                close(refused[i].fd);
                refused.erase(refused.begin() + static_cast<long>(i));
            }
        }
        if (!polled[1].revents) continue;
        const int fd = accept4(s->listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors or memory: wait a little rather than spin on the pending connection.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                pollfd wake = {s->wake[0], POLLIN, 0};
                poll(&wake, 1, 50);
            }
            continue;
        }
        bool bFull = false;
        {
            std::lock_guard<std::mutex> hold(s->lock);
            bFull = s->open >= WebServer::kMaxConnections;
            if (!bFull) s->open++;
        }
        if (bFull) {
            refuse(refused, fd);
            continue;
        }
        try {
            std::thread(connectionThread, s, fd).detach();
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> hold(s->lock);
            s->open--;
            refuse(refused, fd);
        }
    }
    for (const Refused& r : refused) close(r.fd);
}

// --- Server ---
WebServer::WebServer(const std::string& root, int port) {
    const std::string resolved = realPath(root);
    if (resolved.empty()) {
        why = root + ": no such folder";
        return;
    }
    auto s = std::make_unique<Shared>();
    s->root = resolved;
    s->prefix = resolved == "/" ? "/" : resolved + "/";
    const std::string where = "cannot serve on 127.0.0.1:" + std::to_string(port) + ": ";
    s->listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s->listener < 0 || pipe2(s->wake, O_CLOEXEC) != 0) {
        why = where + strerror(errno);
    } else {
        const int yes = 1;  // a restart binds the port while the last run's connections linger
        setsockopt(s->listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(s->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(s->listener, SOMAXCONN) != 0 ||
            getsockname(s->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            why = where + strerror(errno);
        else
            listenPort = ntohs(address.sin_port);
    }
    if (why.empty()) {
        try {
            s->acceptor = std::thread(acceptConnections, s.get());
        } catch (const std::system_error& e) {
            why = where + e.what();
        }
    }
    if (!why.empty()) {
        for (int fd : {s->listener, s->wake[0], s->wake[1]})
            if (fd >= 0) close(fd);
        listenPort = 0;
        return;
    }
    shared = std::move(s);
}

WebServer::~WebServer() {
    if (!shared) return;
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = write(shared->wake[1], &stop, 1);
    assert(written == 1 && "an empty pipe takes a byte");
    shared->acceptor.join();
    {
        std::unique_lock<std::mutex> hold(shared->lock);
        shared->ended.wait(hold, [this] { return shared->open == 0; });
    }
    for (int fd : {shared->listener, shared->wake[0], shared->wake[1]}) close(fd);
}

std::string WebServer::url(const std::string& path) const {
    // path comes without a leading slash, in the form listPages returns, and is inserted without
    // any escaping.
    return "http://127.0.0.1:" + std::to_string(listenPort) + "/" + path;
}

std::vector<std::string> listPages(const std::string& root) {
    std::vector<std::string> pages;
    collectPages(root, "", 0, pages);
    // readdir returns entries in no set order; sorting makes the list the same from run to run.
    std::sort(pages.begin(), pages.end());
    return pages;
}

}  // namespace harness
