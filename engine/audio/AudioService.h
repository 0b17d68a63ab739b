#pragma once
// Music and sound effects over SDL2_mixer. Works with no sound device (SDL's dummy
// driver). Keeps a record of recent requests so tests can see what was asked.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace eng {

struct AudioRequest {
    enum Kind { PlayMusic, StopMusic, PauseMusic, ResumeMusic, PlayEffect, PreloadEffect, UnloadEffect,
                StopAllEffects, MusicVolume, EffectsVolume } kind;
    std::string path; // sound file for play / preload / unload
    bool loop = false;
    float volume = 0;
};

class AudioService {
public:
    static AudioService& instance();
    // Opens the device (falls back to the dummy driver); idempotent. False if even
    // that fails: requests are then only recorded.
    bool init();
    void end(); // shuts audio down; later calls re-init on demand
    bool isOpen() const { return open_; }

    void playBackgroundMusic(const std::string& path, bool loop);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float v); // 0..1
    float getBackgroundMusicVolume() const { return musicVolume_; }

    unsigned playEffect(const std::string& path, bool loop = false);
    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);
    void stopAllEffects();
    void setEffectsVolume(float v);
    float getEffectsVolume() const { return effectsVolume_; }

    // Requests in order, at most the last 256.
    const std::vector<AudioRequest>& requests() const;
    void clearRequests();
    // Decodes a file fully through the backend (used by the asset check).
    bool canDecode(const std::string& path);
    // Channels playing this effect right now (at most three: a fourth request takes over
    // the oldest copy's channel).
    int playingCopies(const std::string& path) const;
    // True once the device is open in float with the peak limiter on the sum.
    bool mixesInFloatWithLimiter() const;
private:
    int copyToReplace(void* chunk) const; // oldest channel of a capped effect, or -1 for any free one
    void record(AudioRequest r);
    void* loadEffect(const std::string& path); // cached chunk, or null (logged once per path)
    void reportFailure(const std::string& path, const char* what);
    bool open_ = false;
    bool initFailed_ = false; // not retried until end()
    bool musicPlaying_ = false, musicPaused_ = false;
    float musicVolume_ = 1, effectsVolume_ = 1;
    void* music_ = nullptr;
    std::string musicPath_;
    std::map<std::string, void*> effects_;
    std::vector<unsigned long> channelStart_; // per channel: when its effect started, in play order
    unsigned long playCount_ = 0;
    // The record is a ring (recording is on every effect of a battle, so it must not shift
    // the whole list each time); requests() lays it out in order when asked.
    std::vector<AudioRequest> ring_;
    std::size_t ringHead_ = 0; // oldest entry once the ring is full
    mutable std::vector<AudioRequest> requests_;
    mutable bool requestsStale_ = false;
    std::set<std::string> failed_; // paths that could not be loaded (logged once each)
};

} // namespace eng
