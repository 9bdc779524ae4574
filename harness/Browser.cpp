// The DevTools client of Browser.h.
#include "Browser.h"

#include "Files.h"
#include "Process.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Parser.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace harness {

// --- Constants ---
const int kCommandFd = 3;  // the browser reads commands here
const int kReplyFd = 4;    // and writes replies and events here

// --- Helpers ---
static std::string errnoText(const char* what) {
    // Reads errno, so call it straight after the failing system call, before any clean-up that
    // could change errno.
    return std::string(what) + ": " + strerror(errno);
}

// Walks a dotted path of objects; the last part's value, empty when missing.
static Poco::Dynamic::Var jsonValue(const Json& object, const std::string& path) {
    // For "error.message" the first pass steps into the member "error" and sets start to 6; the
    // second finds no further dot and returns "message" from there. A null object, or a part on
    // the way that is missing or not an object, ends the walk at the null check with an empty
    // value.
    Json at = object;
    size_t start = 0;
    for (;;) {
        if (!at) return Poco::Dynamic::Var();
        const size_t dot = path.find('.', start);
        const std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (dot == std::string::npos) return at->has(key) ? at->get(key) : Poco::Dynamic::Var();
        at = at->has(key) && at->isObject(key) ? at->getObject(key) : nullptr;
        start = dot + 1;
    }
}

// The type is tested before converting, so a number written as a string gives the fallback instead
// of being parsed; a missing member does too.
double jsonNumber(const Json& object, const std::string& path, double fallback) {
    const Poco::Dynamic::Var v = jsonValue(object, path);
    return v.isNumeric() ? v.convert<double>() : fallback;
}

std::string jsonString(const Json& object, const std::string& path, const std::string& fallback) {
    const Poco::Dynamic::Var v = jsonValue(object, path);
    return v.isString() ? v.extract<std::string>() : fallback;
}

// Null when the member is missing or holds something other than an object, such as an array or a
// string.
Json jsonObject(const Json& object, const std::string& path) {
    const Poco::Dynamic::Var v = jsonValue(object, path);
    return v.type() == typeid(Json) ? v.extract<Json>() : nullptr;
}

std::string jsonText(const Json& object) {
    if (!object) return "null";
    std::ostringstream os;
    object->stringify(os);
    return os.str();
}

// --- Browser ---
WebGL Browser::webGL() {
    // Unset, or any value other than exactly "swiftshader", selects llvmpipe.
    const char* chosen = getenv("MOUSESKETCH_WEBGL");
    return chosen && strcmp(chosen, "swiftshader") == 0 ? WebGL::SwiftShader : WebGL::Llvmpipe;
}

// A browser named in MOUSESKETCH_CHROMIUM is final: if it can't be run the search fails instead of
// falling back to the names below. An empty variable counts as unset.
std::string Browser::find(std::string& error) {
    const char* chosen = getenv("MOUSESKETCH_CHROMIUM");
    if (chosen && *chosen) {
        const std::string path = findOnPath(chosen);
        if (path.empty()) error = std::string("MOUSESKETCH_CHROMIUM=") + chosen + " is not a program that can be run";
        return path;
    }
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
        const std::string path = findOnPath(name);
        if (!path.empty()) return path;
    }
    error = "no chromium on PATH (nor MOUSESKETCH_CHROMIUM): apt-get install chromium (or scripts/deps.sh --web)";
    return "";
}

Browser::~Browser() {
    stop();
}

