// The upgrade and result screens with their digit strips missing: each screen opens
// without its figures, logs the missing picture, and still works and can be left.
#include "ProgressionFixture.h"

#include "battle/GameLayer.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "progression/LevelupLayer.h"
#include "progression/WinOrLoseLayer.h"
#include "screens/HelloWorld.h"
#include "screens/SelectScene.h"

namespace fs = std::filesystem;

class MissingDigitsTest : public ProgressionTest {
protected:
    void TearDown() override {
        ProgressionTest::TearDown();
        // The caches outlive a game: the broken copy's state must not reach the next test.
        eng::SpriteFrameCache::instance().removeAll();
        eng::TextureCache::instance().removeAll();
    }

    // Restarts the game on a copy of the assets without the given pictures.
    void startWithout(std::initializer_list<const char*> missing) {
        skyfront::stopGame();
        const fs::path copy = dir_ / ("assets" + std::to_string(copies_++));
        fs::copy(assetDir(), copy, fs::copy_options::recursive);
        for (const char* m : missing) ASSERT_TRUE(fs::remove(copy / m)) << m;
        eng::SpriteFrameCache::instance().removeAll();
        eng::TextureCache::instance().removeAll();
        skyfront::RuntimeOptions o;
        o.assetDir = copy.string();
        o.storePath = storePath_;
        eng::clearLogHistory();
        ASSERT_TRUE(skyfront::startGame(o));
    }

    static bool logged(const std::string& part) {
        for (const std::string& line : eng::logHistory())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    int copies_ = 0;
};

TEST_F(MissingDigitsTest, UpgradeScreenWithoutItsStripStillBuysAndLeaves) {
    startWithout({"WinOrLoseLayer/shuzi.png"});
    put(skey::jinbi_num, 1800);
    put(skey::HL_LV, 0);
    show(LevelupLayer::scene());
    LevelupLayer* l = runningLayer<LevelupLayer>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(jiemianID, screenid::upgrade);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(l->priceLabel[r], nullptr) << r;
    EXPECT_EQ(jinbiFont1, nullptr) << "no coin counter without its digits";
    EXPECT_TRUE(logged("upgrades: coin counter picture missing"));
    press(HostKey::Enter); // the first row is bought without a price label to refresh
    frames(1);
    EXPECT_EQ(HL_LV, 1);
    EXPECT_EQ(jinbi_num, 0);
    EXPECT_EQ(get(skey::HL_LV), 1);
    press(HostKey::Back);
    frames(1);
    EXPECT_NE(runningLayer<SelectScene>(), nullptr);
    EXPECT_EQ(jiemianID, screenid::planeSelect);
}

TEST_F(MissingDigitsTest, ResultPanelWithoutEitherStripCountsUpAndLeaves) {
    struct Case {
        std::initializer_list<const char*> missing;
        bool rate, figures;
    };
    const Case cases[] = {
        {{"WinOrLoseLayer/shuzi01.png"}, false, true},
        {{"WinOrLoseLayer/shuzi.png"}, true, false},
        {{"WinOrLoseLayer/shuzi.png", "WinOrLoseLayer/shuzi01.png"}, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        startWithout(c.missing);
        show(GameLayer::scene());
        GameLayer* battle = runningLayer<GameLayer>();
        ASSERT_NE(battle, nullptr);
        battle->killRatio = 5.5f;
        battle->PL_SW();
        auto* p = dynamic_cast<WinOrLoseLayer*>(running()->getChildByTag(1));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(jiemianID, screenid::result);
        EXPECT_EQ(p->rateLabel != nullptr, c.rate);
        EXPECT_EQ(p->coinLabel != nullptr, c.figures);
        EXPECT_EQ(p->bonusLabel != nullptr, c.figures);
        EXPECT_TRUE(logged("shuzi"));
        frames(5);
        EXPECT_EQ(p->counter, 5);
        frames(2); // frame 6 ends the count-up at the truncated rate 5
        EXPECT_FALSE(p->isScheduled("addLabelAtlas"));
        if (c.rate) {
            EXPECT_EQ(p->rateLabel->getString(), "5");
        }
        if (c.figures) {
            EXPECT_EQ(p->coinLabel->getString(), "0");
        }
        press(HostKey::Back);
        frames(1);
        EXPECT_NE(runningLayer<HelloWorld>(), nullptr);
        EXPECT_FALSE(PopupLayer_boll);
    }
}
