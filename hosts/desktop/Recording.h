#pragma once
// `--record FILE`: writes a played session as a key script a replay can play back: the
// build, version, seed, date, test assists and start profile as '@' lines, then every
// key, touch and focus change with the frame it came after, a '@check FRAME HASH' every
// kCheckEvery frames, '@end FRAME HASH' and last the '@digest' of all of it.
// `--replay FILE`: checks a whole recording before the first frame.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Sha256.h"
#include "shell/KeyScript.h"

namespace skyfront {

// Frames between two state checks in a recording.
constexpr long kCheckEvery = 300;

class Recorder {
public:
    ~Recorder();
    // Creates FILE and writes the header lines known before start-up. False (with the
    // reason in `error`) when the file cannot be written.
    bool open(const std::string& path, long seed, int year, int month, int day, bool autopilot, bool invincible,
              std::string& error);
    bool isOpen() const { return f_ != nullptr; }
    // The store's values at start (after start-up opened it).
    void writeProfile();
    void key(long frame, HostKey k);
    void touch(long frame, int phase, float x, float y);
    void focus(long frame, bool background);
    void event(const ScriptEvent& e);
    // '@check FRAME HASH' with the state hash of now.
    void check(long frame);
    // '@end FRAME HASH' with the state hash of now and the '@digest'; closes the file.
    void finish(long frame);
private:
    void line(const std::string& s);
    std::FILE* f_ = nullptr;
    std::string path_;
    long events_ = 0;
    eng::Sha256 digest_;
};

// A recording that passed every check: events, seed, date, assists, profile, end.
struct Replay {
    std::vector<ScriptEvent> events;
    ScriptHeader header;
};
// Reads and checks FILE completely: malformed lines, missing '@' lines, another build, a
// digest that does not match (an edited line).
// On failure `error` says why and nothing may be played.
bool loadReplay(const std::string& path, Replay& out, std::string& error);

} // namespace skyfront
