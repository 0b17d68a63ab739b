/*
 * Formats log lines, prints those that pass the filter to stderr and keeps the recent ones in
 * memory. logf() does the formatting on its own stack and then takes the mutex to print, store and
 * count. The ring is cheap to write, and logHistory() turns it into an ordered list only when
 * asked.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace eng {

namespace {
constexpr std::size_t kHistoryMax = 1000;

struct LogState {
    std::mutex mu;
    bool quiet = false;
    LogLevel min = LogLevel::Info;
    // A ring of the last kHistoryMax lines (no shifting on every line once it is full);
    // logHistory() lays it out oldest first when asked.
    std::vector<std::string> ring;
    std::size_t head = 0;
    std::vector<std::string> history;
    // Set by each new line; tells logHistory() that its ordered copy is out of date.
    bool stale = false;
    int warnings = 0;
};

LogState& state() {
    // Never destroyed, so destructors of static objects can still log.
    static LogState* s = new LogState;
    return *s;
}

const char* levelName(LogLevel l) {
    switch (l) {
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Error: return "ERROR";
    }
    return "INFO";
}
} // namespace

void logf(LogLevel level, const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::string text;
    // vsnprintf returns the full length without the terminator, so 1024 or more means the text was
    // cut and must be formatted again into a buffer of n + 1 bytes.
    if (n >= static_cast<int>(sizeof buf)) {
        text.resize(static_cast<std::size_t>(n) + 1);
        // The first pass used up the argument list, so it has to be started again.
        va_start(ap, fmt);
        std::vsnprintf(text.data(), text.size(), fmt, ap);
        va_end(ap);
        text.resize(static_cast<std::size_t>(n));
    } else {
        // A negative n is a formatting error and gives an empty text.
        text.assign(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();

    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    std::string line = std::string(levelName(level)) + ": " + text;
    // Quiet mode and the level filter affect stderr only; history and the warning count take in
    // the line regardless.
    if (!s.quiet && level >= s.min) std::fprintf(stderr, "%s\n", line.c_str());
    if (s.ring.size() < kHistoryMax) {
        s.ring.push_back(std::move(line));
    } else {
        // The oldest line sits at head and is replaced, after which the next slot is the oldest.
        s.ring[s.head] = std::move(line);
        s.head = (s.head + 1) % kHistoryMax;
    }
    s.stale = true;
    if (level == LogLevel::Warn || level == LogLevel::Error) ++s.warnings;
}

void setLogQuiet(bool quiet) {
    std::lock_guard<std::mutex> lock(state().mu);
    state().quiet = quiet;
}

void setLogLevel(LogLevel min) {
    std::lock_guard<std::mutex> lock(state().mu);
    state().min = min;
}

const std::vector<std::string>& logHistory() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.stale) {
        s.history.clear();
        s.history.reserve(s.ring.size());
        for (std::size_t i = 0; i < s.ring.size(); ++i) s.history.push_back(s.ring[(s.head + i) % s.ring.size()]);
        s.stale = false;
    }
    return s.history;
}

void clearLogHistory() {
    std::lock_guard<std::mutex> lock(state().mu);
    state().ring.clear();
    state().head = 0;
    state().stale = false;
    state().history.clear();
    state().warnings = 0;
}

int logWarningCount() { return state().warnings; }

} // namespace eng
