// The log's lines as tests see them: those printed while a call ran, and a
// check that a captured output is one error line of the form the framework
// gives (OF_ERROR: call: ... "path" ... reason).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The non-empty lines the log printed on standard output while `draw` ran.
template <class Draw>
std::vector<std::string> logged(Draw draw) {
    testing::internal::CaptureStdout();
    draw();
    const std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        if (end > start) lines.push_back(out.substr(start, end - start));
    }
    return lines;
}

// `out` is one OF_ERROR line from `call` that names `path` in quotes (unless
// empty) and gives `reason`.
inline testing::AssertionResult oneErrorLine(const std::string& out, const std::string& call, const std::string& path,
                                             const std::string& reason) {
    const bool bOk = out.rfind("OF_ERROR: " + call + ": ", 0) == 0 && out.find('\n') == out.size() - 1 &&
                     (path.empty() || out.find("\"" + path + "\"") != std::string::npos) &&
                     out.find(reason) != std::string::npos;
    return bOk ? testing::AssertionSuccess()
               : testing::AssertionFailure() << "not one error line of " << call << " naming \"" << path << "\" for \""
                                             << reason << "\": [" << out << "]";
}
