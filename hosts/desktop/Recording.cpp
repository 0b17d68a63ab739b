/*
 * Writes a played session out as text lines and reads such a file back, refusing one that is
 * incomplete or altered. Every line but the last goes through line(), which also feeds a running
 * digest, so the sum stored at the end can be compared with the file's text on loading. A
 * recording is opened, given its profile, events and state checks as they happen, and then
 * finished; without an open file those calls write nothing.
 */
#include "hosts/desktop/Recording.h"

#include <string_view>

#include "engine/core/Log.h"
#include "shell/GameRuntime.h"
#include "shell/StateHash.h"

namespace skyfront {

// f_ is still set here only when finish() was not reached. Such a file has no '@end' or '@digest'
// line, so loadReplay() refuses it.
Recorder::~Recorder() {
    if (f_) std::fclose(f_);
}

// Call it once per Recorder: neither f_ nor digest_ starts afresh here.
bool Recorder::open(const std::string& path, long seed, int year, int month, int day, bool autopilot,
                    bool invincible, std::string& error) {
    f_ = std::fopen(path.c_str(), "w");
    if (!f_) {
        error = path + ": cannot be written";
        return false;
    }
    path_ = path;
    line("# Skyfront recording: play it back with 'skyfront --replay FILE' (add --headless for no window)");
    line(std::string("@build ") + kReplayBuildId);
    line("@version " SKYFRONT_VERSION);
    line("@seed " + std::to_string(seed));
    char date[32];
    std::snprintf(date, sizeof date, "@date %04d-%02d-%02d", year, month, day);
    line(date);
    if (autopilot || invincible)
        line(std::string("@assist") + (autopilot ? " autopilot" : "") + (invincible ? " invincible" : ""));
    // Writes are buffered, so a full disk may show only now and not at fopen(). f_ goes back to
    // null so that isOpen() is false.
    std::fflush(f_);
    if (std::ferror(f_)) {
        error = path + ": cannot be written";
        std::fclose(f_);
        f_ = nullptr;
        return false;
    }
    return true;
}

// The digest takes the same characters as the file, newline included, because loadReplay() hashes
// the text as it was read.
void Recorder::line(const std::string& s) {
    if (!f_) return;
    std::fputs(s.c_str(), f_);
    std::fputc('\n', f_);
    digest_.update(s);
    digest_.update("\n");
}

void Recorder::writeProfile() {
    for (const auto& [key, value] : startProfile()) line("@profile " + key + "=" + std::to_string(value));
    if (f_) std::fflush(f_);
}

void Recorder::event(const ScriptEvent& e) {
    if (!f_) return;
    line(formatScriptEvent(e));
    ++events_;
    std::fflush(f_); // a session that ends abruptly keeps what it played
}

void Recorder::key(long frame, HostKey k) {
    ScriptEvent e;
    e.frame = frame;
    e.kind = ScriptEvent::Key;
    e.key = k;
    event(e);
}

void Recorder::touch(long frame, int phase, float x, float y) {
    ScriptEvent e;
    e.frame = frame;
    e.kind = ScriptEvent::Touch;
    e.touchPhase = phase;
    e.x = x;
    e.y = y;
    event(e);
}

void Recorder::focus(long frame, bool background) {
    ScriptEvent e;
    e.frame = frame;
    e.kind = background ? ScriptEvent::Background : ScriptEvent::Foreground;
    event(e);
}

// Returning early also spares the cost of hashing the state when nothing is recorded.
void Recorder::check(long frame) {
    if (!f_) return;
    line("@check " + std::to_string(frame) + " " + battleStateHashHex());
}

void Recorder::finish(long frame) {
    if (!f_) return;
    line("@end " + std::to_string(frame) + " " + battleStateHashHex());
    // The digest covers every line before its own.
    std::fprintf(f_, "@digest %s\n", digest_.hexDigest().c_str());
    // Both tests come before fclose(), after which the stream cannot be asked. fflush() reports a
    // failure of the last write, ferror() an earlier one.
    const bool bad = std::fflush(f_) != 0 || std::ferror(f_);
    std::fclose(f_);
    f_ = nullptr;
    if (bad) ENG_ERROR("recording %s could not be written completely", path_.c_str());
    else ENG_LOG("recording %s: %ld events, %ld frames", path_.c_str(), events_, frame);
}

// Works on a local Replay and moves it to `out` after the last test, so a failure leaves `out`
// empty. An absent line is known by the value its field keeps: a seed of 0 is accepted, a negative
// one means no '@seed'.
bool loadReplay(const std::string& path, Replay& out, std::string& error) {
    out = Replay();
    Replay r;
    std::string text;
    if (!readScriptFile(path, text, error)) return false;
    if (!parseKeyScript(text, r.events, error, &r.header)) {
        error = path + ": " + error;
        return false;
    }
    const ScriptHeader& h = r.header;
    auto missing = [&](const char* what) {
        error = path + ": not a complete recording (no '" + what + "' line)";
        return false;
    };
    if (h.build.empty()) return missing("@build");
    if (h.build != kReplayBuildId) {
        error = path + ": recorded by build '" + h.build + "', this is build '" + kReplayBuildId +
                "'; a replay only plays on the build that recorded it";
        return false;
    }
    if (h.seed < 0) return missing("@seed");
    if (h.year == 0) return missing("@date");
    if (h.endFrame < 0) return missing("@end");
    if (h.digest.empty()) return missing("@digest");
    // The hashed part must stop where the '@digest' line starts, as the writer's sum does.
    if (eng::Sha256::hex(std::string_view(text).substr(0, h.digestOffset)) != h.digest) {
        error = path + ": changed after it was recorded (its '@digest' does not match its lines)";
        return false;
    }
    out = std::move(r);
    return true;
}

} // namespace skyfront
