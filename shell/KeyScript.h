#pragma once
// Key scripts for headless runs: one event per line,
//   FRAME ENTRY                          e.g. "130 KeyEnter", "400 KeyLeft1"
//   FRAME touch began|moved|ended X Y    touch in design points
// '#' starts a comment; blank lines are allowed. An event at frame F is delivered
// after F frames have run (0 = before the first frame); events of one frame go in file
// order. Any malformed line rejects the whole script, naming the line.
#include <string>
#include <vector>

#include "shell/KeyEntries.h"

namespace skyfront {

struct ScriptEvent {
    enum Kind { Key, Touch };
    long frame = 0;
    Kind kind = Key;
    HostKey key = HostKey::Enter; // Key events
    int touchPhase = 0;           // Touch events: 0 began, 1 moved, 2 ended
    float x = 0, y = 0;           // Touch events, design points
    int line = 0;                 // 1-based source line
};

// Parses a whole script. On failure returns false, leaves `out` empty and sets `error`
// to "line N: reason". Events come back ordered by frame (file order within a frame).
bool parseKeyScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error);
// Reads and parses a file; errors are prefixed with the file name.
bool loadKeyScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error);
// Delivers one event (sendHostKey or a touch through the runtime).
void deliverScriptEvent(const ScriptEvent& e);

} // namespace skyfront
