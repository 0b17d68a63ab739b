// Battle flow: boss warning and countdown, taking a hit, the fly-in after a lost life,
// game over, the stage won, and the pause.
#include <cstdio>
#include <cstdlib>

#include "battle/BattleCommon.h"
#include "battle/GameLayer.h"
#include "engine/core/Saturate.h"
#include "engine/actions/Action.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "progression/FanPaiLayer.h"
#include "progression/WinOrLoseLayer.h"
#include "screens/StopLayer.h"
#include "shell/GameSound.h"
#include "shell/Globals.h"

using eng::Vec2;

namespace {

// Looks for a sheet frame first and a stand-alone picture second. The result is still null when
// neither exists, so callers test it before use.
eng::Sprite* hudSprite(const char* name) {
    if (eng::SpriteFrameCache::instance().hasFrame(name)) return eng::Sprite::createWithSpriteFrameName(name);
    return eng::Sprite::create(name);
}

// Shared by PL_SW and levelup, so that no skill can be started once the battle is decided. Buttons
// that were not built are skipped.
void disableSkillButtons(GameLayer* g) {
    for (eng::MenuItem* b : {g->btnBomb, g->btnXuLi, g->btnArmour})
        if (b) b->setEnabled(false);
}

} // namespace

// ---------------------------------------------------------------- boss warning

void GameLayer::SHOW_JingGao() {
    GameSound::PlayEddects(5);
    GameSound::StopMusic();
    GameSound::MusicPlay(2, true);
    // Builds a new action on each call, because a running action belongs to one node and each
    // warning sprite needs its own. Every sprite removes itself after 3 seconds, so no list of
    // them has to be kept.
    auto endOfLife = [this] {
        return eng::Sequence::create(eng::DelayTime::create(3.0f),
                                     eng::CallFuncN::create([this](eng::Node* n) { Delete_JingGao(n); }));
    };
    for (const char* name : {"jinggao1.png", "jinggao3.png", "jinggao4.png"}) {
        eng::Sprite* s = hudSprite(name);
        if (!s) continue;
        s->setPosition(640, 503);
        addChild(s, 200);
        // The blink is a second action beside the removal. One cycle lasts 0.48 s, so the picture
        // blinks about six times before it goes.
        if (std::string(name) == "jinggao4.png")
            s->runAction(eng::RepeatForever::create(eng::Sequence::create(
                eng::FadeTo::create(0.16f, 0), eng::FadeTo::create(0.16f, 255), eng::DelayTime::create(0.16f))));
        s->runAction(endOfLife());
    }
    struct Stripe {
        Vec2 from, to;
    };
    // The two stripes start beyond the left and right edges and meet at x 640. Both travel 882
    // points in 2 s, then stand still for the last second before their removal.
    for (const Stripe& st : {Stripe{{-242, 563}, {640, 563}}, Stripe{{1522, 443}, {640, 443}}}) {
        eng::Sprite* s = hudSprite("jinggao2.png");
        if (!s) continue;
        s->setPosition(st.from);
        addChild(s, 200);
        s->runAction(eng::MoveTo::create(2.0f, st.to));
        s->runAction(endOfLife());
    }
}

void GameLayer::Delete_JingGao(eng::Node* node) {
    if (node && node->getParent()) node->removeFromParent();
}

// ---------------------------------------------------------------- boss countdown

void GameLayer::SHOW_BOSS_DJS() {
    // The flag is set before the labels are built, so a repeated call neither doubles the labels
    // nor restarts the count.
    if (bossTimerShown) return; // one countdown per battle
    bossTimerShown = true;
    char text[16];
    std::snprintf(text, sizeof text, "%d", bossSeconds);
    bossSecLabel = eng::LabelAtlas::create(text, "WinOrLoseLayer/shuzi02.png", 22, 31, '0');
    bossColonLabel = eng::LabelAtlas::create(":", "WinOrLoseLayer/shuzi02.png", 22, 31, '0');
    std::snprintf(text, sizeof text, "%d", bossFrames);
    bossFrameLabel = eng::LabelAtlas::create(text, "WinOrLoseLayer/shuzi02.png", 22, 31, '0');
    if (bossSecLabel) {
        // A one-digit number is moved 10 points right, about half of a 22-point digit, so that it
        // keeps its place beside the colon.
        bossSecLabel->setPosition(bossSeconds > 9 ? 553 : 563, 600);
        addChild(bossSecLabel, 100);
    }
    if (bossColonLabel) {
        bossColonLabel->setPosition(591, 600);
        addChild(bossColonLabel, 100);
    }
    if (bossFrameLabel) {
        bossFrameLabel->setPosition(bossFrames > 9 ? 605 : 615, 600);
        addChild(bossFrameLabel, 100);
    }
    schedule("UPDATE_BOSS_DJS", [this](float dt) { UPDATE_BOSS_DJS(dt); });
}

// One call is one frame: 60 frames make one step of bossSeconds. From 30 and 60, the 60th call
// gives 29 and 60, and 0 and 0 is reached after 1,860 calls. The count then stays at zero, which
// levelup reads as time run out. STOP is tested here because this runs on its own schedule,
// outside update.
void GameLayer::UPDATE_BOSS_DJS(float) {
    if (STOP) return;
    bossFrames -= 1;
    if (bossFrames <= 0) {
        if (bossSeconds > 0) {
            bossSeconds -= 1;
            bossFrames = 60;
        } else {
            bossSeconds = 0;
            bossFrames = 0;
        }
    }
    if (bossFrameLabel) {
        bossFrameLabel->setPosition(bossFrames > 9 ? 605 : 615, 600);
        battle::setLabelNumber(bossFrameLabel, "%d", bossFrames);
    }
    if (bossSecLabel) {
        bossSecLabel->setPosition(bossSeconds > 9 ? 553 : 563, 600);
        battle::setLabelNumber(bossSecLabel, "%d", bossSeconds);
    }
}

