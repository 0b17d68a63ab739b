/*
 * Turns the text of a key script into a frame-ordered list of events plus a header, and hands such
 * events to the game one at a time. Loading reads the file under a size cap, splits it into lines
 * and words, passes '@' lines to the directive parser and builds an event from each other
 * non-blank line. Results reach the caller only once the whole text has passed, so a rejected
 * script leaves no partial events. Limits set by the end frame are tested after the last line.
 * State hashes and the digest are only stored here, not compared.
 */
#include "shell/KeyScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "shell/GameRuntime.h"

namespace skyfront {
namespace {

// Largest frame number a script may name (about 1.1 years at 60 frames per second).
constexpr long kMaxFrame = 2000000000L;

bool parseFrame(const std::string& tok, long& out) {
    // Ten characters are enough for kMaxFrame, and leading zeros count towards them. Signs fail
    // the digit test below, so "-1" and "+1" are both refused.
    if (tok.empty() || tok.size() > 10) return false;
    for (char c : tok)
        if (c < '0' || c > '9') return false;
    long v = std::strtol(tok.c_str(), nullptr, 10);
    // Where long has 32 bits, strtol stops at 2147483647 on overflow; that is still above
    // kMaxFrame, so "9999999999" is refused on either size of long.
    if (v > kMaxFrame) return false;
    out = v;
    return true;
}

bool parseCoord(const std::string& tok, float& out) {
    if (tok.empty() || tok.size() > 32) return false;
    // strtod reports a range error only through errno and never resets it, so a value left by an
    // earlier call would reject a good number.
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(tok.c_str(), &end);
    // The end pointer must reach the end of the token: "12px" stops after two characters and
    // fails. The words "nan" and "inf" parse completely and are caught by isfinite.
    if (errno != 0 || end != tok.c_str() + tok.size() || !std::isfinite(v) || std::fabs(v) > 1e6) return false;
    out = static_cast<float>(v);
    return true;
}

std::string fail(int line, const std::string& why) { return "line " + std::to_string(line) + ": " + why; }

bool parseInt32(const std::string& tok, int& out) {
    // Eleven characters fit the longest legal value, "-2147483648". The parse goes through long
    // long, so a number such as 99999999999 is held exactly and then refused by the range test.
    if (tok.empty() || tok.size() > 11) return false;
    std::size_t i = tok[0] == '-' ? 1 : 0;
    // A lone "-" has no digits left after the sign.
    if (i == tok.size()) return false;
    for (std::size_t k = i; k < tok.size(); ++k)
        if (tok[k] < '0' || tok[k] > '9') return false;
    const long long v = std::strtoll(tok.c_str(), nullptr, 10);
    if (v < -2147483648LL || v > 2147483647LL) return false;
    out = static_cast<int>(v);
    return true;
}

bool validKey(const std::string& k) {
    if (k.empty() || k.size() > 64) return false;
    for (char c : k)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

bool parseHash(const std::string& tok, std::uint64_t& out) {
    // Sixteen hex digits are exactly 64 bits, so strtoull can't overflow; shorter hashes need
    // their leading zeros.
    if (tok.size() != 16 || tok.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    out = std::strtoull(tok.c_str(), nullptr, 16);
    return true;
}

std::string quoted(const std::string& tok) { return "'" + scriptExcerpt(tok) + "'"; }

const std::set<std::string> kDirectives = {"@build", "@seed",  "@date",  "@assist", "@profile",
                                           "@end",   "@check", "@version", "@digest"};

// One '@' line into the header; returns the reason when it is malformed.
std::string parseDirective(const std::vector<std::string>& tok, ScriptHeader& h, std::set<std::string>& seen) {
    const std::string& name = tok[0];
    if (!kDirectives.count(name))
        return "unknown line " + quoted(name) +
               " (@build, @version, @seed, @date, @assist, @profile, @check, @end or @digest)";
    // The two repeatable directives skip the duplicate test here and have their own further down:
    // a repeated profile key, or a check frame that doesn't rise, is refused there.
    if (name != "@profile" && name != "@check") {
        if (seen.count(name)) return "'" + name + "' given twice";
        seen.insert(name);
    }
    if (name == "@build") {
        if (tok.size() != 2 || tok[1].size() > 128) return "expected '@build ID'";
        h.build = tok[1];
    } else if (name == "@seed") {
        int v = 0;
        // The minus sign is tested apart from the number, so "-0" is refused too, and -1 stays
        // free to mean that no seed was given.
        if (tok.size() != 2 || tok[1][0] == '-' || !parseInt32(tok[1], v)) return "expected '@seed N' (0 .. 2147483647)";
        h.seed = v;
    } else if (name == "@date") {
        int y = 0, m = 0, d = 0;
        if (tok.size() != 2 || !parseScriptDate(tok[1], y, m, d)) return "expected '@date YYYY-MM-DD' with a real date";
        h.year = y;
        h.month = m;
        h.day = d;
    } else if (name == "@assist") {
        for (std::size_t i = 1; i < tok.size(); ++i) {
            if (tok[i] == "autopilot") h.autopilot = true;
            else if (tok[i] == "invincible") h.invincible = true;
            else return "unknown assist " + quoted(tok[i]) + " (autopilot, invincible)";
        }
        // Set even when no word follows, so a bare '@assist' (given, nothing switched on) differs
        // from a script without the line.
        h.assistGiven = true;
    } else if (name == "@profile") {
        if (tok.size() != 2) return "expected '@profile KEY=VALUE'";
        const std::size_t eq = tok[1].find('=');
        int v = 0;
        // The split is at the first '='. "coins=-5" gives key "coins" and value -5, while "a=1=2"
        // fails because "1=2" is not an integer.
        if (eq == std::string::npos || !validKey(tok[1].substr(0, eq)) || !parseInt32(tok[1].substr(eq + 1), v))
            return "expected '@profile KEY=VALUE' (KEY of letters, digits and '_', VALUE a 32-bit integer)";
        const std::string key = tok[1].substr(0, eq);
        if (h.profile.count(key)) return "profile key '" + key + "' given twice";
        h.profile[key] = v;
        h.profileGiven = true;
    } else if (name == "@end") {
        long f = 0;
        if (tok.size() != 3 || !parseFrame(tok[1], f) || !parseHash(tok[2], h.endHash))
            return "expected '@end FRAME HASH' (HASH: 16 lower-case hex digits)";
        h.endFrame = f;
    } else if (name == "@check") {
        long f = 0;
        std::uint64_t hash = 0;
        if (tok.size() != 3 || !parseFrame(tok[1], f) || !parseHash(tok[2], hash))
            return "expected '@check FRAME HASH' (HASH: 16 lower-case hex digits)";
        // Equal frames are refused as well, so there is at most one hash per frame, and the last
        // entry is the highest, which the '@end' test in parseKeyScript relies on.
        if (!h.checks.empty() && f <= h.checks.back().first) return "'@check' lines must come in rising frame order";
        h.checks.emplace_back(f, hash);
    } else if (name == "@version") {
        if (tok.size() != 2 || tok[1].size() > 32) return "expected '@version X.Y.Z'";
        h.version = tok[1];
    } else { // @digest
        if (tok.size() != 2 || tok[1].size() != 64 || tok[1].find_first_not_of("0123456789abcdef") != std::string::npos)
            return "expected '@digest SHA256' (64 lower-case hex digits)";
        h.digest = tok[1];
    }
    return {};
}

} // namespace

std::string scriptExcerpt(std::string_view text) {
    constexpr std::size_t kMax = 24;
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < kMax; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The backslash is escaped like a control byte, so a literal "\x41" in the script can't be
        // mistaken for an escape made here.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            // Room for the backslash, the x, two digits and the terminating null.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (text.size() > kMax) out += "...";
    return out;
}

bool parseScriptDate(const std::string& text, int& year, int& month, int& day) {
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int y = 0, m = 0, d = 0;
    char extra = 0;
    // The %c catches leftovers: "2024-1-05x" also has ten characters but converts four fields
    // instead of three. The length test refuses unpadded dates such as "2024-1-5".
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &extra) != 3) return false;
    if (y < 1970 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The table holds 29 for February and is overridden in common years: 2023-02-29 is refused,
    // 2024-02-29 passes, and 2100-02-29 fails by the century rule.
    if (d > (m == 2 && !leap ? 28 : days[m - 1])) return false;
    year = y;
    month = m;
    day = d;
    return true;
}

bool parseKeyScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error,
                    ScriptHeader* header) {
    // Cleared first and filled only at the very end, so each early return leaves `out` empty and
    // the caller's header untouched.
    out.clear();
    std::vector<ScriptEvent> events;
    ScriptHeader h;
    std::set<std::string> seen;
    std::size_t at = 0;
    int lineNo = 0;
    while (at < text.size()) {
        const std::size_t lineStart = at;
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        // Steps past the newline. On a last line without one, `at` becomes size + 1, which still
        // ends the loop.
        at = end + 1;
        ++lineNo;
        const std::string_view raw(text.data() + lineStart, end - lineStart);
        // Cutting at '#' comes before splitting, so a '#' inside a value also starts a comment.
        // Splitting on whitespace drops a carriage return, so files with CRLF line ends parse
        // alike.
        std::istringstream words(std::string(raw.substr(0, raw.find('#'))));
        std::vector<std::string> tok;
        for (std::string w; words >> w;) tok.push_back(w);
        if (tok.empty()) continue;
        // Blank and comment lines were skipped above, so those may still come after the digest; an
        // event or another directive may not.
        if (!h.digest.empty()) {
            error = fail(lineNo, "nothing may follow the '@digest' line");
            return false;
        }
        if (tok[0][0] == '@') {
            const std::string why = parseDirective(tok, h, seen);
            if (!why.empty()) {
                error = fail(lineNo, why);
                return false;
            }
            // The digest was empty before this line, so a non-empty one means this line set it.
            // The offset is the start of the raw line, including any indentation.
            if (!h.digest.empty()) h.digestOffset = lineStart;
            continue;
        }

        ScriptEvent e;
        e.line = lineNo;
        if (!parseFrame(tok[0], e.frame)) {
            error = fail(lineNo, quoted(tok[0]) + " is not a frame number (0 or more)");
            return false;
        }
        if (tok.size() < 2) {
            error = fail(lineNo, "missing entry after the frame number");
            return false;
        }
        if (tok[1] == "touch") {
            if (tok.size() != 5) {
                error = fail(lineNo, "expected 'FRAME touch began|moved|ended|cancelled X Y'");
                return false;
            }
            if (tok[2] == "began") e.touchPhase = 0;
            else if (tok[2] == "moved") e.touchPhase = 1;
            else if (tok[2] == "ended") e.touchPhase = 2;
            else if (tok[2] == "cancelled") e.touchPhase = 3;
            else {
                error = fail(lineNo, "unknown touch phase " + quoted(tok[2]) + " (began, moved, ended or cancelled)");
                return false;
            }
            if (!parseCoord(tok[3], e.x) || !parseCoord(tok[4], e.y)) {
                error = fail(lineNo, "touch position must be two numbers");
                return false;
            }
            e.kind = ScriptEvent::Touch;
        } else if (tok[1] == "background" || tok[1] == "foreground") {
            if (tok.size() != 2) {
                error = fail(lineNo, "unexpected text after '" + tok[1] + "'");
                return false;
            }
            e.kind = tok[1] == "background" ? ScriptEvent::Background : ScriptEvent::Foreground;
        } else {
            if (!hostKeyFromName(tok[1], e.key)) {
                error = fail(lineNo, "unknown entry " + quoted(tok[1]) + " (KeyUp1 ... KeyShouB or touch)");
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
    // The sort must be stable: a touch "began" and "ended" on the same frame have to keep their
    // file order.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    // Tested here because '@end' may come before the events in the text. After sorting, the last
    // event has the highest frame; one exactly on the end frame is allowed.
    if (h.endFrame >= 0 && !events.empty() && events.back().frame > h.endFrame) {
        error = fail(events.back().line, "event after the '@end' frame " + std::to_string(h.endFrame));
        return false;
    }
    if (h.endFrame >= 0 && !h.checks.empty() && h.checks.back().first > h.endFrame) {
        error = "a '@check' after the '@end' frame " + std::to_string(h.endFrame);
        return false;
    }
    out = std::move(events);
    if (header) *header = std::move(h);
    error.clear();
    return true;
}

bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    struct stat st {};
    // On some systems a folder opens for reading and fails only at the first read, so it is told
    // apart beforehand. If stat itself fails, fopen below reports the problem.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = path + ": is a folder, not a script";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": cannot be read";
        return false;
    }
    // Read in pieces up to one byte past the limit: /dev/zero or a huge file stops there.
    char buf[65536];
    bool failed = false;
    while (text.size() <= kMaxScriptBytes) {
        // Never asks for more than one byte past the limit. A file of exactly 32 MiB fills 512
        // buffers, then asks for one byte, gets none and is accepted.
        const std::size_t want = std::min(sizeof buf, kMaxScriptBytes + 1 - text.size());
        const std::size_t got = std::fread(buf, 1, want, f);
        text.append(buf, got);
        if (got < want) {
            // A short read means end of file or an error, and ferror tells which; it has to be
            // asked before fclose.
            failed = std::ferror(f) != 0;
            break;
        }
    }
    std::fclose(f);
    if (failed) {
        error = path + ": cannot be read";
    } else if (text.size() > kMaxScriptBytes) {
        error = path + ": longer than " + std::to_string(kMaxScriptBytes >> 20) + " MB, the most a script may be";
        failed = true;
    }
    // Drops what was read before the failure, so the caller never sees part of a script.
    if (failed) text.clear();
    return !failed;
}

bool loadKeyScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error,
                   ScriptHeader* header) {
    std::string text;
    out.clear();
    if (!readScriptFile(path, text, error)) return false;
    if (!parseKeyScript(text, out, error, header)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

void deliverScriptEvent(const ScriptEvent& e) {
    switch (e.kind) {
    // Goes through the normal key routing, so a scripted key is dropped like a live one while a
    // scene change is pending.
    case ScriptEvent::Key: sendHostKey(e.key); break;
    case ScriptEvent::Touch: sendTouch(e.touchPhase, e.x, e.y); break;
    case ScriptEvent::Background: enterBackground(); break;
    case ScriptEvent::Foreground: enterForeground(); break;
    }
}

std::string formatScriptEvent(const ScriptEvent& e) {
    std::string out = std::to_string(e.frame) + " ";
    switch (e.kind) {
    case ScriptEvent::Key: out += hostKeyName(e.key); break;
    case ScriptEvent::Touch: {
        static const char* phases[] = {"began", "moved", "ended", "cancelled"};
        char pos[96];
        // %.9g keeps every float exact through a text round trip.
        std::snprintf(pos, sizeof pos, " %.9g %.9g", static_cast<double>(e.x), static_cast<double>(e.y));
        // A phase outside 0 to 3 is written as "cancelled" instead of indexing past the array. A
        // moved touch at frame 400 gives "400 touch moved 12.5 -3".
        out += std::string("touch ") + phases[e.touchPhase >= 0 && e.touchPhase <= 3 ? e.touchPhase : 3] + pos;
        break;
    }
    case ScriptEvent::Background: out += "background"; break;
    case ScriptEvent::Foreground: out += "foreground"; break;
    }
    return out;
}

} // namespace skyfront
