/*
 * Plays one music track and overlapping short effects through the mixer's function table, and
 * records each request before trying to carry it out. Play and preload calls open the device on
 * demand through init(); stop, pause and volume calls touch the mixer only if it is already open,
 * and init() applies the stored volumes later. The mixed sum runs through gLimiter in a callback
 * on SDL's audio thread, so the limiter must exist before the callback is set and outlive the open
 * device.
 */
#include "engine/audio/AudioService.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/assets/FileUtils.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/audio/PeakLimiter.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

constexpr std::size_t kMaxRequests = 256;
constexpr int kChannels = 32;
constexpr int kRate = 44100;
constexpr int kMaxCopies = 3; // a burst of one effect plays as this many voices at most

// Channels and music are summed in float, so a sum above full scale survives until the
// limiter turns it down; nothing is clipped on the way.
PeakLimiter* gLimiter = nullptr;
// The mixer's functions; set by the first init() (every call below runs after it).
const MixerLibrary* gMix = nullptr;

void limitMix(void*, Uint8* stream, int len) {
    // len is in bytes and a stereo float frame takes 8, so 8192 bytes are 1024 frames. The cast
    // and the divisor hold because init() sets this callback only for float stereo.
    if (gLimiter) gLimiter->process(reinterpret_cast<float*>(stream), static_cast<std::size_t>(len) / (2 * sizeof(float)));
}

// Maps 0..1 to the mixer's 0..128, so 0.5 gives 64. The clamp matters below zero too: the mixer
// takes a negative volume as a query and would change nothing.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

bool openDevice() {
    if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (gMix->OpenAudio(kRate, AUDIO_F32SYS, 2, 1024) != 0) {
        // Shutting the subsystem down lets the next attempt choose its driver afresh; init() needs
        // that when it switches to the dummy driver.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

} // namespace

// Never deleted, so it stays usable during static destruction; only end() closes the device.
AudioService& AudioService::instance() {
    static auto* a = new AudioService();
    return *a;
}

bool AudioService::init() {
    if (open_) return true;
    if (initFailed_) return false;
    if (!gMix) gMix = mixerLibrary();
    if (!gMix) {
        initFailed_ = true;
        return false;
    }
    gMix->Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (!openDevice()) {
        std::string first = SDL_GetError();
        ENG_WARN("no sound device (%s); using the silent dummy driver", first.c_str());
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE); // beats the environment
        if (!openDevice()) {
            initFailed_ = true;
            ENG_ERROR("audio unavailable even on the dummy driver: %s", SDL_GetError());
            return false;
        }
    }
    gMix->AllocateChannels(kChannels);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The device may differ from what was asked, so the limiter is built from the real rate, and
    // only if the format fits limitMix.
    gMix->QuerySpec(&rate, &format, &channels);
    if (format == AUDIO_F32SYS && channels == 2) {
        delete gLimiter;
        gLimiter = new PeakLimiter(rate, channels);
        gMix->SetPostMix(limitMix, nullptr);
    } else {
        ENG_WARN("audio device mixes in format 0x%x with %d channels; playing without the limiter", format, channels);
    }
    channelStart_.assign(kChannels, 0);
    gMix->VolumeMusic(mixVolume(musicVolume_));
    gMix->Volume(-1, mixVolume(effectsVolume_));
    open_ = true;
    return true;
}

