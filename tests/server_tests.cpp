// The web server of harness/WebServer.h from the client's side, over real
// sockets: clients that send nothing, half a request or one byte at a time
// never hold up another; keep-alive and its idle timeout; the bound on open
// connections; every refusal with its status line; a file it cannot open.
#include "Files.h"
#include "Process.h"
#include "WebServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using harness::WebServer;

// --- Helpers ---
struct Response {
    std::string status;  // the status line without its CRLF; empty when none came
    std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased
    std::string body;

    std::string header(const std::string& name) const {
        for (const auto& h : headers)
            if (h.first == name) return h.second;
        return "(none)";
    }
};

// One connection to the server on 127.0.0.1, read with deadlines so that a
// server that never answers fails the test instead of hanging it.
class Client {
public:
    explicit Client(int port) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            fd = -1;
        }
        connectedAt = harness::monotonicMs();
    }
    ~Client() {
        if (fd >= 0) close(fd);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool ok() const { return fd >= 0; }

    bool send(const std::string& bytes) {
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // The next response, when its head (and its body, unless bHead) comes within `ms`.
    Response response(int ms, bool bHead = false) {
        const int64_t deadline = harness::monotonicMs() + ms;
        Response r;
        size_t end;
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
            if (!readSome(deadline)) return r;
        const std::string head = buffer.substr(0, end);
        size_t lineEnd = head.find("\r\n");
        r.status = head.substr(0, lineEnd);
        while (lineEnd != std::string::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            std::string name = line.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            r.headers.emplace_back(name, colon == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', colon + 1)));
        }
        buffer.erase(0, end + 4);
        const size_t length = bHead ? 0 : strtoul(r.header("content-length").c_str(), nullptr, 10);
        while (buffer.size() < length)
            if (!readSome(deadline)) break;
        r.body = buffer.substr(0, length);
        buffer.erase(0, r.body.size());
        return r;
    }

    // Milliseconds from connecting until the server closed the connection,
    // waiting until `limitMs` after connecting; -1 while it is still open.
    // What comes meanwhile stays in the buffer for response().
    int64_t closedAfter(int limitMs) {
        while (!bClosed)
            if (!readSome(connectedAt + limitMs) && !bClosed) return -1;
        return closedAt - connectedAt;
    }
    // Whether the server closes the connection within `ms` from now.
    bool closesWithin(int ms) { return closedAfter(static_cast<int>(harness::monotonicMs() - connectedAt) + ms) >= 0; }

    int64_t connectedAt = 0;  // monotonicMs()
    std::string buffer;       // received, not yet taken by response()

private:
    // Reads what is there before `deadline`; false on none, or once the server has closed.
    bool readSome(int64_t deadline) {
        if (bClosed) return false;
        pollfd p = {fd, POLLIN, 0};
        const int64_t left = deadline - harness::monotonicMs();
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char chunk[65536];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            bClosed = true;
            closedAt = harness::monotonicMs();
            return false;
        }
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }

    int fd = -1;
    bool bClosed = false;
    int64_t closedAt = 0;
};

std::string get(const std::string& target, const std::string& more = "Connection: close\r\n") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + more + "\r\n";
}

// One request on a connection of its own, answered within 5 s.
Response ask(int port, const std::string& request, bool bHead = false) {
    Client c(port);
    EXPECT_TRUE(c.ok() && c.send(request)) << request;
    return c.response(5000, bHead);
}

void writeFile(const std::string& path, const std::string& text) {
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    fwrite(text.data(), 1, text.size(), out);
    fclose(out);
}

