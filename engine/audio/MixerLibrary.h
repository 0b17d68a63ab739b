#pragma once
// SDL2_mixer's functions, reached through a table filled when the sound device first
// opens. The desktop program and the library do not link the mixer: its decoders and the
// libraries they bring (fluidsynth, jack, FLAC, opus, ...) load after the first picture
// instead of before it. Builds that link it in (SKYFRONT_MIXER_LINKED, e.g. the browser)
// fill the table from the linked functions.
#include <SDL_mixer.h>

namespace eng {

struct MixerLibrary {
#define SKY_MIX(name) decltype(&::Mix_##name) name;
#include "engine/audio/MixerFunctions.inc"
#undef SKY_MIX
};

// The table, loaded on the first call (and kept for the process); null, with one log
// line, when the library or one of its functions cannot be found.
const MixerLibrary* mixerLibrary();

} // namespace eng