// The order matters: sounds stop before their data is freed, and the device closes before the
// limiter is deleted, since the audio thread may be inside it. Clearing initFailed_ and failed_
// lets later calls try the device and the files again. Volumes and recorded requests survive.
void AudioService::end() {
    if (open_) {
        gMix->HaltChannel(-1);
        gMix->HaltMusic();
    }
    if (music_) gMix->FreeMusic(static_cast<Mix_Music*>(music_));
    music_ = nullptr;
    musicPath_.clear();
    for (auto& kv : effects_) gMix->FreeChunk(static_cast<Mix_Chunk*>(kv.second));
    effects_.clear();
    if (open_) {
        gMix->SetPostMix(nullptr, nullptr);
        gMix->CloseAudio();
        gMix->Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    delete gLimiter;
    gLimiter = nullptr;
    open_ = false;
    initFailed_ = false;
    musicPlaying_ = musicPaused_ = false;
    failed_.clear();
}

void AudioService::record(AudioRequest r) {
    if (ring_.size() < kMaxRequests) {
        ring_.push_back(std::move(r));
    } else {
        // Once full, the ring overwrites its oldest entry: request 257 lands in slot 0 and the
        // head moves to 1, so requests() reads slots 1 to 255, then 0.
        ring_[ringHead_] = std::move(r);
        ringHead_ = (ringHead_ + 1) % kMaxRequests;
    }
    requestsStale_ = true;
}

// The returned reference is to a shared list that is rebuilt on the first call after a new
// request, so copy it to keep a snapshot.
const std::vector<AudioRequest>& AudioService::requests() const {
    if (requestsStale_) {
        requests_.clear();
        requests_.reserve(ring_.size());
        for (std::size_t i = 0; i < ring_.size(); ++i) requests_.push_back(ring_[(ringHead_ + i) % ring_.size()]);
        requestsStale_ = false;
    }
    return requests_;
}

void AudioService::clearRequests() {
    ring_.clear();
    // The head must return to 0 because a refilling ring appends from slot 0.
    ringHead_ = 0;
    requests_.clear();
    requestsStale_ = false;
}

void AudioService::reportFailure(const std::string& path, const char* what) {
    if (failed_.insert(path).second) ENG_WARN("cannot play sound %s: %s", path.c_str(), what);
}

void AudioService::playBackgroundMusic(const std::string& path, bool loop) {
    record({AudioRequest::PlayMusic, path, loop, musicVolume_});
    // Cleared before anything can fail, so each early return below leaves the music reported as
    // not playing.
    musicPlaying_ = musicPaused_ = false;
    if (!init()) return;
    gMix->HaltMusic();
    // The same path keeps its loaded track and just restarts it; another path frees the old one
    // first.
    if (music_ && musicPath_ != path) {
        gMix->FreeMusic(static_cast<Mix_Music*>(music_));
        music_ = nullptr;
        musicPath_.clear();
    }
    if (!music_) {
        if (failed_.count(path)) return;
        std::string full = FileUtils::instance().fullPath(path);
        Mix_Music* m = full.empty() ? nullptr : gMix->LoadMUS(full.c_str());
        if (!m) {
            reportFailure(path, full.empty() ? "refused name" : SDL_GetError());
            return;
        }
        music_ = m;
        musicPath_ = path;
    }
    if (gMix->PlayMusic(static_cast<Mix_Music*>(music_), loop ? -1 : 1) != 0) {
        reportFailure(path, SDL_GetError());
        return;
    }
    musicPlaying_ = true;
}

void AudioService::stopBackgroundMusic(bool releaseData) {
    // Recorded first, because releasing the data clears musicPath_.
    record({AudioRequest::StopMusic, musicPath_, false, musicVolume_});
    if (open_) gMix->HaltMusic();
    musicPlaying_ = musicPaused_ = false;
    if (releaseData && music_) {
        gMix->FreeMusic(static_cast<Mix_Music*>(music_));
        music_ = nullptr;
        musicPath_.clear();
    }
}

void AudioService::pauseBackgroundMusic() {
    record({AudioRequest::PauseMusic, musicPath_, false, musicVolume_});
    // musicPlaying_ stays true during a pause; resuming needs both flags, so a stray resume is
    // recorded but does nothing.
    if (!musicPlaying_) return;
    if (open_) gMix->PauseMusic();
    musicPaused_ = true;
}

void AudioService::resumeBackgroundMusic() {
    record({AudioRequest::ResumeMusic, musicPath_, false, musicVolume_});
    if (!musicPlaying_ || !musicPaused_) return;
    if (open_) gMix->ResumeMusic();
    musicPaused_ = false;
}

bool AudioService::isBackgroundMusicPlaying() const {
    // The pause is checked here because the mixer still counts paused music as playing.
    if (!musicPlaying_ || musicPaused_) return false;
    // Music played once ends by itself.
    return !open_ || gMix->PlayingMusic() != 0;
}

void AudioService::setBackgroundMusicVolume(float v) {
    // Clamped before recording, so a request for 1.5 is recorded as 1.0, the value in force.
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    record({AudioRequest::MusicVolume, {}, false, musicVolume_});
    if (open_) gMix->VolumeMusic(mixVolume(musicVolume_));
}

void* AudioService::loadEffect(const std::string& path) {
    auto it = effects_.find(path);
    if (it != effects_.end()) return it->second;
    // A path that failed once is refused until end() clears failed_, so a missing file is not
    // looked up on every play.
    if (failed_.count(path) || !init()) return nullptr;
    std::string full = FileUtils::instance().fullPath(path);
    Mix_Chunk* c = full.empty() ? nullptr : gMix->LoadWAV(full.c_str());
    if (!c) {
        reportFailure(path, full.empty() ? "refused name" : SDL_GetError());
        return nullptr;
    }
    effects_[path] = c;
    return c;
}

unsigned AudioService::playEffect(const std::string& path, bool loop) {
    record({AudioRequest::PlayEffect, path, loop, effectsVolume_});
    auto* c = static_cast<Mix_Chunk*>(loadEffect(path));
    if (!c) return 0;
    // The last argument counts extra repeats, so 0 plays once, whereas PlayMusic takes the number
    // of plays. Naming a busy channel cuts off its sound and reuses it.
    int ch = gMix->PlayChannel(copyToReplace(c), c, loop ? -1 : 0);
    if (ch < 0) return 0; // every channel busy: the effect is dropped
    channelStart_[static_cast<std::size_t>(ch)] = ++playCount_;
    gMix->Volume(ch, mixVolume(effectsVolume_));
    // Shifted by one so that 0 can mean nothing was played.
    return static_cast<unsigned>(ch) + 1;
}

// Start numbers come from playCount_, so the smallest is the oldest. With copies on channels 2, 5
// and 7 started as 14, 10 and 12, it returns 5; with only two copies it returns -1.
int AudioService::copyToReplace(void* chunk) const {
    int copies = 0, oldest = -1;
    for (int ch = 0; ch < kChannels; ++ch) {
        if (!gMix->Playing(ch) || gMix->GetChunk(ch) != chunk) continue;
        ++copies;
        if (oldest < 0 || channelStart_[static_cast<std::size_t>(ch)] < channelStart_[static_cast<std::size_t>(oldest)])
            oldest = ch;
    }
    return copies >= kMaxCopies ? oldest : -1;
}

int AudioService::playingCopies(const std::string& path) const {
    auto it = effects_.find(path);
    if (!open_ || it == effects_.end()) return 0;
    int copies = 0;
    for (int ch = 0; ch < kChannels; ++ch) copies += gMix->Playing(ch) && gMix->GetChunk(ch) == it->second;
    return copies;
}

bool AudioService::mixesInFloatWithLimiter() const { return open_ && gLimiter != nullptr; }

void AudioService::preloadEffect(const std::string& path) {
    record({AudioRequest::PreloadEffect, path, false, effectsVolume_});
    // The chunk stays in effects_, so the first play need not read the file.
    loadEffect(path);
}

void AudioService::unloadEffect(const std::string& path) {
    record({AudioRequest::UnloadEffect, path, false, effectsVolume_});
    auto it = effects_.find(path);
    if (it == effects_.end()) return;
    gMix->FreeChunk(static_cast<Mix_Chunk*>(it->second)); // halts channels still playing it
    // Dropping the entry keeps loadEffect() from returning the freed chunk; the next play loads
    // the file again.
    effects_.erase(it);
}

void AudioService::stopAllEffects() {
    record({AudioRequest::StopAllEffects, {}, false, effectsVolume_});
    if (open_) gMix->HaltChannel(-1);
}

void AudioService::setEffectsVolume(float v) {
    effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
    record({AudioRequest::EffectsVolume, {}, false, effectsVolume_});
    // Channel -1 means all of them, so effects already sounding change too.
    if (open_) gMix->Volume(-1, mixVolume(effectsVolume_));
}

// Bypasses effects_ and failed_, so each call decodes the file anew and leaves nothing cached. A
// file that loads but yields no samples counts as undecodable.
bool AudioService::canDecode(const std::string& path) {
    if (!init()) return false;
    std::string full = FileUtils::instance().fullPath(path);
    if (full.empty()) return false;
    Mix_Chunk* c = gMix->LoadWAV(full.c_str());
    if (!c) return false;
    bool ok = c->alen > 0;
    gMix->FreeChunk(c);
    return ok;
}

} // namespace eng
