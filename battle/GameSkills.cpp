// Skills: the bomb, the charge shot, the armour gauge and the wingmen.
#include <cstdio>

#include "battle/BattleCommon.h"
#include "battle/GameLayer.h"
#include "battle/LiaoJi.h"
#include "engine/core/Saturate.h"
#include "engine/assets/Animation.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "shell/GameSound.h"
#include "shell/Globals.h"

using eng::Vec2;

namespace {
// One gate for the key handlers: neither STOP nor a paused director lets a key through, even on
// the battle screen.
bool battleTakesKeys() { return jiemianID == screenid::battle && !STOP && !eng::Director::instance().isPaused(); }
} // namespace

void GameLayer::Key_1() {
    if (!battleTakesKeys()) return;
    ENG_LOG("lu_1dazhao");
    OnDaZhao(nullptr);
}

void GameLayer::Key_3() {
    if (!battleTakesKeys()) return;
    ENG_LOG("lu_3menghuo");
    OnXuLi(nullptr);
}

void GameLayer::Key_5() {
    if (!battleTakesKeys()) return;
    ENG_LOG("lu_5dun");
}

// The sender is ignored, which is why the key handlers can pass null. The false means that stock
// or gauge must cover the use.
void GameLayer::OnDaZhao(eng::Ref*) { startBomb(false); }
void GameLayer::OnXuLi(eng::Ref*) { startXuLi(false); }

// A bomb from an item skips the Lifenum and stock checks and leaves DaZhao_num alone. Either way
// it is refused under simNoFire or while another bomb is active.
void GameLayer::startBomb(bool fromItem) {
    if (simNoFire) return;
    if (!fromItem && (Lifenum <= 0 || DaZhao_num <= 0)) return;
    if (bombActive) return;
    GameSound::PlayEddects(6);
    create_tx(20, planeMapPos()); // the bomb effect: flash, show_dz, the bomb sprite in bombList
    if (btnBomb) {
        btnBomb->setEnabled(false);
        // Stopping the blink leaves the button wherever the action had taken it, so opacity and
        // rotation are set back by hand.
        btnBomb->stopActionByTag(battle::kTagBlink);
        btnBomb->setOpacity(255);
        btnBomb->setRotation(0);
    }
    bombActive = true;
    if (!fromItem) {
        // The stock was checked to be above 0, so 3 becomes 2 here. It is flushed at once to keep
        // the stored count in step.
        DaZhao_num = eng::satSub(DaZhao_num, 1);
        auto& st = eng::SettingsStore::instance();
        st.setInteger("DaZhao_num", DaZhao_num);
        st.flush();
    }
}

// An item waives the full gauge but not the need for a life. There is no test of xuliActive, so an
// item used during a charge shot sets xuliLevel back to 73.
void GameLayer::startXuLi(bool fromItem) {
    if (simNoFire) return;
    if (Lifenum < 1) return;
    if (!fromItem && !xuliFull) return;
    xuliActive = true;
    GameSound::PlayEddects(7);
    xuliLevel = 73;
    // Wingmen read this value too, in LiaoJiUpdate, so their rate changes with it.
    fireInterval = 2;
    xuliFull = false;
    if (btnXuLi) {
        btnXuLi->setEnabled(false);
        btnXuLi->stopActionByTag(battle::kTagBlink);
        btnXuLi->setOpacity(180);
    }
    if (xuliBar) {
        xuliBar->stopActionByTag(battle::kTagBlink);
        xuliBar->setOpacity(180);
    }
    showXuliBar();
}

// Level 0 gives 1 second and level 5 gives 2. Outside 0..5 bombSeconds keeps its earlier value.
void GameLayer::show_dz() {
    if (DZ_LV >= 0 && DZ_LV <= 5) bombSeconds = 1.0f + 0.2f * static_cast<float>(DZ_LV);
}

// Levels 0..5 give 3..8 points, which fits the eight segments of show_hj.
void GameLayer::init_hj() {
    if (HJ_LV >= 0 && HJ_LV <= 5) pl_hp = 3 + HJ_LV;
}

// Lights the first pl_hp segments: 3 shows segments 0 to 2. A value outside 0..8 leaves the gauge
// as it was.
void GameLayer::show_hj() {
    if (pl_hp < 0 || pl_hp > 8) return;
    for (int i = 0; i < 8; ++i)
        if (hpSeg[i]) hpSeg[i]->setVisible(i < pl_hp);
}

void GameLayer::create_LiaoJi(int kind, Vec2 p, float phase) {
    const char* prefix = FlyType == 2 ? "liaoji2" : FlyType == 3 ? "liaoji0" : "liaoji1";
    char first[32];
    std::snprintf(first, sizeof first, "%s%d.png", prefix, 1);
    LiaoJi* w = LiaoJi::createLiaoJi(first);
    if (!w) return;
    auto* anim = eng::Animation::create();
    for (int i = 1; i <= 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%d.png", prefix, i);
        anim->addSpriteFrameWithName(name);
    }
    anim->setDelayPerUnit(0.05f);
    if (!anim->frames().empty()) w->runAction(eng::RepeatForever::create(eng::Animate::create(anim)));
    w->setPosition(p);
    addChild(w, 2);
    // Until this is set kind is 0, for which LiaoJiUpdate does nothing.
    w->kind = kind;
    w->phase = phase;
    liaojiList.pushBack(w);
}