// A served folder named like the web tree, with a sibling whose name
// starts with its own, a file beside both and links out of and within it:
//   DIR/x  DIR/build-web-other/x  DIR/build-web/{page.html, sub/inner.html,
//   sketch.wasm, sketch.data, out -> ../x, outdir -> ../build-web-other,
//   in -> page.html}
class ServedFolder : public testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/mousesketch-server-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        top = dir;
        chmod(dir, 0755);  // searchable by the unprivileged server below
        root = top + "/build-web";
        for (const std::string& d : {root, root + "/sub", top + "/build-web-other"}) ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
        writeFile(top + "/x", "outside\n");
        writeFile(top + "/build-web-other/x", "sibling\n");
        writeFile(root + "/page.html", kPage);
        writeFile(root + "/sub/inner.html", "<p>inner\n");
        writeFile(root + "/sketch.wasm", std::string("\0asm\1\0\0\0", 8));
        writeFile(root + "/sketch.data", std::string(100000, 'd'));
        ASSERT_EQ(symlink("../x", (root + "/out").c_str()), 0);
        ASSERT_EQ(symlink("../build-web-other", (root + "/outdir").c_str()), 0);
        ASSERT_EQ(symlink("page.html", (root + "/in").c_str()), 0);
    }
    void TearDown() override { harness::removeTree(top); }

    void serve() {
        server = std::make_unique<WebServer>(root);
        ASSERT_TRUE(server->ok()) << server->error();
    }

    static constexpr const char* kPage = "<!doctype html><title>page</title>\n";
    std::string top;   // the temporary folder
    std::string root;  // the served one, top/build-web
    std::unique_ptr<WebServer> server;
};

