// A headless Chromium for the tests and the benchmark, driven over the
// DevTools protocol on a pipe (--remote-debugging-pipe): JSON messages, each
// ended by a NUL byte, the commands written to the browser's descriptor 3 and
// its replies and events read from its descriptor 4. It needs no WebSocket,
// no node and no network: a fresh profile of its own, removed at the end, and
// nothing of the browser's own that reaches out (updates, sync, first run).
#pragma once

#include <Poco/JSON/Object.h>

#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace harness {

using Json = Poco::JSON::Object::Ptr;

// One event of the protocol: its method, its parameters and the session
// (page) it came from, empty for the browser's own.
struct BrowserEvent {
    std::string method;
    Json params;
    std::string session;
};

// The WebGL a browser draws with.
enum class WebGL { Llvmpipe, SwiftShader };

class Browser {
public:
    Browser() = default;
    ~Browser();  // closes the browser, kills it if it does not go, removes its profile
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // The browser to run: $MOUSESKETCH_CHROMIUM, else chromium (or
    // chromium-browser, google-chrome) on PATH; empty, with a one-line
    // `error` saying how to get one, when there is none.
    static std::string find(std::string& error);

    // The WebGL of the browsers started: $MOUSESKETCH_WEBGL, "llvmpipe" (the
    // default: Mesa's, the native tests' rasteriser) or "swiftshader"
    // (Chromium's own).
    static WebGL webGL();

    // Starts it headless with a viewport of width x height CSS pixels and
    // WebGL as webGL() says (in software either way), with no X server;
    // `flags` are added to its command line (--disable-webgl, say). False,
    // with `error`, when it does not start or does not answer.
    bool start(std::string& error, int width = 1280, int height = 1024, const std::vector<std::string>& flags = {});
    pid_t pid() const { return browserPid; }

    // Sends a command to the browser (session empty) or to a page, and waits
    // up to `seconds` for its reply. The reply's result, or null with `error`.
    Json call(const std::string& method, const Json& params, std::string& error, const std::string& session = "",
              double seconds = 30);

    // A new page (tab) and a session attached to it; empty, with `error`, on failure.
    std::string openPage(std::string& error);

    // The events received so far, oldest first; taken, they are gone.
    std::vector<BrowserEvent> takeEvents();
    // Waits up to `seconds` until an event of `method` (of `session`, when
    // given) has arrived; it stays with the others. False on time-out.
    bool waitForEvent(const std::string& method, const std::string& session, double seconds);

    // What the browser wrote to its standard error (its own log), for messages.
    std::string log() const;

private:
    void readMessages(int fd);
    void stop();

    pid_t browserPid = -1;
    int commandFd = -1;          // our end of the browser's descriptor 3
    int replyFd = -1;            // and of its descriptor 4, read by `reader`
    std::string profileDir;      // --user-data-dir, removed at the end
    std::thread reader;
    mutable std::mutex lock;     // guards what follows
    std::condition_variable arrived;
    long nextId = 1;
    std::map<long, Json> replies;  // id -> the whole reply message
    std::deque<BrowserEvent> events;
    bool bClosed = false;        // the browser's side of the pipe has gone
};

// A number or a string from a JSON object: the value at a dotted path
// ("result.value"); `fallback` when it is missing or of another kind.
double jsonNumber(const Json& object, const std::string& path, double fallback = 0);
std::string jsonString(const Json& object, const std::string& path, const std::string& fallback = "");
// An object at a dotted path; null when missing.
Json jsonObject(const Json& object, const std::string& path);
// The text of a JSON object.
std::string jsonText(const Json& object);

}  // namespace harness
