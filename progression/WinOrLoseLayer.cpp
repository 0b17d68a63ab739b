#include "progression/WinOrLoseLayer.h"

#include <cmath>
#include <cstdio>

#include "battle/GameLayer.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "progression/RewardKit.h"
#include "screens/HelloWorld.h"
#include "shell/GameSound.h"
#include "shell/Global.h"
#include "shell/Globals.h"

using progression::picture;

namespace {

std::string decimal(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", v);
    return buf;
}

// The kill rate of the battle under the panel, truncated toward zero; 0 when no battle
// is on screen (the registry slot may name a battle that has already gone).
int battleRate() {
    GameLayer* battle = Singleton<Global>::instance()->p_GameLayer;
    if (!battle || !progression::isInRunningScene(static_cast<eng::Node*>(battle))) return 0;
    const float rate = battle->killRatio;
    if (!std::isfinite(rate)) return 0;
    return static_cast<int>(rate);
}

} // namespace

WinOrLoseLayer* WinOrLoseLayer::create() {
    auto* layer = new WinOrLoseLayer();
    layer->rateTarget = battleRate();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

eng::Scene* WinOrLoseLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    if (WinOrLoseLayer* layer = WinOrLoseLayer::create()) s->addChild(layer, 0, 1);
    return s;
}

bool WinOrLoseLayer::init() {
    if (!eng::Layer::init()) return false;

    // 1. Scene family, keys and registry.
    CanvasIndex = 10;
    jiemianID = screenid::result;
    Singleton<Global>::instance()->p_WinOrLoseLayer = this;

    // 2. The panel.
    addChild(eng::LayerColor::create({0, 0, 0, 216}), 0);
    addChild(progression::touchCover("PopupLayer/bczd1.png"), 1);

    eng::Sprite* top = picture("WinOrLoseLayer/bg_01.png");
    top->setPosition(640, 500);
    addChild(top, 5);
    eng::Sprite* body = picture("WinOrLoseLayer/bg_02.png");
    body->setPosition(640, 367);
    addChild(body, 1);
    eng::Sprite* shi = picture("WinOrLoseLayer/shi.png");
    shi->setPosition(600, 502);
    addChild(shi, 6);
    eng::Sprite* bai = picture("WinOrLoseLayer/bai.png");
    bai->setPosition(680, 502);
    addChild(bai, 6);

    eng::MenuItemSprite* giveUp = progression::button("WinOrLoseLayer/fangqi1.png", [this](eng::Ref* s) { OnBack(s); });
    addChild(progression::menuWith(giveUp, {640, 199}), 5);

    // A missing digit strip leaves its figure off the panel (logged); the count-up and the
    // way out work the same without it.
    rateLabel = eng::LabelAtlas::create("28", "WinOrLoseLayer/shuzi01.png", 21, 26, '0');
    if (rateLabel) {
        rateLabel->setPosition(595, 395);
        // The panel can open in the middle of a frame, after the scheduler has run, so it is
        // drawn once before the count-up's first step: the label stays hidden until that step
        // writes a real figure, else "28" with the unit glyph over its first digit shows.
        rateLabel->setVisible(false);
        addChild(rateLabel, 5);
    } else {
        ENG_LOG("result: rate figure not shown (WinOrLoseLayer/shuzi01.png missing)");
    }
    coinLabel = eng::LabelAtlas::create("", "WinOrLoseLayer/shuzi.png", 21, 26, '0');
    bonusLabel = eng::LabelAtlas::create("", "WinOrLoseLayer/shuzi.png", 21, 26, '0');
    if (coinLabel && bonusLabel) {
        coinLabel->setPosition(595, 355);
        addChild(coinLabel, 5);
        bonusLabel->setPosition(595, 315);
        addChild(bonusLabel, 5);
    } else {
        ENG_LOG("result: coin and bonus figures not shown (WinOrLoseLayer/shuzi.png missing)");
        coinLabel = bonusLabel = nullptr; // neither is kept by the panel
    }

    if (rateLabel) {
        unitGlyph = eng::Sprite::create("WinOrLoseLayer/shuzi01.png", eng::Rect(210, 0, 21, 26));
        if (!unitGlyph) unitGlyph = eng::Sprite::create();
        unitGlyph->setAnchorPoint({0, 0});
        unitGlyph->setPosition(0, 0);
        rateLabel->addChild(unitGlyph, 5);
    }

    // 3. The count-up.
    schedule("addLabelAtlas", [this](float dt) { addLabelAtlas(dt); });
    return true;
}

void WinOrLoseLayer::placeUnitGlyph() {
    if (unitGlyph && rateLabel) unitGlyph->setPosition(rateLabel->getContentSize().width, 0);
}

void WinOrLoseLayer::showFigure(eng::LabelAtlas* label, int target) {
    // The figure climbs in step with the rate; with a zero rate there is nothing to
    // scale by, and the figure simply reads 0.
    float v = 0;
    if (rateTarget != 0)
        v = static_cast<float>(counter) * (static_cast<float>(target) / static_cast<float>(rateTarget));
    if (label && !(v > static_cast<float>(target))) label->setString(decimal(static_cast<int>(v)));
}

void WinOrLoseLayer::addLabelAtlas(float) {
    counter += 1;
    if (rateLabel) rateLabel->setVisible(true);
    if (counter > rateTarget) {
        unschedule("addLabelAtlas");
        if (rateTarget == 0 && rateLabel) {
            rateLabel->setString("0");
            placeUnitGlyph();
        }
    } else if (rateLabel) {
        rateLabel->setString(decimal(counter));
        placeUnitGlyph();
    }
    showFigure(bonusLabel, bonusTarget);
    showFigure(coinLabel, coinTarget);
}

void WinOrLoseLayer::leftClick() {}
void WinOrLoseLayer::rightClick() {}

void WinOrLoseLayer::enterClick() { backClick(); }

void WinOrLoseLayer::OnBack(eng::Ref*) { backClick(); }

void WinOrLoseLayer::backClick() {
    if (jiemianID != screenid::result) return;
    PopupLayer_boll = false;
    GameSound::PlayEddects(0);
    eng::Director::instance().replaceScene(HelloWorld::scene());
    GameSound::StopMusic();
    GameSound::MusicPlay(0, true);
}
