#pragma once
// printf-style log with levels. Tests set quiet mode and can read back recent lines.
#include <string>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

void logf(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
#define ENG_LOG(...) ::eng::logf(::eng::LogLevel::Info, __VA_ARGS__)
#define ENG_WARN(...) ::eng::logf(::eng::LogLevel::Warn, __VA_ARGS__)
#define ENG_ERROR(...) ::eng::logf(::eng::LogLevel::Error, __VA_ARGS__)

// Quiet: nothing goes to stderr (lines are still kept in the history).
void setLogQuiet(bool quiet);
// Lines at or above this level reach stderr (default Info).
void setLogLevel(LogLevel min);
// The last lines logged (at most 1000), oldest first, each "LEVEL: text".
const std::vector<std::string>& logHistory();
void clearLogHistory();
// Counts of Warn and Error lines since start or clearLogHistory().
int logWarningCount();

} // namespace eng