// Arguments and environment are prepared first, then the browser is forked with one socket pair
// for each direction, the reader thread starts, and a first call shows that the browser answers.
// Returns false with error set on failure.
bool Browser::start(std::string& error, int width, int height, const std::vector<std::string>& flags) {
    const std::string path = find(error);
    if (path.empty()) return false;
    // A writable array, because mkdtemp replaces the X's in place.
    char dir[] = "/tmp/mousesketch-browser-XXXXXX";
    if (!mkdtemp(dir)) {
        error = errnoText("mkdtemp");
        return false;
    }
    // Set before anything else can fail, so that stop(), which the destructor runs, also removes
    // the folder after a failed start.
    profileDir = dir;

    std::vector<std::string> args = {
        path, "--headless=new", "--remote-debugging-pipe", "--user-data-dir=" + profileDir,
        // Nothing of the browser's own reaches out: the machine may have no network.
        "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--disable-extensions", "--mute-audio",
        // Timers and frames of a page in the background are not slowed down.
        "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
        "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
    // WebGL on Mesa's llvmpipe, the rasteriser that draws the native frames
    // the pages are compared with (GL ES through EGL without a display:
    // EGL_PLATFORM below); or on SwiftShader, Chromium's own, the WebGL of a
    // machine without a GPU, with the limits of most browsers' (lines one
    // pixel wide).
    if (webGL() == WebGL::SwiftShader) {
        args.insert(args.end(), {"--use-angle=swiftshader", "--enable-unsafe-swiftshader"});
    } else {
        args.insert(args.end(), {"--use-angle=gl-egl", "--ignore-gpu-blocklist"});
    }
    args.insert(args.end(), flags.begin(), flags.end());
    args.push_back("about:blank");
    // Chromium refuses to run as root inside its sandbox.
    if (geteuid() == 0) args.insert(args.begin() + 1, "--no-sandbox");
    // argv and envp point into the strings of args and env, which must not change from here to
    // execve. Both are built before the fork, so the child only makes system calls; allocating
    // there could hang if another thread held the heap's lock at the fork.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // Its environment: Mesa's EGL without an X server, in software on
    // llvmpipe whatever GPU the machine has, as on Xvfb; rasterising on the
    // GPU process's own thread unless LP_NUM_THREADS says otherwise (its
    // worker threads would mostly wait, and a page starts sooner without them).
    std::vector<std::string> settings = {"EGL_PLATFORM=surfaceless", "LIBGL_ALWAYS_SOFTWARE=1",
                                         "GALLIUM_DRIVER=llvmpipe"};
    if (!getenv("LP_NUM_THREADS")) settings.push_back("LP_NUM_THREADS=0");
    std::vector<std::string> env = environmentWith(settings);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    const std::string logPath = profileDir + "/browser.log";

    // Sockets, not pipes: a write to a browser that has gone fails with
    // EPIPE instead of raising SIGPIPE in the test.
    int commands[2], answers[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, commands) != 0) {
        error = errnoText("socketpair");
        return false;
    }
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, answers) != 0) {
        error = errnoText("socketpair");
        close(commands[0]);
        close(commands[1]);
        return false;
    }
    browserPid = forkDyingWithParent();
    if (browserPid == 0) {
        const int devnull = open("/dev/null", O_RDONLY);
        const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Above 4 first, so that moving them to 3 and 4 cannot overwrite one with the other.
        const int in = fcntl(commands[1], F_DUPFD_CLOEXEC, 10);
        const int out = fcntl(answers[1], F_DUPFD_CLOEXEC, 10);
        dup2(devnull, STDIN_FILENO);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        dup2(in, kCommandFd);  // dup2 clears close-on-exec on the copy
        dup2(out, kReplyFd);
        execve(argv[0], argv.data(), envp.data());
        // Reached only if execve fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent; the child's socket ends close with it, so the parent's first call
        // fails.
        _exit(127);
    }
    // The parent must give up its copies of the browser's ends: while it held answers[1], the
    // reader would never see end of file after the browser exits.
    close(commands[1]);
    close(answers[1]);
    if (browserPid < 0) {
        error = errnoText("fork");
        close(commands[0]);
        close(answers[0]);
        return false;
    }
    commandFd = commands[0];
    replyFd = answers[0];
    // Must run before the first call(), since only this thread stores the replies that call()
    // waits for.
    reader = std::thread(&Browser::readMessages, this, replyFd);

    std::string why;
    if (!call("Browser.getVersion", nullptr, why, "", 60)) {
        // The log is read before stop(), which deletes the folder it lies in.
        error = path + " does not answer on its DevTools pipe: " + why + "\n" + log();
        stop();
        return false;
    }
    return true;
}

// Runs on the reader thread until the stream ends. Messages end in a NUL byte and may be split or
// joined across reads: with {"id":1}, NUL, {"id":2}, NUL, {"me in pending, two are parsed, start
// reaches 18, and {"me stays for the next read.
void Browser::readMessages(int fd) {
    std::string pending;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
        size_t start = 0;
        for (size_t end; (end = pending.find('\0', start)) != std::string::npos; start = end + 1) {
            Json message;
            try {
                Poco::JSON::Parser parser;
                // Valid JSON that is not an object throws from extract and is skipped like
                // malformed text.
                message = parser.parse(pending.substr(start, end - start)).extract<Json>();
            } catch (const Poco::Exception&) {
                continue;  // not a message of the protocol
            }
            std::lock_guard<std::mutex> guard(lock);
            if (message->has("id")) {
                replies[static_cast<long>(jsonNumber(message, "id"))] = message;
            } else {
                events.push_back({jsonString(message, "method"), jsonObject(message, "params"),
                                  jsonString(message, "sessionId")});
            }
            // Callers waiting for different replies and events share this one condition, so all
            // are woken and each checks for its own.
            arrived.notify_all();
        }
        pending.erase(0, start);
    }
    std::lock_guard<std::mutex> guard(lock);
    // Set under the lock, so a waiter cannot miss it between its test and its wait.
    bClosed = true;
    arrived.notify_all();
}

