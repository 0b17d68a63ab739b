// The levels of the game's sounds as the mixer decodes them: explosions carry the battle,
// the boss warning and the reward jingle sit near the music, and every effect ends in
// silence (a sound cut off while still audible clicks).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"

namespace {

// The bomb entries are told apart by their name prefix in the loudness test, so a new effect
// starting with "bomb" is exempt from the comparison with bomb3.
const char* const kEffects[] = {"sure2", "coin", "bomb1", "bomb2", "bomb3", "boss_coming", "protect",
                                "powerrelease", "pick_up", "get_sm", "get_back", "xingxing",
                                "fengmiandonghua2", "NPCFire"};
const char* const kBattleMusic[] = {"game", "level2", "level3", "level4", "level5", "level8"};

// An empty mono means the sound failed to load or the mixer runs in another format than float
// stereo.
struct Decoded {
    std::vector<float> mono; // the two channels averaged
    int rate = 0;
};

class SoundLevels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        eng::setLogQuiet(true);
        eng::FileUtils::instance().setAssetRoot(std::string(SKYFRONT_SOURCE_DIR) + "/assets");
        ASSERT_TRUE(eng::AudioService::instance().init());
    }
    static void TearDownTestSuite() { eng::AudioService::instance().end(); }

    // Decoded through the mixer, in the float stereo format the game mixes in.
    static const Decoded& sound(const std::string& name) {
        // Shared by all tests of the suite, so each file is decoded once. References into a map
        // survive later insertions, which lets callers keep the returned one; a failed decode is
        // cached too, as an empty sound.
        static std::map<std::string, Decoded> cache;
        auto it = cache.find(name);
        if (it != cache.end()) return it->second;
        Decoded d;
        int channels = 0;
        Uint16 format = 0;
        // Mix_LoadWAV converts to the opened device's format, so this rate is that of the samples
        // and the windows below are sized from it.
        Mix_QuerySpec(&d.rate, &format, &channels);
        const std::string path = eng::FileUtils::instance().fullPath("sound/" + name + ".mp3");
        Mix_Chunk* c = Mix_LoadWAV(path.c_str());
        EXPECT_NE(c, nullptr) << name;
        if (c && format == AUDIO_F32SYS && channels == 2) {
            std::vector<float> s(c->alen / sizeof(float));
            std::memcpy(s.data(), c->abuf, s.size() * sizeof(float));
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) d.mono.push_back(0.5f * (s[i] + s[i + 1]));
        }
        if (c) Mix_FreeChunk(c);
        return cache.emplace(name, std::move(d)).first->second;
    }
    // The floor keeps log10 away from zero: pure silence reads as -120 dB.
    static double db(double meanSquare) { return 10 * std::log10(std::max(meanSquare, 1e-12)); }
    // dB RMS of the loudest 400 ms (a shorter sound counts as padded with silence).
    static double loudest(const std::string& name) {
        const Decoded& d = sound(name);
        const std::size_t w = static_cast<std::size_t>(d.rate * 0.4);
        std::vector<double> sum(d.mono.size() + 1, 0.0);
        // Running sums of squares: sum[i] - sum[i - w] is the energy of the w samples before i,
        // without adding them up again for each window.
        for (std::size_t i = 0; i < d.mono.size(); ++i) sum[i + 1] = sum[i] + double(d.mono[i]) * d.mono[i];
        double best = 0;
        // Still divided by the full w below, so a steady 200 ms sound reads about 3 dB under the
        // same level held for 400 ms.
        if (d.mono.size() <= w) best = sum.back();
        for (std::size_t i = w; i < sum.size(); ++i) best = std::max(best, sum[i] - sum[i - w]);
        return db(best / double(w));
    }
    static double tail(const std::string& name) {
        const Decoded& d = sound(name);
        const std::size_t n = std::min(d.mono.size(), static_cast<std::size_t>(d.rate / 100));
        double e = 0;
        for (std::size_t i = d.mono.size() - n; i < d.mono.size(); ++i) e += double(d.mono[i]) * d.mono[i];
        // An empty sound would read as -120 dB, that is as silent, hence the check for samples
        // before this is used.
        return db(n ? e / double(n) : 0);
    }
};

TEST_F(SoundLevels, ExplosionsCarryTheBattle) {
    // 6 dB is about twice the amplitude.
    for (const char* pickup : {"coin", "pick_up", "xingxing"})
        for (const char* bomb : {"bomb2", "bomb3"})
            EXPECT_GE(loudest(bomb) - loudest(pickup), 6.0) << bomb << " over " << pickup;
    for (const char* e : kEffects) {
        if (std::strncmp(e, "bomb", 4) == 0) continue;
        EXPECT_GT(loudest("bomb3"), loudest(e)) << e;
    }
}

TEST_F(SoundLevels, WarningAndJingleSitNearTheMusic) {
    double music = 0;
    // This averages the decibel figures, not the power: tracks at -20 and -10 give -15.
    for (const char* m : kBattleMusic) music += loudest(m) / std::size(kBattleMusic);
    for (const char* e : {"boss_coming", "get_sm"}) EXPECT_NEAR(loudest(e), music, 4.0) << e;
}

TEST_F(SoundLevels, EveryEffectEndsInSilence) {
    for (const char* e : kEffects) {
        ASSERT_FALSE(sound(e).mono.empty()) << e;
        EXPECT_LT(tail(e), -45.0) << e << ": its last 10 ms";
    }
}

} // namespace
