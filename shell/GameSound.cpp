/*
 * Plays effects and music by row number: an id picks a path from a fixed table, and the path goes
 * to the audio service. The two switches from Globals are tested only when a sound is about to
 * start, so clearing music_on_off does not end a running track; StopMusic does, whatever the
 * switch says. Volumes are passed on without a range check.
 */
#include "shell/GameSound.h"

#include "engine/audio/AudioService.h"
#include "shell/Globals.h"

// The position is the id, so rows must not be reordered; rows without an initialiser are
// zero-filled and read as empty strings.
const char GameSound::eddects_path[GameSound::kEffectRows][GameSound::kFieldSize] = {
    "sound/sure2.mp3",        // 0
    "sound/coin.mp3",         // 1
    "sound/bomb1.mp3",        // 2
    "sound/bomb2.mp3",        // 3
    "sound/bomb3.mp3",        // 4
    "sound/boss_coming.mp3",  // 5
    "sound/protect.mp3",      // 6
    "sound/powerrelease.mp3", // 7
    "sound/pick_up.mp3",      // 8
    "sound/get_sm.mp3",       // 9
    "sound/get_back.mp3",     // 10
    "sound/xingxing.mp3",     // 11
    "sound/fengmiandonghua2.mp3", // 12
    "sound/NPCFire.mp3",      // 13
    // 14..100 empty
};

const char GameSound::music_path[GameSound::kMusicRows][GameSound::kFieldSize] = {
    "sound/sea.mp3",      // 0
    "sound/game.mp3",     // 1
    "sound/Boss.mp3",     // 2
    "sound/GameLogo.mp3", // 3
    "sound/level2.mp3",   // 4
    "sound/level3.mp3",   // 5
    "sound/level4.mp3",   // 6
    "sound/level5.mp3",   // 7
    "sound/level8.mp3",   // 8
    "",                   // 9
};

const char* GameSound::effectFile(int id) {
    if (id < 0 || id >= kEffectRows) return "";
    return eddects_path[id];
}

const char* GameSound::musicFile(int id) {
    if (id < 0 || id >= kMusicRows) return "";
    return music_path[id];
}

void GameSound::PlayEddects(int id) {
    // The literal 100 is kEffectRows - 1 and must follow the table's size.
    if (id < 0 || id > 100 || !sound_on_off) return;
    const char* file = eddects_path[id];
    if (file[0] == '\0') return;
    eng::AudioService::instance().playEffect(file, false);
}

void GameSound::MusicPlay(int id, bool loop) {
    if (!music_on_off || id < 0 || id > 9) return;
    auto& audio = eng::AudioService::instance();
    // A running track blocks the request: changing from track 1 to track 2 needs StopMusic first.
    if (audio.isBackgroundMusicPlaying()) return;
    const char* file = music_path[id];
    if (file[0] == '\0') return;
    audio.playBackgroundMusic(file, loop);
}

void GameSound::StopMusic() {
    eng::AudioService::instance().stopBackgroundMusic(true);
}

void GameSound::setSoundMax(float volume) {
    eng::AudioService::instance().setBackgroundMusicVolume(volume);
}

void GameSound::setEffectsMax(float volume) {
    eng::AudioService::instance().setEffectsVolume(volume);
}
