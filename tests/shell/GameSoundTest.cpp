// Sound by id: the tables, the two switches and music never replacing a playing track.
#include "ShellFixture.h"
#include "engine/audio/AudioService.h"
#include "shell/GameSound.h"

namespace {

// Checks sound through the list of requests the audio service records, so nothing has to be heard.
class GameSoundTest : public ShellTest {
protected:
    // The service is shared by all tests, so a track left playing would block MusicPlay. The
    // record is cleared last, so that the stop made here does not show up in a test's counts.
    void SetUp() override {
        ShellTest::SetUp();
        audio().init();
        audio().stopBackgroundMusic(true);
        audio().clearRequests();
    }
    // The audio is stopped and ended before the base class takes the rest down.
    void TearDown() override {
        audio().stopBackgroundMusic(true);
        audio().end();
        ShellTest::TearDown();
    }
    static eng::AudioService& audio() { return eng::AudioService::instance(); }
    // Returns copies in the order the requests were made, so a list taken earlier does not change
    // when more sounds are asked for.
    std::vector<eng::AudioRequest> of(eng::AudioRequest::Kind k) const {
        std::vector<eng::AudioRequest> out;
        for (const auto& r : audio().requests())
            if (r.kind == k) out.push_back(r);
        return out;
    }
};

TEST_F(GameSoundTest, EffectsFollowTheTableAndTheSwitch) {
    GameSound::PlayEddects(0);
    GameSound::PlayEddects(13);
    GameSound::PlayEddects(14);  // empty row
    GameSound::PlayEddects(50);  // empty row
    GameSound::PlayEddects(100); // last row, empty
    GameSound::PlayEddects(101); // beyond the table
    // Id 1 has a file, so only the switch can keep it silent.
    sound_on_off = false;
    GameSound::PlayEddects(1);
    auto effects = of(eng::AudioRequest::PlayEffect);
    // Seven calls leave two requests, for ids 0 and 13. An ASSERT, because both are indexed below.
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_NE(effects[0].path.find("sound/sure2.mp3"), std::string::npos);
    EXPECT_NE(effects[1].path.find("sound/NPCFire.mp3"), std::string::npos);
    EXPECT_FALSE(effects[0].loop);
}

TEST_F(GameSoundTest, MusicNeverReplacesAPlayingTrack) {
    GameSound::MusicPlay(3, true);
    // Dropped without a request. The track is neither queued nor started later, so a caller that
    // wants another one must stop the music first.
    GameSound::MusicPlay(0, true); // track 3 keeps playing
    auto plays = of(eng::AudioRequest::PlayMusic);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_NE(plays[0].path.find("sound/GameLogo.mp3"), std::string::npos);
    EXPECT_TRUE(plays[0].loop);

    GameSound::StopMusic();
    GameSound::MusicPlay(0, false);
    plays = of(eng::AudioRequest::PlayMusic);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_NE(plays[1].path.find("sound/sea.mp3"), std::string::npos);
    EXPECT_FALSE(plays[1].loop);
    // The single stop is the explicit one above; the refused MusicPlay did not stop anything.
    EXPECT_EQ(of(eng::AudioRequest::StopMusic).size(), 1u);
}

TEST_F(GameSoundTest, MusicOutOfTableOrSwitchedOffDoesNothing) {
    // Ids 0 to 8 have files, 9 is an empty row and 10 lies past the end.
    GameSound::MusicPlay(10, true);
    GameSound::MusicPlay(9, true); // empty row
    // Music has its own switch, apart from the one for effects. Id 1 has a file, so it is the
    // switch that is tested.
    music_on_off = false;
    GameSound::MusicPlay(1, true);
    EXPECT_TRUE(of(eng::AudioRequest::PlayMusic).empty());
}

TEST_F(GameSoundTest, VolumesReachTheAudioService) {
    // Two different values, so a mix-up between the music and effects volumes would fail.
    GameSound::setSoundMax(0.25f);
    GameSound::setEffectsMax(0.5f);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 0.5f);
}

// Needs only the tables and the asset folder, so it runs without the fixture and starts no audio.
TEST(GameSoundTables, EveryFileExistsUnderTheAssets) {
    for (int id = 0; id < GameSound::kEffectRows; ++id) {
        const std::string f = GameSound::effectFile(id);
        // Effect ids 0 to 13 must name a file and every later row must be empty. A new effect
        // means changing this bound and the one in the loop below.
        EXPECT_EQ(f.empty(), id > 13) << id;
    }
    for (int id = 0; id < GameSound::kMusicRows; ++id) {
        const std::string f = GameSound::musicFile(id);
        EXPECT_EQ(f.empty(), id == 9) << id;
    }
    // exists() looks names up under this root, so it has to be set before the two loops.
    eng::FileUtils::instance().setAssetRoot(shellAssetDir());
    for (int id = 0; id <= 13; ++id) EXPECT_TRUE(eng::FileUtils::instance().exists(GameSound::effectFile(id))) << id;
    for (int id = 0; id <= 8; ++id) EXPECT_TRUE(eng::FileUtils::instance().exists(GameSound::musicFile(id))) << id;
}

} // namespace