// Sends one command and blocks until the reader thread stores the reply with its id. Null means
// failure, with error set; a success without a result gives an empty object, so callers need only
// test for null.
Json Browser::call(const std::string& method, const Json& params, std::string& error, const std::string& session,
                   double seconds) {
    long id;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (bClosed || commandFd < 0) {
            error = method + ": the browser has gone";
            return nullptr;
        }
        // Ids are not reused, so a reply that comes after its call timed out cannot be taken for a
        // later call's.
        id = nextId++;
    }
    Poco::JSON::Object message;
    message.set("id", id);
    message.set("method", method);
    message.set("params", params ? params : Json(new Poco::JSON::Object));
    if (!session.empty()) message.set("sessionId", session);
    std::ostringstream os;
    message.stringify(os);
    std::string text = os.str();
    text.push_back('\0');
    // send may accept only part of the text, so the rest is offered again. The lock is not held
    // here, which lets the reader go on storing messages.
    for (size_t sent = 0; sent < text.size();) {
        const ssize_t n = send(commandFd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = method + ": " + errnoText("send");
            return nullptr;
        }
        sent += static_cast<size_t>(n);
    }

    std::unique_lock<std::mutex> guard(lock);
    // Time counts from the end of the send. The deadline is fixed, so wake-ups for other messages
    // don't extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!replies.count(id) && !bClosed) {
        if (arrived.wait_until(guard, deadline) == std::cv_status::timeout) break;
    }
    // Looked up even after a timeout or a close: a reply that did arrive still counts.
    const auto found = replies.find(id);
    if (found == replies.end()) {
        error = method + (bClosed ? ": the browser has gone" : ": no reply in " + std::to_string(seconds) + " s");
        return nullptr;
    }
    const Json reply = found->second;
    replies.erase(found);
    if (reply->has("error")) {
        error = method + ": " + jsonString(reply, "error.message", jsonText(jsonObject(reply, "error")));
        return nullptr;
    }
    const Json result = jsonObject(reply, "result");
    return result ? result : Json(new Poco::JSON::Object);
}

// Returns the session id to pass to call() and waitForEvent(), or "" on failure. With flatten, the
// page's messages share the browser's one stream, told apart by their sessionId.
std::string Browser::openPage(std::string& error) {
    Json params = new Poco::JSON::Object;
    params->set("url", "about:blank");
    const Json target = call("Target.createTarget", params, error);
    if (!target) return "";
    Json attach = new Poco::JSON::Object;
    attach->set("targetId", jsonString(target, "targetId"));
    attach->set("flatten", true);
    const Json session = call("Target.attachToTarget", attach, error);
    return session ? jsonString(session, "sessionId") : "";
}

std::vector<BrowserEvent> Browser::takeEvents() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<BrowserEvent> taken(events.begin(), events.end());
    events.clear();
    return taken;
}

// Searches the queue without removing anything, so an event that arrived earlier also satisfies
// it; takeEvents() first if only a new one should count. An empty session matches any.
bool Browser::waitForEvent(const std::string& method, const std::string& session, double seconds) {
    std::unique_lock<std::mutex> guard(lock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        for (const BrowserEvent& e : events) {
            if (e.method == method && (session.empty() || e.session == session)) return true;
        }
        if (bClosed || arrived.wait_until(guard, deadline) == std::cv_status::timeout) return false;
    }
}

std::string Browser::log() const {
    return profileDir.empty() ? "" : readFile(profileDir + "/browser.log");
}

void Browser::stop() {
    if (browserPid > 0) {
        std::string ignored;
        // The outcome is ignored, since the browser may exit before it replies; the reader then
        // sets bClosed, which ends the wait early.
        call("Browser.close", nullptr, ignored, "", 5);
        int status = 0;
        if (!reapWithin(browserPid, 5000, status)) {
            ::kill(browserPid, SIGKILL);
            reapWithin(browserPid, 5000, status);
        }
        browserPid = -1;
    }
    if (replyFd >= 0) shutdown(replyFd, SHUT_RD);  // the reader stops, whoever else holds the other end
    // Joined before the descriptors are closed, so the reader never reads from a number that has
    // been closed or reused.
    if (reader.joinable()) reader.join();
    for (int* fd : {&commandFd, &replyFd}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    // Done after the browser has been dealt with, as it writes here while it runs. log() has
    // nothing to read afterwards.
    removeTree(profileDir);
    profileDir.clear();
}

}  // namespace harness