// --- Clients that hold a connection ---
// 40 clients that send nothing and 40 that stop halfway through their head
// hold connections while another client is answered at once; each of them is
// closed when the head's deadline passes, the half-sent ones with a 408.
TEST_F(ServedFolder, AnswersAtOnceWhileSilentAndHalfSentClientsWait) {
    serve();
    std::vector<std::unique_ptr<Client>> silent, halfSent;
    for (int i = 0; i < 40; i++) {
        silent.push_back(std::make_unique<Client>(server->port()));
        halfSent.push_back(std::make_unique<Client>(server->port()));
        ASSERT_TRUE(silent.back()->ok() && halfSent.back()->ok());
        ASSERT_TRUE(halfSent.back()->send("GET /page.html HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }
    harness::sleepMs(300);  // all of them accepted and waiting

    const int64_t start = harness::monotonicMs();
    const Response r = ask(server->port(), get("/sketch.data"));
    const int64_t took = harness::monotonicMs() - start;
    EXPECT_EQ(r.status, "HTTP/1.1 200 OK");
    EXPECT_EQ(r.body.size(), 100000u);
    EXPECT_LT(took, 2000) << "ms for a GET behind 80 idle clients";

    const int limit = WebServer::kHeadTimeoutMs + 2000;
    for (auto* clients : {&silent, &halfSent}) {
        for (const auto& c : *clients) {
            const int64_t closed = c->closedAfter(limit);
            ASSERT_GE(closed, 0) << "still open " << limit << " ms after connecting";
            EXPECT_GE(closed, WebServer::kHeadTimeoutMs - 500) << "closed before the head's deadline";
        }
    }
    EXPECT_TRUE(silent.front()->buffer.empty()) << silent.front()->buffer;
    EXPECT_EQ(halfSent.front()->response(0).status, "HTTP/1.1 408 Request Timeout");
}

// The deadline is for the whole head: a byte every 200 ms would take half a
// minute over this one, and no byte stretches the deadline.
TEST_F(ServedFolder, CutsOffAClientDribblingItsHead) {
    serve();
    Client c(server->port());
    ASSERT_TRUE(c.ok());
    const std::string request = get("/page.html", "X-Padding: " + std::string(60, 'p') + "\r\n");
    for (size_t i = 0; i < request.size(); i++) {
        if (!c.send(request.substr(i, 1))) break;
        if (c.closesWithin(200)) break;
    }
    const int64_t closed = c.closedAfter(WebServer::kHeadTimeoutMs + 2000);
    ASSERT_GE(closed, 0) << "a dribbling client still holds its connection";
    EXPECT_GE(closed, WebServer::kHeadTimeoutMs - 500);
    EXPECT_EQ(c.response(0).status, "HTTP/1.1 408 Request Timeout");
}

// Requests follow one another on one connection, pipelined or after a pause
// shorter than the idle timeout; an idle connection is closed after it, one
// that asks to close (or speaks HTTP/1.0) right after its answer.
TEST_F(ServedFolder, KeepsAConnectionAliveUntilItIdles) {
    serve();
    Client c(server->port());
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(c.send(get("/page.html", "") + get("/sub/inner.html", "")));
    const Response first = c.response(2000), second = c.response(2000);
    EXPECT_EQ(first.status, "HTTP/1.1 200 OK");
    EXPECT_EQ(first.body, kPage);
    EXPECT_EQ(second.status, "HTTP/1.1 200 OK");
    EXPECT_EQ(second.body, "<p>inner\n");
    harness::sleepMs(WebServer::kIdleTimeoutMs / 2);
    ASSERT_TRUE(c.send("HEAD /sketch.wasm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    const int64_t lastAnswer = harness::monotonicMs();
    const Response third = c.response(2000, true);
    EXPECT_EQ(third.status, "HTTP/1.1 200 OK");
    EXPECT_EQ(third.header("content-length"), "8");
    const int64_t closed = c.closedAfter(static_cast<int>(lastAnswer - c.connectedAt) + WebServer::kIdleTimeoutMs + 2000);
    ASSERT_GE(closed, 0) << "an idle connection stays open";
    EXPECT_GE(closed + c.connectedAt - lastAnswer, WebServer::kIdleTimeoutMs - 500);
    EXPECT_TRUE(c.buffer.empty()) << "sent on an idle connection: " << c.buffer;

    // Asked to close, on HTTP/1.0, or with a body (never read): answered, and
    // the connection closed; on HTTP/1.0 kept when the client asks.
    const struct {
        std::string request;
        std::string status;
    } ending[] = {
        {get("/page.html"), "HTTP/1.1 200 OK"},
        {"GET /page.html HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK"},
        {"POST /page.html HTTP/1.1\r\nContent-Length: 5\r\n\r\nGET /", "HTTP/1.1 405 Method Not Allowed"},
    };
    for (const auto& e : ending) {
        Client once(server->port());
        ASSERT_TRUE(once.send(e.request));
        EXPECT_EQ(once.response(2000).status, e.status) << e.request;
        EXPECT_TRUE(once.closesWithin(1000)) << e.request;
        EXPECT_TRUE(once.buffer.empty()) << e.request << " then " << once.buffer;
    }
    Client kept(server->port());
    ASSERT_TRUE(kept.send("GET /page.html HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n"));
    EXPECT_EQ(kept.response(2000).header("connection"), "keep-alive");
    EXPECT_FALSE(kept.closesWithin(1000)) << "an HTTP/1.0 client that asks to keep the connection";
}

// Past the bound on open connections, a new one gets a short 503 and is
// closed; when the others go, the server answers again.
TEST_F(ServedFolder, AnswersPastItsBoundOfConnectionsWith503) {
    serve();
    std::vector<std::unique_ptr<Client>> holders;
    for (int i = 0; i < WebServer::kMaxConnections; i++) {
        holders.push_back(std::make_unique<Client>(server->port()));
        ASSERT_TRUE(holders.back()->ok()) << i;
    }
    // Its request is never read, and one still coming when the 503 has gone
    // out leaves the 503 to be read.
    Client extra(server->port());
    ASSERT_TRUE(extra.ok() && extra.send("POST /form HTTP/1.1\r\nContent-Length: 16000000\r\n\r\n"));
    harness::sleepMs(200);
    EXPECT_TRUE(extra.send(std::string(16000000, 'b'))) << "reset while it sent";
    EXPECT_EQ(extra.response(1000).status, "HTTP/1.1 503 Service Unavailable");
    EXPECT_TRUE(extra.closesWithin(1000));

    holders.clear();
    Response r;
    for (int64_t until = harness::monotonicMs() + 2000; r.status != "HTTP/1.1 200 OK" && harness::monotonicMs() < until;)
        r = ask(server->port(), get("/page.html"));
    EXPECT_EQ(r.status, "HTTP/1.1 200 OK") << "once the holders have gone";
}

// --- What it answers ---
// Every refusal and the right reason on each status line: other methods,
// each way out of the folder (its sibling of the same prefix, .., its
// percent-encoded forms, links, absolute paths, NUL), malformed requests.
TEST_F(ServedFolder, AnswersEachRequestWithTheStatusAndReasonOfItsCode) {
    serve();
    const std::string ok = "HTTP/1.1 200 OK", notFound = "HTTP/1.1 404 Not Found", bad = "HTTP/1.1 400 Bad Request";
    const std::string notAllowed = "HTTP/1.1 405 Method Not Allowed";
    const std::string host = "Host: 127.0.0.1\r\nConnection: close\r\n\r\n";
    const struct {
        std::string request;
        std::string status;
    } cases[] = {
        {get("/page.html"), ok},
        {get("/sub/../sub/inner.html"), ok},
        {get("/in"), ok},  // a link within the folder
        {get("/sub/inner.html?v=2#top"), ok},
        {get("/sub%2finner%2Ehtml"), ok},
        {get("http://127.0.0.1/page.html"), ok},
        {"POST /page.html HTTP/1.1\r\nContent-Length: 3\r\n" + host + "a=1", notAllowed},
        {"PUT /page.html HTTP/1.1\r\nContent-Length: 3\r\n" + host + "abc", notAllowed},
        // never read, a body this long still leaves the answer to be read
        {"POST /page.html HTTP/1.1\r\nContent-Length: 4000000\r\n" + host + std::string(4000000, 'b'), notAllowed},
        {"DELETE /page.html HTTP/1.1\r\n" + host, notAllowed},
        {"OPTIONS * HTTP/1.1\r\n" + host, notAllowed},
        {get("/../build-web-other/x"), notFound},
        {get("/../x"), notFound},
        {get("/%2e%2e/x"), notFound},
        {get("/%2E%2E%2Fx"), notFound},
        {get("/sub/..%2f..%2fx"), notFound},
        {get("/out"), notFound},
        {get("/outdir/x"), notFound},
        {get("http://127.0.0.1/../x"), notFound},
        {get(top + "/x"), notFound},
        {get("/" + top + "/x"), notFound},
        {get("/page.html%00.png"), notFound},
        {get("/missing.html"), notFound},
        {get("/sub"), notFound},  // a folder
        {get("page.html"), bad},
        {get("/page%zz.html"), bad},
        {get("/page.html%4"), bad},
        {"GET /page.html\r\n" + host, bad},
        {"GET  /page.html HTTP/1.1\r\n" + host, bad},
        {"GET /page.html SMTP/1.1\r\n" + host, bad},
        {"hello\r\n\r\n", bad},
        {get("/page.html", "X-Long: " + std::string(WebServer::kMaxHeadBytes, 'l') + "\r\n"), "HTTP/1.1 431 Request Header Fields Too Large"},
    };
    for (const auto& c : cases) {
        const Response r = ask(server->port(), c.request);
        EXPECT_EQ(r.status, c.status) << c.request.substr(0, 80);
        EXPECT_EQ(r.header("allow"), c.status == notAllowed ? "GET, HEAD" : "(none)") << c.request.substr(0, 80);
    }
}

// Each file with its type and length, never cached; HEAD the same without
// the body; the index of the pages at "/".
TEST_F(ServedFolder, ServesFilesWithTheirTypesAndTheIndexOfPages) {
    serve();
    const struct {
        const char* path;
        const char* type;
        size_t length;
    } files[] = {
        {"/page.html", "text/html; charset=utf-8", std::string(kPage).size()},
        {"/sketch.wasm", "application/wasm", 8},
        {"/sketch.data", "application/octet-stream", 100000},
    };
    for (const auto& f : files) {
        for (const bool bHead : {false, true}) {
            const std::string method = bHead ? "HEAD " : "GET ";
            const Response r = ask(server->port(), method + f.path + " HTTP/1.1\r\nConnection: close\r\n\r\n", bHead);
            EXPECT_EQ(r.status, "HTTP/1.1 200 OK") << method << f.path;
            EXPECT_EQ(r.header("content-type"), f.type) << method << f.path;
            EXPECT_EQ(r.header("content-length"), std::to_string(f.length)) << method << f.path;
            EXPECT_EQ(r.header("cache-control"), "no-store") << method << f.path;
            EXPECT_EQ(r.body.size(), bHead ? 0 : f.length) << method << f.path;
        }
    }
    EXPECT_EQ(ask(server->port(), get("/sketch.wasm")).body, std::string("\0asm\1\0\0\0", 8));

    const Response index = ask(server->port(), get("/"));
    EXPECT_EQ(index.status, "HTTP/1.1 200 OK");
    EXPECT_EQ(index.header("content-type"), "text/html; charset=utf-8");
    EXPECT_NE(index.body.find("<a href=\"page.html\">"), std::string::npos) << index.body;
    EXPECT_NE(index.body.find("<a href=\"sub/inner.html\">"), std::string::npos) << index.body;
}

// A file it may not open is forbidden, on HEAD as on GET. Root opens any
// file whatever its mode, so the server runs in a child that has given up
// root for nobody (65534) first; a child that cannot fails the test.
TEST_F(ServedFolder, ForbidsAFileItCannotOpenOnGetAndHead) {
    writeFile(root + "/locked.wasm", "secret");
    ASSERT_EQ(chmod((root + "/locked.wasm").c_str(), 0), 0);
    int ready[2], hold[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The port on `ready`, or what went wrong as a negative number; then
        // serves until the test closes `hold`.
        close(ready[0]);
        close(hold[1]);
        int port = 0;
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0))
            port = -1;
        const int probe = port == 0 ? open((root + "/locked.wasm").c_str(), O_RDONLY) : -1;
        if (probe >= 0) port = -2;
        {
            WebServer childServer(root);
            if (port == 0) port = childServer.ok() ? childServer.port() : -3;
            if (write(ready[1], &port, sizeof port) != sizeof port) _exit(1);
            char c;
            while (port > 0 && read(hold[0], &c, 1) > 0) {
            }
        }
        _exit(0);
    }
    close(ready[1]);
    close(hold[0]);
    int port = 0;
    const bool bRead = read(ready[0], &port, sizeof port) == sizeof port;
    close(ready[0]);
    EXPECT_TRUE(bRead);
    EXPECT_NE(port, -1) << "the child could not give up root";
    EXPECT_NE(port, -2) << "the child can still read the locked file";
    EXPECT_NE(port, -3) << "the child could not serve";
    if (bRead && port > 0) {
        const Response readable = ask(port, get("/page.html"));
        EXPECT_EQ(readable.status, "HTTP/1.1 200 OK") << "the unprivileged server serves what it can read";
        const Response got = ask(port, get("/locked.wasm"));
        EXPECT_EQ(got.status, "HTTP/1.1 403 Forbidden");
        EXPECT_EQ(got.header("content-type"), "text/plain; charset=utf-8");
        EXPECT_EQ(ask(port, "HEAD /locked.wasm HTTP/1.1\r\nConnection: close\r\n\r\n", true).status,
                  "HTTP/1.1 403 Forbidden");
    }
    close(hold[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
