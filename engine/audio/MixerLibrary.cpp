/*
 * Fills the mixer's function table once, from linked functions or by run-time lookup; both
 * variants expand the same function list, so they cover the same names.
 */
#include "engine/audio/MixerLibrary.h"

#if defined(__EMSCRIPTEN__) && !defined(SKYFRONT_MIXER_LINKED)
#define SKYFRONT_MIXER_LINKED 1 // no dlopen there: the mixer is linked in
#endif

#ifndef SKYFRONT_MIXER_LINKED
#include <dlfcn.h>
#endif

#include "engine/core/Log.h"

namespace eng {

namespace {

#ifdef SKYFRONT_MIXER_LINKED
bool fill(MixerLibrary& m) {
#define SKY_MIX(name) m.name = &::Mix_##name;
#include "engine/audio/MixerFunctions.inc"
#undef SKY_MIX
    return true;
}
#else
bool fill(MixerLibrary& m) {
    // RTLD_NOW makes unresolved symbols fail here, not at a call during play.
    void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        ENG_WARN("sound: cannot load SDL2_mixer (%s)", dlerror());
        return false;
    }
    // One missing function rejects the whole table, but the lookups go on so that each missing
    // name is logged.
    bool ok = true;
#define SKY_MIX(name)                                                                  \
    m.name = reinterpret_cast<decltype(m.name)>(dlsym(lib, "Mix_" #name));             \
    if (!m.name) {                                                                     \
        ENG_WARN("sound: SDL2_mixer has no Mix_" #name);                               \
        ok = false;                                                                    \
    }
#include "engine/audio/MixerFunctions.inc"
#undef SKY_MIX
    return ok; // the library stays loaded: SDL's audio thread may still call into it
}
#endif

} // namespace

const MixerLibrary* mixerLibrary() {
    static MixerLibrary table{};
    // The static runs fill() once and keeps a failure too, so later calls return null without
    // another try.
    static const bool loaded = fill(table);
    return loaded ? &table : nullptr;
}

} // namespace eng
