// The audio service on SDL's dummy driver: the real SDL2_mixer backend with no device.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>

#include <SDL_mixer.h>

#include <gtest/gtest.h>

#include "EngbTestUtil.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioService.h"

using namespace eng;

namespace {

// A mono 16-bit PCM WAV file of a short tone.
std::string toneWav(int millis, int rate = 22050) {
    // 200 ms at 22050 Hz gives 4410 samples, which are 8820 bytes of data.
    const int samples = rate * millis / 1000;
    std::string data;
    for (int i = 0; i < samples; ++i) {
        auto v = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / rate));
        // WAV stores samples low byte first, so they are split by hand and the file is the same on
        // any machine.
        data.push_back(static_cast<char>(v & 0xff));
        data.push_back(static_cast<char>((v >> 8) & 0xff));
    }
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make the 36. Mono 16-bit sound takes 2 bytes a sample, which gives the byte
    // rate of twice the sample rate and the block size of 2.
    return "RIFF" + u32(36 + static_cast<uint32_t>(data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) +
           u32(static_cast<uint32_t>(rate)) + u32(static_cast<uint32_t>(rate * 2)) + u16(2) + u16(16) + "data" +
           u32(static_cast<uint32_t>(data.size())) + data;
}

// Runs each test against the one AudioService with a scratch asset root holding a short tone, a
// long tone and a file that cannot be decoded. The service keeps its device and its list of
// requests between calls, so TearDown closes the one and clears the other. The next test then
// opens the device afresh, which the driver fallback test relies on.
class AudioServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogQuiet(true);
        // Set only when the environment names no driver, so a run can still choose another one
        // from outside.
        if (!std::getenv("SDL_AUDIODRIVER")) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        oldRoot_ = FileUtils::instance().assetRoot();
        FileUtils::instance().setAssetRoot(dir_.path());
        std::filesystem::create_directories(dir_.file("sound"));
        engtest::writeFile(dir_.file("sound/tone.wav"), toneWav(200));
        engtest::writeFile(dir_.file("sound/long.wav"), toneWav(3000));
        engtest::writeFile(dir_.file("sound/garbage.wav"), "RIFF\x10\0\0\0WAVEjunkjunkjunk");
        audio().clearRequests();
        clearLogHistory();
    }
    void TearDown() override {
        audio().end();
        audio().clearRequests();
        FileUtils::instance().setAssetRoot(oldRoot_);
    }
    static AudioService& audio() { return AudioService::instance(); }
    engtest::ScratchDir dir_;
    std::string oldRoot_;
};

TEST_F(AudioServiceTest, MusicPlaysPausesResumesStops) {
    AudioService& a = audio();
    a.playBackgroundMusic("sound/long.wav", true); // opens the device on first use
    ASSERT_TRUE(a.isOpen());
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.pauseBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.resumeBackgroundMusic();
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.setBackgroundMusicVolume(1.5f);
    // Volumes above 1 are held at 1, so 1.5 reads back as 1.0.
    EXPECT_FLOAT_EQ(a.getBackgroundMusicVolume(), 1.0f);
    a.setBackgroundMusicVolume(0.25f);
    a.stopBackgroundMusic(true);
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.resumeBackgroundMusic(); // nothing to resume
    EXPECT_FALSE(a.isBackgroundMusicPlaying());

    using K = AudioRequest;
    const std::vector<AudioRequest>& r = a.requests();
    // Calls that change something are recorded, including the last resume that had nothing to act
    // on, while the questions about playing and volume are not. That gives exactly seven.
    ASSERT_EQ(r.size(), 7u);
    const K::Kind kinds[] = {K::PlayMusic, K::PauseMusic, K::ResumeMusic, K::MusicVolume, K::MusicVolume, K::StopMusic,
                             K::ResumeMusic};
    for (std::size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].kind, kinds[i]) << i;
    EXPECT_EQ(r[0].path, "sound/long.wav");
    EXPECT_TRUE(r[0].loop);
    EXPECT_FLOAT_EQ(r[4].volume, 0.25f);
    EXPECT_EQ(logWarningCount(), 0);
}

TEST_F(AudioServiceTest, MusicPlayedOnceEndsByItself) {
    audio().playBackgroundMusic("sound/tone.wav", false);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    // The dummy device consumes sound in real time: 200 ms of tone ends well within 3 s.
    for (int i = 0; i < 300 && audio().isBackgroundMusicPlaying(); ++i) SDL_Delay(10);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

TEST_F(AudioServiceTest, EffectsPlayAndMissingFilesLogOncePerPath) {
    AudioService& a = audio();
    a.preloadEffect("sound/tone.wav");
    unsigned ch = a.playEffect("sound/tone.wav");
    // 0 is the answer for an effect that did not start, so a real channel is always above it.
    EXPECT_GT(ch, 0u);
    EXPECT_GT(a.playEffect("sound/tone.wav", true), 0u);
    a.setEffectsVolume(0.5f);
    EXPECT_FLOAT_EQ(a.getEffectsVolume(), 0.5f);
    a.stopAllEffects();
    a.unloadEffect("sound/tone.wav");
    EXPECT_GT(a.playEffect("sound/tone.wav"), 0u); // loads again
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.playEffect("sound/none.wav"), 0u);
        EXPECT_EQ(a.playEffect("sound/garbage.wav"), 0u);
        a.playBackgroundMusic("sound/none.mp3", true);
    }
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(engtest::logLinesWith("sound/none.wav"), 1);
    EXPECT_EQ(engtest::logLinesWith("sound/garbage.wav"), 1);
    EXPECT_EQ(engtest::logLinesWith("sound/none.mp3"), 1);
    EXPECT_EQ(a.requests().front().kind, AudioRequest::PreloadEffect);
    EXPECT_EQ(a.requests()[2].kind, AudioRequest::PlayEffect);
    // Index 2 is the second play, after the preload and the first play; it is the one asked to
    // loop.
    EXPECT_TRUE(a.requests()[2].loop);
    // Failed requests are recorded as well, so the list shows what the game asked for and not only
    // what was heard.
    EXPECT_EQ(a.requests().back().path, "sound/none.mp3");
}

