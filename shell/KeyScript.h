#pragma once
// Key scripts for headless runs and recorded sessions: one event per line,
//   FRAME ENTRY                                    e.g. "130 KeyEnter", "400 KeyLeft1"
//   FRAME touch began|moved|ended|cancelled X Y    touch in design points
//   FRAME background | FRAME foreground            the host lost / regained focus
// '#' starts a comment; blank lines are allowed. An event at frame F is delivered
// after F frames have run (0 = before the first frame); events of one frame go in file
// order. Any malformed line rejects the whole script, naming the line.
//
// Lines starting with '@' describe the run (a recording writes them; each at most once
// unless noted):
//   @build ID              the game build that recorded it (replays refuse another)
//   @seed N                random seed set before start-up (0 .. 2^31-1)
//   @date YYYY-MM-DD       the calendar date the game sees
//   @assist WORD...        test assists: autopilot, invincible
//   @profile KEY=VALUE     a settings-store value at start (repeatable)
//   @version X.Y.Z         the game version that recorded it (for people; not checked)
//   @check FRAME HASH      the state hash after FRAME frames (repeatable, frames rising):
//                          a replay names the first one that differs
//   @end FRAME HASH        the recording stopped after FRAME frames with the state hash
//                          HASH (16 hex digits)
//   @digest SHA256         the last line: the SHA-256 of every byte before it (64 hex
//                          digits), so an edited event, check or end is found before
//                          anything plays
// A script file is at most kMaxScriptBytes long; error lines quote at most a short,
// escaped excerpt of what they refuse.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/KeyEntries.h"

namespace skyfront {

// "YYYY-MM-DD", a real date from 1970 on (the '@date' line's form). False for anything else.
bool parseScriptDate(const std::string& text, int& year, int& month, int& day);

struct ScriptEvent {
    enum Kind { Key, Touch, Background, Foreground };
    long frame = 0;
    Kind kind = Key;
    HostKey key = HostKey::Enter; // Key events
    int touchPhase = 0;           // Touch events: 0 began, 1 moved, 2 ended, 3 cancelled
    float x = 0, y = 0;           // Touch events, design points
    int line = 0;                 // 1-based source line
};

// The '@' lines of a script; a field not given keeps its "absent" value.
struct ScriptHeader {
    std::string build;                  // empty: absent
    long seed = -1;                     // -1: absent
    int year = 0, month = 0, day = 0;   // year 0: absent
    bool autopilot = false, invincible = false, assistGiven = false;
    std::map<std::string, int> profile;
    bool profileGiven = false;
    long endFrame = -1;                 // -1: absent
    std::uint64_t endHash = 0;
    std::string version;                // empty: absent
    std::vector<std::pair<long, std::uint64_t>> checks; // '@check' lines, frames rising
    std::string digest;           // empty: absent
    std::size_t digestOffset = 0; // where the '@digest' line starts: the digest covers the text before
};

constexpr std::size_t kMaxScriptBytes = 32u << 20; // 32 MiB

// At most 24 bytes of `text` for an error line, with anything but printable ASCII as
// \xNN, and "..." when it was cut.
std::string scriptExcerpt(std::string_view text);

// Parses a whole script. On failure returns false, leaves `out` empty and sets `error`
// to "line N: reason". Events come back ordered by frame (file order within a frame).
// `header` (may be null) receives the '@' lines.
bool parseKeyScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error,
                    ScriptHeader* header = nullptr);
// Reads a whole script file: refuses folders and anything longer than kMaxScriptBytes
// (reading stops one byte past the limit, so endless files end too).
bool readScriptFile(const std::string& path, std::string& text, std::string& error);
// Reads and parses a file; errors are prefixed with the file name.
bool loadKeyScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error,
                   ScriptHeader* header = nullptr);
// Delivers one event (sendHostKey, a touch through the runtime, background/foreground).
void deliverScriptEvent(const ScriptEvent& e);
// One event as a script line (no newline), the inverse of parsing.
std::string formatScriptEvent(const ScriptEvent& e);

} // namespace skyfront
