/*
 * A thread-local object's destructor runs SDL's per-thread cleanup as a marked thread exits.
 */
#include "engine/host/HostThread.h"

#include <SDL.h>

namespace eng {

namespace {

struct ThreadEnd {
    bool noted = false;
    ~ThreadEnd() {
        if (noted) SDL_TLSCleanup();
    }
};

} // namespace

void noteHostThread() {
    thread_local ThreadEnd end;
    end.noted = true;
}

} // namespace eng
