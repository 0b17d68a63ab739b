/*
 * Folds the arrow state of several sources into single press and release entries. down_ keeps one
 * flag per source and direction; an entry goes out only when the first source goes down or the
 * last one comes up.
 */
#include "shell/HostInput.h"

#include "engine/core/Log.h"

namespace skyfront {

void sendHostKeyFromHost(HostKey k) {
    eng::logf(eng::LogLevel::Debug, "host key %s", hostKeyName(k));
    sendHostKey(k);
}

HostKey pressKey(Arrow a) {
    switch (a) {
    case Arrow::Up: return HostKey::Up1;
    case Arrow::Down: return HostKey::Down1;
    case Arrow::Left: return HostKey::Left1;
    case Arrow::Right: return HostKey::Right1;
    }
    return HostKey::Up1;
}

HostKey releaseKey(Arrow a) {
    switch (a) {
    case Arrow::Up: return HostKey::Up2;
    case Arrow::Down: return HostKey::Down2;
    case Arrow::Left: return HostKey::Left2;
    case Arrow::Right: return HostKey::Right2;
    }
    return HostKey::Up2;
}

bool ArrowLatch::held(Arrow a) const {
    for (const auto& s : down_)
        if (s[static_cast<int>(a)]) return true;
    return false;
}

bool ArrowLatch::press(int source, Arrow a) {
    if (source < 0 || source >= kSources) return false;
    bool& d = down_[source][static_cast<int>(a)];
    if (d) return false; // a repeat is not a new press
    // Read before d is set, since held() would otherwise count this source too.
    const bool wasHeld = held(a);
    d = true;
    if (wasHeld) return false; // another source already pressed it
    sendHostKeyFromHost(pressKey(a));
    return true;
}

bool ArrowLatch::release(int source, Arrow a) {
    if (source < 0 || source >= kSources) return false;
    bool& d = down_[source][static_cast<int>(a)];
    if (!d) return false; // no release without its press
    d = false;
    // With sources 0 and 1 both holding Left, the release from 0 sends nothing and the one from 1
    // sends Left2.
    if (held(a)) return false; // still held by another source
    sendHostKeyFromHost(releaseKey(a));
    return true;
}

void ArrowLatch::releaseAll() {
    for (int i = 0; i < 4; ++i) {
        const Arrow a = static_cast<Arrow>(i);
        const bool wasHeld = held(a);
        // Clearing every source before sending gives one release per direction, however many
        // sources held it.
        for (auto& s : down_) s[i] = false;
        if (wasHeld) sendHostKeyFromHost(releaseKey(a));
    }
}

} // namespace skyfront
