// libFuzzer target: the key-script parser. Any text either parses or is refused with a
// "line N: ..." message; what parses prints back (formatScriptEvent) as lines that parse
// to the same events.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/KeyScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<skyfront::ScriptEvent> events;
    std::string error;
    skyfront::ScriptHeader header;
    if (!skyfront::parseKeyScript(text, events, error, &header)) {
        if (!events.empty() || error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    std::string again;
    for (const auto& e : events) again += skyfront::formatScriptEvent(e) + "\n";
    std::vector<skyfront::ScriptEvent> back;
    if (!skyfront::parseKeyScript(again, back, error)) std::abort();
    if (back.size() != events.size()) std::abort();
    for (std::size_t i = 0; i < back.size(); ++i) {
        const auto &a = events[i], &b = back[i];
        if (a.frame != b.frame || a.kind != b.kind) std::abort();
        if (a.kind == skyfront::ScriptEvent::Key && a.key != b.key) std::abort();
        if (a.kind == skyfront::ScriptEvent::Touch && a.touchPhase != b.touchPhase) std::abort();
    }
    return 0;
}