// ---------------------------------------------------------------- taking a hit

void GameLayer::PL_hit(Vec2 from) {
    // Armour takes the hit if there is some left. Otherwise a life is lost, which leads either to
    // the result panel through PL_SW or to the fly-in through wj_fh.
    if (simInvincible) return;
    auto& st = eng::SettingsStore::instance();
    // Set before the armour test, so a hit taken by the armour also starts the invincible time.
    // Its frames are counted in update, which stands still during STOP, so after a lost life they
    // begin once the plane is back.
    PL_WD = true;
    pl_hp = st.getInteger("pl_hp");
    if (armourOn && pl_hp > 0) {
        pl_hp -= 1;
        st.setInteger("pl_hp", pl_hp);
        st.flush();
        // The last armour point still absorbs its hit: with pl_hp 1 the value drops to 0 and the
        // armour goes off, and only the next hit costs a life.
        if (pl_hp < 1) armourOn = false;
        show_hj();
        return;
    }
    GameSound::PlayEddects(3);
    Lifenum = eng::satSub(st.getInteger("Lifenum"), 1);
    battle::setLabelNumber(lifeLabel, "%2d", Lifenum);
    st.setInteger("Lifenum", Lifenum);
    st.flush();
    if (Lifenum < 1) {
        Lifenum = 0;
        st.setInteger("Lifenum", 0);
        st.flush();
        battle::setLabelNumber(lifeLabel, "%2d", Lifenum); // a second hit in the frame must not show -1
        for (int i = 0; i < 10; ++i) {
            // Two separate variables fix the order of the random draws, which function arguments
            // would not. Each coin target lies -100 to 99 points from the hit on both axes.
            long rx = lrand48(), ry = lrand48();
            create_jinbi(1, from, from + Vec2(static_cast<float>(rx % 200) - 100, static_cast<float>(ry % 200) - 100));
        }
        create_tx(3, planeMapPos());
        if (plane) plane->setScale(0);
        gameOver = true;
        STOP = true;
        // A fly-in started by an earlier hit of this frame must not bring the plane back.
        unschedule("wj_fh");
        respawnFrames = 0;
        // STOP holds back only update, so this delayed call still arrives and leaves 0.66 s for
        // the explosion before the panel.
        scheduleOnce("PL_SW", [this](float) { PL_SW(); }, 0.66f);
    } else {
        create_tx(3, planeMapPos());
        if (plane) plane->setScale(0);
        STOP = true;
        setTouchEnabled(false);
        gameOver = false;
        respawnFrames = 0;
        schedule("wj_fh", [this](float dt) { wj_fh(dt); });
    }
}

// Counts frames on its own schedule, as update is frozen by STOP. The hidden plane is put below
// the screen at frame 33, shown and sent upward at 34, and handed back to the player at 36, while
// it is still flying in. The schedule ends at frame 67.
void GameLayer::wj_fh(float) {
    respawnFrames += 1;
    if (!plane) return;
    if (respawnFrames == 33) {
        plane->setPosition(640, -440);
    } else if (respawnFrames == 34) {
        plane->setScale(1);
        // Relative move (to (640, 200) in 1.2 s) so that the keys can steer it meanwhile.
        plane->runAction(eng::MoveBy::create(1.2f, Vec2(0, 640)));
    } else if (respawnFrames == 36) {
        STOP = false;
        setTouchEnabled(true);
    } else if (respawnFrames > 66) {
        respawnFrames = 0;
        unschedule("wj_fh");
    }
}

// ---------------------------------------------------------------- game over / won

void GameLayer::PL_SW() {
    // The flag lets only the first call add a result panel.
    if (PopupLayer_boll) return;
    jiemianID = screenid::result;
    if (eng::Scene* running = eng::Director::instance().getRunningScene()) {
        if (WinOrLoseLayer* panel = WinOrLoseLayer::create()) running->addChild(panel, 0, 1);
    }
    PopupLayer_boll = true;
    disableSkillButtons(this);
}

void GameLayer::levelup() {
    // Progress and coins are saved only while time is left on the boss countdown. Stage 9 has 0
    // seconds but starts with 60 frames, so it passes unless a countdown has used them up.
    if (bossSeconds > 0 || (bossSeconds == 0 && bossFrames > 0)) {
        auto& st = eng::SettingsStore::instance();
        // Only the newest stage moves the progress on: with nowIndex 3, winning stage 3 stores 4,
        // while replaying stage 2 changes nothing.
        if (st.getInteger("nowIndex") == LEVEL) st.setInteger("nowIndex", eng::satAdd(LEVEL, 1));
        st.setInteger("jinbi_num", jinbi_num);
        st.flush();
    }
    eng::Scene* s = eng::Scene::create();
    if (FanPaiLayer* reward = FanPaiLayer::create()) s->addChild(reward, 999999);
    eng::Director::instance().replaceScene(s);
    disableSkillButtons(this);
}

// ---------------------------------------------------------------- pause

void GameLayer::enterClick() {
    if (jiemianID != screenid::battle) return;
    ENG_LOG("lu_Endter");
    auto& d = eng::Director::instance();
    // A second pause request would otherwise lay another panel over the first.
    if (d.isPaused()) return;
    GameSound::PlayEddects(0);
    d.pause();
    if (eng::Scene* running = d.getRunningScene()) {
        if (StopLayer* panel = StopLayer::create()) running->addChild(panel, 0, 1);
    }
}