TEST_F(AudioServiceTest, MixesInFloatWithTheLimiterOnTheSum) {
    ASSERT_TRUE(audio().init());
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // Mix_QuerySpec returns how often the device has been opened, so 0 would mean the format was
    // never filled in.
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    EXPECT_EQ(format, AUDIO_F32SYS);
    EXPECT_TRUE(audio().mixesInFloatWithLimiter());
    audio().end();
    EXPECT_FALSE(audio().mixesInFloatWithLimiter());
}

// Thirty coins in one frame must not stack thirty voices; a different effect still gets
// a channel of its own, and a fresh request restarts a copy instead of being dropped.
TEST_F(AudioServiceTest, ABurstOfOneEffectPlaysAsAtMostThreeVoices) {
    AudioService& a = audio();
    engtest::writeFile(dir_.file("sound/other.wav"), toneWav(3000));
    std::set<unsigned> channels;
    for (int i = 0; i < 30; ++i) {
        // The tone lasts 3 s, far longer than the loop, so copies do not end by themselves
        // meanwhile. Thirty good answers on only three channels mean that later requests took over
        // a channel already playing this effect.
        unsigned ch = a.playEffect("sound/long.wav");
        ASSERT_GT(ch, 0u) << "request " << i;
        channels.insert(ch);
    }
    EXPECT_EQ(a.playingCopies("sound/long.wav"), 3);
    EXPECT_EQ(channels.size(), 3u);
    EXPECT_GT(a.playEffect("sound/other.wav"), 0u);
    EXPECT_EQ(a.playingCopies("sound/other.wav"), 1);
    EXPECT_EQ(a.playingCopies("sound/long.wav"), 3);
}

TEST_F(AudioServiceTest, KeepsTheLast256Requests) {
    for (int i = 0; i < 300; ++i) audio().setEffectsVolume(static_cast<float>(i) / 1000);
    ASSERT_EQ(audio().requests().size(), 256u);
    // 300 requests less the 256 kept drops the oldest 44, values 0 to 43, so the list starts at
    // 44.
    EXPECT_FLOAT_EQ(audio().requests().front().volume, 44.0f / 1000);
    EXPECT_FLOAT_EQ(audio().requests().back().volume, 299.0f / 1000);
}

TEST_F(AudioServiceTest, CanDecode) {
    EXPECT_TRUE(audio().canDecode("sound/tone.wav"));
    EXPECT_FALSE(audio().canDecode("sound/garbage.wav"));
    EXPECT_FALSE(audio().canDecode("sound/none.wav"));
    EXPECT_FALSE(audio().canDecode("../escape.wav"));
}

TEST_F(AudioServiceTest, FallsBackToTheDummyDriver) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // The text is copied because the pointer from getenv may not survive the next setenv.
    // Afterwards old serves only to tell whether the variable was set.
    std::string saved = old ? old : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_TRUE(audio().init());
    // Opening succeeds with an unknown driver name, and one log line tells of the switch, so a
    // machine without sound can still run the game.
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_EQ(engtest::logLinesWith("dummy"), 1);
    audio().playBackgroundMusic("sound/long.wav", true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    if (old) ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else ::unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioServiceTest, GameSoundsDecode) {
    FileUtils::instance().setAssetRoot(std::string(SKYFRONT_SOURCE_DIR) + "/assets");
    std::error_code ec;
    std::vector<std::string> mp3s;
    // With an error code given, a missing folder yields an empty listing instead of an exception,
    // and the test is then skipped rather than failed.
    for (auto& e : std::filesystem::directory_iterator(std::string(SKYFRONT_SOURCE_DIR) + "/assets/sound", ec))
        if (e.path().extension() == ".mp3") mp3s.push_back("sound/" + e.path().filename().string());
    if (mp3s.empty()) GTEST_SKIP() << "no assets/sound/*.mp3";
    // A folder is listed in no fixed order; sorting makes every run test the same first file as
    // music and the same last one as an effect.
    std::sort(mp3s.begin(), mp3s.end());
    EXPECT_TRUE(audio().canDecode(mp3s.front())) << mp3s.front();
    audio().playBackgroundMusic(mp3s.front(), true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_GT(audio().playEffect(mp3s.back()), 0u) << mp3s.back();
}

} // namespace
