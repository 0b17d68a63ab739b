// Start-up: the logo screen for two seconds, then the main menu; keys meanwhile do
// nothing. Also the application hooks.
#include "ShellFixture.h"
#include "engine/audio/AudioService.h"
#include "engine/director/Director.h"
#include "engine/host/HostBridge.h"
#include "screens/LOGOLayer.h"
#include "screens/MenuLayer.h"
#include "shell/GameAndroidManager.h"
#include "shell/GameRuntime.h"
#include "shell/KeyEntries.h"

namespace {

class Startup : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The store is closed first so that startGame opens it itself from storePath, as a real
        // launch does.
        eng::SettingsStore::instance().close();
        skyfront::RuntimeOptions o;
        o.assetDir = shellAssetDir();
        o.storePath = storePath_;
        // A fatal failure in SetUp skips the test body but still runs TearDown, so stopGame must
        // cope with a game that did not start.
        ASSERT_TRUE(skyfront::startGame(o));
    }
    void TearDown() override {
        // The game stops before the base fixture cleans up. One test has already called stopGame
        // by then, so a second stop must do no harm.
        skyfront::stopGame();
        ShellTest::TearDown();
    }
    // Looks for the logo among the direct children of the running scene by dynamic type; with no
    // running scene the answer is false. A scene that is merely pending does not count.
    static bool logoRunning() {
        eng::Scene* s = eng::Director::instance().getRunningScene();
        if (!s) return false;
        for (eng::Node* c : s->getChildren())
            if (dynamic_cast<LOGOLayer*>(c)) return true;
        return false;
    }
};

TEST_F(Startup, LaunchSetsTheDesignAndFrameRate) {
    eng::Director& d = eng::Director::instance();
    EXPECT_EQ(d.getWinSize(), eng::Size(1280, 720));
    EXPECT_DOUBLE_EQ(d.getAnimationInterval(), 1.0 / 60.0);
    EXPECT_TRUE(logoRunning());
    EXPECT_EQ(jiemianID, screenid::none); // the logo takes no keys
}

TEST_F(Startup, LogoReplacesItselfAfterTwoSecondsAndIsSilent) {
    eng::AudioService::instance().clearRequests();
    // At 60 frames a second, 119 frames are about 1.98 s, the last moment at which the logo must
    // still be alone with no scene waiting behind it.
    skyfront::runFrames(119);
    EXPECT_TRUE(logoRunning());
    EXPECT_EQ(eng::Director::instance().pendingScene(), nullptr);
    for (const auto& r : eng::AudioService::instance().requests())
        EXPECT_NE(r.kind, eng::AudioRequest::PlayMusic) << r.path;
    skyfront::runFrames(1); // frame 120: the two seconds are over, the menu is on its way
    // Frame 120 may either leave the menu pending or have swapped it in already; both are accepted
    // here, and one frame later the swap must be complete.
    EXPECT_TRUE(eng::Director::instance().pendingScene() != nullptr || !logoRunning());
    skyfront::runFrames(1);
    EXPECT_FALSE(logoRunning());
    EXPECT_NE(eng::Director::instance().getRunningScene(), nullptr);
}

TEST_F(Startup, KeysDuringTheLogoAreNotRemembered) {
    const HostKey keys[] = {HostKey::Enter, HostKey::Back, HostKey::Up1, HostKey::Up2, HostKey::Left2,
                            HostKey::Right2, HostKey::Menu, HostKey::YinUp, HostKey::YinDown, HostKey::ShouB};
    skyfront::runFrames(10);
    for (HostKey k : keys) sendHostKey(k);
    EXPECT_EQ(jiemianID, screenid::none);
    EXPECT_TRUE(logoRunning());
    // The attempt counter is noted after the keys were sent. A Back replayed once the menu appears
    // would call the host and raise it.
    const int lobby = eng::HostBridge::instance().callsAttempted();
    // 10 + 115 = 125 frames, five past the end of the logo, which gives the menu time to act on a
    // remembered key.
    skyfront::runFrames(115);
    EXPECT_FALSE(logoRunning());
    EXPECT_EQ(eng::HostBridge::instance().callsAttempted(), lobby); // Back was not kept for the menu
    if (MenuLayer* m = Singleton<Global>::instance()->p_MenuLayer) {
        EXPECT_FALSE(m->revealed); // Enter was not kept either
    }
}

TEST_F(Startup, BackgroundStopsFramesAndPausesMusicForegroundResumes) {
    eng::AudioService::instance().clearRequests();
    skyfront::enterBackground();
    EXPECT_FALSE(eng::Director::instance().isAnimating());
    skyfront::enterForeground();
    EXPECT_TRUE(eng::Director::instance().isAnimating());
    std::vector<eng::AudioRequest::Kind> kinds;
    for (const auto& r : eng::AudioService::instance().requests()) kinds.push_back(r.kind);
    // The whole list is compared, so a doubled pause or a restart of the music would fail as well
    // as a wrong order.
    EXPECT_EQ(kinds, (std::vector<eng::AudioRequest::Kind>{eng::AudioRequest::PauseMusic,
                                                            eng::AudioRequest::ResumeMusic}));
}

TEST_F(Startup, StopResetsRegistryAndGlobals) {
    jiemianID = screenid::mainMenu;
    // 7 differs from the load value 2, so the check below can't pass unless the stop really resets
    // it.
    LEVEL = 7;
    skyfront::stopGame();
    EXPECT_FALSE(skyfront::isGameRunning());
    EXPECT_EQ(jiemianID, screenid::none);
    EXPECT_EQ(LEVEL, 2);
    EXPECT_EQ(Singleton<Global>::instance()->p_MenuLayer, nullptr);
    skyfront::runFrames(3);      // does nothing once stopped
    sendHostKey(HostKey::Enter); // nor does a key
}

TEST(Lobby, WithoutAHostVmNothingHappensButOneLogLine) {
    eng::setLogQuiet(true);
    eng::clearLogHistory();
    ASSERT_EQ(eng::HostBridge::instance().javaVM(), nullptr);
    // The counter belongs to a shared instance that earlier tests may have used, so the test
    // compares the difference. The delivered count can be checked against plain 0 because no VM is
    // attached.
    const int before = eng::HostBridge::instance().callsAttempted();
    GameAndroidManager::DaTing();
    EXPECT_EQ(eng::HostBridge::instance().callsAttempted(), before + 1);
    EXPECT_EQ(eng::HostBridge::instance().callsDelivered(), 0);
    // Quiet mode does not keep lines out of the history, so the one message can still be counted.
    EXPECT_EQ(eng::logHistory().size(), 1u);
}

} // namespace
