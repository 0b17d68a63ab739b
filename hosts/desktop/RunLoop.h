#pragma once
// One run loop for every host of the desktop program (window, headless) and for the web
// page: a Session that owns the game, and a Backend that owns the screen, the input and
// the clock.
//
// The Session does everything a host shares: it checks a recording to replay or a key
// script before anything opens, fixes the seed and the date, opens a recording, starts
// the game, and then runs one game frame per tick(): script or recorded events due at
// that frame go in first, then the frame runs (unless the game is in the background),
// then a recording gets its state check. finish() gives the verdict or the summary line,
// closes the recording and stops the game.
//
// A Backend fills in the host's part, called by runLoop() in this order:
//   open(s)          create the window or surface, then call s.start(renderer) once;
//                    false: the run ends with exit status 1
//   framesDue(s)     how many frames to run now; a paced host sleeps here until the next
//                    frame's deadline and may return 0 to be asked again (background)
//   poll(s)          read input once; send keys and touches through s.sendKey / s.touch /
//                    s.focus so that a recording sees them
//   frameStarting(s) / frameDone(s)   around each s.tick() (draw switch, screenshots)
//   quitRequested()  the window closed, a signal asked to stop, ...
//   close(s)         after s.finish(): free the window
// A host that is driven from outside (a browser calling once per animation frame) skips
// runLoop: it calls s.prepare() and s.start(renderer) itself, then s.tick() from its
// frame callback while !s.done(), and s.finish() at the end.
// Nothing here uses SDL.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Platform.h"
#include "hosts/desktop/CommandLine.h"
#include "hosts/desktop/Recording.h"
#include "shell/KeyScript.h"

namespace eng {
class Renderer;
}

namespace skyfront {

class Session {
public:
    explicit Session(const RunOptions& o);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Checks the replay or key script, prepares the replay's fresh store, opens the
    // recording and fixes the date. False (the reason printed) when the run cannot start:
    // nothing has run and nothing was written.
    bool prepare();
    // Starts the game drawing into `renderer` (null: headless, offscreen when it draws),
    // sets the assists, writes the recording's start profile, opens --battle. False when
    // the game cannot start.
    bool start(eng::Renderer* renderer);
    // One frame: the events due, the frame, the recording's check.
    void tick();
    // The frame limit or the replay's end was reached, the game asked to end, or a replay
    // diverged.
    bool done() const;
    // The end: the last events, the verdict (replay) or summary line, the recording's
    // '@end', the game stopped. Returns the exit status.
    int finish();
    // Stops the game without a verdict (a host that failed to open).
    void stop();

    // Input a host sends; every one goes into the recording.
    void sendKey(HostKey k);
    void arrowSent(HostKey k); // an arrow entry the host's latch has already sent
    void touch(int phase, float x, float y);
    void focus(bool background);

    long frame() const { return frame_; }
    bool started() const { return started_; }
    bool replaying() const { return !o_.replay.empty(); }
    const RunOptions& options() const { return o_; }
    void shotWritten() { ++shots_; }

private:
    void deliverDue();
    void trace();
    void checkReplay();
    int replayVerdict();

    RunOptions o_;
    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
    long frameLimit_ = -1; // -1: none (a window until it closes)
    long seed_ = -1;
    bool fixedDate_ = false;
    eng::LocalDate date_{};
    bool autopilot_ = false, invincible_ = false;
    std::map<std::string, int> profile_;
    Replay replay_;
    std::string storePath_;
    bool tempStore_ = false;
    Recorder recorder_;
    bool started_ = false;
    long frame_ = 0;
    int shots_ = 0;
    int lastScreen_ = 0;
    std::string visited_;
    std::size_t nextCheck_ = 0;
    long divergedAt_ = -1; // the first replay check that differed
    std::string divergedHash_;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool open(Session& s) = 0;
    virtual int framesDue(Session& s) = 0;
    virtual void poll(Session& s) = 0;
    virtual void frameStarting(Session& s) {}
    virtual void frameDone(Session& s) {}
    virtual bool quitRequested() = 0;
    virtual void close(Session& s) {}
};

// prepare, open, the frames, finish, close; returns the exit status.
int runLoop(Session& s, Backend& b);

// The two desktop hosts.
int runWindow(const RunOptions& o);
int runHeadless(const RunOptions& o);

} // namespace skyfront
