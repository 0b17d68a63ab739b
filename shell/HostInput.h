#pragma once
// Turns a host's raw arrow-key state into the press / release entries in the order the
// game needs: one Key*1 when a direction goes down, one Key*2 when it comes up, never a
// release without its press and never a second press while it is held (key repeat,
// keyboard and gamepad holding the same direction). Every call goes to
// sendHostKeyFromHost.
#include "shell/KeyEntries.h"

namespace skyfront {

enum class Arrow { Up, Down, Left, Right };

class ArrowLatch {
public:
    static constexpr int kSources = 4; // e.g. keyboard, gamepad d-pad, ...
    // A source reports a direction down / up. Returns true when an entry was sent.
    bool press(int source, Arrow a);
    bool release(int source, Arrow a);
    // Releases every held direction (focus lost): the matching Key*2 entries are sent.
    void releaseAll();
    bool held(Arrow a) const;
private:
    bool down_[kSources][4] = {};
};

// sendHostKey with a debug log line naming the entry (hosts show it with verbose logs).
void sendHostKeyFromHost(HostKey k);

HostKey pressKey(Arrow a);   // KeyUp1 ...
HostKey releaseKey(Arrow a); // KeyUp2 ...

} // namespace skyfront
