#include "shell/KeyScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shell/GameRuntime.h"

namespace skyfront {
namespace {

// Largest frame number a script may name (about 1.1 years at 60 frames per second).
constexpr long kMaxFrame = 2000000000L;

bool parseFrame(const std::string& tok, long& out) {
    if (tok.empty() || tok.size() > 10) return false;
    for (char c : tok)
        if (c < '0' || c > '9') return false;
    long v = std::strtol(tok.c_str(), nullptr, 10);
    if (v > kMaxFrame) return false;
    out = v;
    return true;
}

bool parseCoord(const std::string& tok, float& out) {
    if (tok.empty() || tok.size() > 32) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(tok.c_str(), &end);
    if (errno != 0 || end != tok.c_str() + tok.size() || !std::isfinite(v) || std::fabs(v) > 1e6) return false;
    out = static_cast<float>(v);
    return true;
}

std::string fail(int line, const std::string& why) { return "line " + std::to_string(line) + ": " + why; }

} // namespace

bool parseKeyScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error) {
    out.clear();
    std::vector<ScriptEvent> events;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw.substr(0, raw.find('#'));
        std::istringstream words(line);
        std::vector<std::string> tok;
        for (std::string w; words >> w;) tok.push_back(w);
        if (tok.empty()) continue;

        ScriptEvent e;
        e.line = lineNo;
        if (!parseFrame(tok[0], e.frame)) {
            error = fail(lineNo, "'" + tok[0] + "' is not a frame number (0 or more)");
            return false;
        }
        if (tok.size() < 2) {
            error = fail(lineNo, "missing entry after the frame number");
            return false;
        }
        if (tok[1] == "touch") {
            if (tok.size() != 5) {
                error = fail(lineNo, "expected 'FRAME touch began|moved|ended X Y'");
                return false;
            }
            if (tok[2] == "began") e.touchPhase = 0;
            else if (tok[2] == "moved") e.touchPhase = 1;
            else if (tok[2] == "ended") e.touchPhase = 2;
            else {
                error = fail(lineNo, "unknown touch phase '" + tok[2] + "' (began, moved or ended)");
                return false;
            }
            if (!parseCoord(tok[3], e.x) || !parseCoord(tok[4], e.y)) {
                error = fail(lineNo, "touch position must be two numbers");
                return false;
            }
            e.kind = ScriptEvent::Touch;
        } else {
            if (!hostKeyFromName(tok[1], e.key)) {
                error = fail(lineNo, "unknown entry '" + tok[1] + "' (KeyUp1 ... KeyShouB or touch)");
                return false;
            }
            if (tok.size() != 2) {
                error = fail(lineNo, "unexpected text after '" + tok[1] + "'");
                return false;
            }
            e.kind = ScriptEvent::Key;
        }
        events.push_back(e);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    out = std::move(events);
    error.clear();
    return true;
}

bool loadKeyScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot be read";
        out.clear();
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    if (!parseKeyScript(ss.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

void deliverScriptEvent(const ScriptEvent& e) {
    if (e.kind == ScriptEvent::Key) sendHostKey(e.key);
    else sendTouch(e.touchPhase, e.x, e.y);
}

} // namespace skyfront
