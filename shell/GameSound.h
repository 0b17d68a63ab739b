#pragma once
// The game's only way to make sound: effects and music tracks by a small id, looked up
// in two fixed tables and gated by the switches `sound_on_off` / `music_on_off`
// (shell/Globals.h).
//
// Effect ids: 0 confirm/back, 1 coin, 2 hit, 3 explosion, 4 big kill / launch,
// 5 boss warning, 6 protection/bomb, 7 charge release, 8 pick-up / level bought,
// 9 reward claimed, 10 reward notice closes, 11, 12 (unused), 13 enemy fire.
// Track ids: 0 front-end, 1 stages 1 and 6, 2 boss, 3 title, 4 stages 2 and 7,
// 5 stage 3, 6 stage 4, 7 stages 5 and 9, 8 stage 8.
class GameSound {
public:
    static constexpr int kEffectRows = 101;
    static constexpr int kMusicRows = 10;
    static constexpr int kFieldSize = 100;
    // Fixed 100-byte path fields; empty rows play nothing.
    static const char eddects_path[kEffectRows][kFieldSize];
    static const char music_path[kMusicRows][kFieldSize];

    // Plays effect `id` once when the effects switch is on and the row holds a file.
    static void PlayEddects(int id);
    // Starts track `id` on the background channel unless music is off, the id is above
    // 9, or a track is already playing (a track never replaces another by itself).
    static void MusicPlay(int id, bool loop);
    // Stops the background channel and releases the track's data.
    static void StopMusic();
    static void setSoundMax(float volume);   // background-music volume 0..1
    static void setEffectsMax(float volume); // effects volume 0..1
    // Table helpers (empty string for an empty or out-of-range row).
    static const char* effectFile(int id);
    static const char* musicFile(int id);
};
