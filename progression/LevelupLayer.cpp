/*
 * Runs the upgrade screen, where coins buy levels in five rows. init() reads the levels and coins
 * from the store, then builds the price labels, bars and buttons from them. The keys only move
 * selectRow, and a per-frame callback places the arrow and the focus size from it. Enter and touch
 * meet in upgradeRow(), which takes the coins, saves, and redraws the bars, price and counter.
 * Both ways out end in leave(), which replaces the scene.
 */
#include "progression/LevelupLayer.h"

#include <cstdio>

#include "battle/GameLayer.h"
#include "engine/core/Saturate.h"
#include "engine/assets/Animation.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "progression/RewardKit.h"
#include "screens/SelectScene.h"
#include "shell/CFontNumber.h"
#include "shell/GameSound.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "shell/MenuItemScale.h"

using progression::picture;

namespace {

// Indexed by row - 1 and in the same order as levelOf(). If the two orders differed, a purchase
// would save one row's level under another row's key.
const char* const kLevelKeys[LevelupLayer::kRows] = {skey::HL_LV, skey::HJ_LV, skey::LJ_LV, skey::DZ_LV,
                                                     skey::XL_LV};
const float kPriceY[LevelupLayer::kRows] = {540, 454, 368, 282, 196};
const float kButtonY[LevelupLayer::kRows] = {557.5f, 471.5f, 385.5f, 298.5f, 213.5f};
const float kBarY[LevelupLayer::kRows] = {554, 469, 384, 299, 214};
// Entries 1 to 5 stand beside the upgrade rows; the sixth belongs to the next button, which counts
// as row 6 in the selection.
const eng::Vec2 kArrowPos[6] = {{896, 512}, {896, 425}, {896, 336}, {896, 249}, {896, 164}, {685, 50}};

constexpr float kFocusScale = 1.15f;

std::string priceText(int price) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%2d", price);
    return buf;
}

} // namespace

// The highest level of a row, which is also its number of bar segments: nine for row 1, five for
// the others.
int LevelupLayer::topLevel(int row) { return row == 1 ? 9 : 5; }

// Cost of going from `level` to the next one. Rows 1 to 4 share the start of LvUp_Money, while row
// 5 reads ten entries further on: level 3 is index 3 in row 2 but index 13 in row 5. An index
// outside 0..19 gives 0.
int LevelupLayer::priceOf(int row, int level) {
    int index = row == 5 ? eng::satAdd(10, level) : level;
    if (index < 0 || index >= 20) return 0;
    return LvUp_Money[index];
}

// Hands out a reference, so raising the result changes the level variable itself. A row outside
// 1..4 falls through to XL_LV, so callers keep the row within 1..5.
int& LevelupLayer::levelOf(int row) {
    switch (row) {
    case 1: return HL_LV;
    case 2: return HJ_LV;
    case 3: return LJ_LV;
    case 4: return DZ_LV;
    default: return XL_LV;
    }
}

LevelupLayer* LevelupLayer::create() {
    auto* layer = new LevelupLayer();
    // The layer goes to the autorelease pool only after init() succeeds; a failed one is deleted
    // here, and scene() then returns a scene without it.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

eng::Scene* LevelupLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    if (LevelupLayer* layer = LevelupLayer::create()) s->addChild(layer);
    return s;
}

bool LevelupLayer::init() {
    if (!eng::Layer::init()) return false;

    // 1. Keys and registry.
    jiemianID = screenid::upgrade;
    Levelup_type = 1;
    Singleton<Global>::instance()->p_LevelupLayer = this;

    // 2. The sheet holding the buttons, bars and arrow.
    eng::SpriteFrameCache::instance().addSpriteFramesWithFile("mainlayer.plist");

    // 3. Levels and coins from the store (this screen alone starts the levels from 0).
    profile::readUpgradeLevels(true);
    // upgradeRow() checks and spends this copy of the balance, so it has to be loaded before the
    // counter is built and a purchase is made.
    jinbi_num = eng::SettingsStore::instance().getInteger(skey::jinbi_num);

    // 4. The elements, in drawing order.
    addChild(progression::touchCover("tc.png"), 0);

    eng::Sprite* bg = picture("shengjibg.jpg");
    bg->setPosition(640, 360);
    addChild(bg, 0);

    // The top and bottom frames lie over the background but under the coin counter, the
    // bars and the buttons: our frame art is solid across its whole height, so drawn on
    // top it would hide the counter, the charged-shot row and the next button.
    eng::Sprite* top = picture("tou.png");
    top->setPosition(640, 654);
    addChild(top, 0);
    eng::Sprite* bottom = picture("touxia.png");
    bottom->setPosition(640, 108);
    addChild(bottom, 0);

    jinbiFont1 = CFontNumber::addCoinCounter(this, "upgrades", {561, 611}, 5, jinbi_num);

    for (int r = 1; r <= kRows; ++r) {
        eng::LabelAtlas* label =
            eng::LabelAtlas::create(priceText(priceOf(r, levelOf(r))), "WinOrLoseLayer/shuzi.png", 21, 26, '0');
        if (!label) {
            // Without the digit strip the row has no price shown; buying still works.
            ENG_LOG("upgrade: price label %d not built (WinOrLoseLayer/shuzi.png missing)", r);
            priceLabel[r - 1] = nullptr;
            continue;
        }
        label->setScale(0.7f);
        label->setPosition(645, kPriceY[r - 1]);
        addChild(label, 5);
        priceLabel[r - 1] = label;
    }

    const eng::MenuItem::Handler handlers[kRows] = {
        [this](eng::Ref* s) { OnHL(s); }, [this](eng::Ref* s) { OnHJ(s); }, [this](eng::Ref* s) { OnLJ(s); },
        [this](eng::Ref* s) { OnDZ(s); }, [this](eng::Ref* s) { OnXL(s); },
    };
    for (int r = 1; r <= kRows; ++r) {
        eng::MenuItemSprite* item = MenuItemScale::create("btn_LvUpp.png", "manji.png", this, handlers[r - 1]);
        // If the scaling item can't be built, a plain button with the same handler takes its
        // place, so the row can still be bought by touch.
        if (!item) item = progression::button("btn_LvUpp.png", handlers[r - 1]);
        upButton[r - 1] = item;
        addChild(progression::menuWith(item, {1015, kButtonY[r - 1]}), 100);
    }

    // 5. Recommendation bars (shown by DLvTuiJian), then the lit bars over them.
    for (int r = 1; r <= kRows; ++r) {
        for (int k = 0; k < topLevel(r); ++k) {
            eng::Sprite* seg = picture("lv_dengJiXianYou1.png");
            // Segments stand 16 apart from x 397.5, so the fifth is at 461.5 and the ninth, in row
            // 1 alone, at 525.5.
            seg->setPosition(397.5f + 16.0f * static_cast<float>(k), kBarY[r - 1]);
            seg->runAction(progression::blinkForever(100, 0.36f));
            addChild(seg, 0);
            tuijianBar[r - 1][k] = seg;
        }
    }
    DLvTuiJian();
    for (int r = 1; r <= kRows; ++r) {
        for (int k = 0; k < topLevel(r); ++k) {
            eng::Sprite* seg = picture("lv_dengJiXianYou.png");
            // Same place and same z as the recommendation segment, so the order of adding decides
            // which is on top. A lit segment covers the blinking one.
            seg->setPosition(397.5f + 16.0f * static_cast<float>(k), kBarY[r - 1]);
            addChild(seg, 0);
            litBar[r - 1][k] = seg;
        }
    }
    // Has to come after the lit bars and the upgrade buttons exist, because it also disables the
    // buttons of rows that are already full.
    DLvUP();

    // The running strip along the bottom edge.
    eng::Sprite* strip = picture("sd1.png");
    strip->setPosition(640, 20);
    eng::Animation* anim = eng::Animation::create();
    for (int i = 1; i <= 4; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "sd%d.png", i);
        anim->addSpriteFrameWithName(name);
    }
    anim->setDelayPerUnit(0.08f);
    // Two passes of four frames at 0.08 s take 0.64 s; with the 0.2 s hidden, the strip repeats
    // about every 0.84 s.
    anim->setLoops(2);
    strip->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::Animate::create(anim), eng::Hide::create(), eng::DelayTime::create(0.2f), eng::Show::create())));
    addChild(strip, 0);

    eng::Sprite* ring = picture("cj01.png");
    ring->setPosition(640, 100);
    ring->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, 360)));
    addChild(ring, 2);
    eng::Sprite* plate = picture("cj02.png");
    plate->setPosition(640, 100);
    addChild(plate, 2);
    eng::Sprite* leftOrn = picture("cj04.png");
    leftOrn->setPosition(251, 100);
    addChild(leftOrn, 2);
    eng::Sprite* rightOrn = picture("cj04.png");
    rightOrn->setFlipX(true);
    rightOrn->setPosition(1029, 100);
    addChild(rightOrn, 2);

    nextButton = progression::button("cj03.png", [this](eng::Ref* s) { OnNext(s); });
    addChild(progression::menuWith(nextButton, {640, 100}), 100);

    eng::Sprite* caption = picture("huolituijian.png");
    caption->setPosition(640, 685);
    addChild(caption, 10000);

    // The selection arrow. It blinks and follows the selected row; it is kept at full
    // size so a player on the remote always sees which row Enter acts on.
    arrow = picture("jiantou.png");
    arrow->setPosition(kArrowPos[0]);
    arrow->runAction(progression::blinkForever(100, 0.5f));
    addChild(arrow, 10000);

    eng::MenuItemSprite* back = progression::button("back.png", [this](eng::Ref* s) { OnBack(s); });
    addChild(progression::menuWith(back, {36, 687}), 10000);

    // 6. The arrow follows the selection every frame.
    schedule("_updateICON_pos", [this](float dt) { _updateICON_pos(dt); });
    return true;
}

// Shows the first `level` segments of each row: level 3 lights k = 0, 1 and 2. Buttons are only
// ever disabled here, which is enough because purchases on this screen only raise levels.
void LevelupLayer::DLvUP() {
    for (int r = 1; r <= kRows; ++r) {
        const int level = levelOf(r);
        for (int k = 0; k < topLevel(r); ++k)
            if (litBar[r - 1][k]) litBar[r - 1][k]->setVisible(k < level);
        if (level >= topLevel(r) && upButton[r - 1]) upButton[r - 1]->setEnabled(false);
    }
}

// Works like DLvUP() but from the table for stage LEVEL: stage 5 shows six segments in row 1 and
// two in row 2. A stage outside 1..9 leaves the bars as they are.
void LevelupLayer::DLvTuiJian() {
    const int stage = LEVEL;
    if (stage < 1 || stage > 9) return;
    for (int r = 1; r <= kRows; ++r) {
        const int rec = recommended(stage, r);
        for (int k = 0; k < topLevel(r); ++k)
            if (tuijianBar[r - 1][k]) tuijianBar[r - 1][k]->setVisible(k < rec);
    }
}

// Derives position, flip and sizes from selectRow alone, so the key methods need only change that
// number. A touch purchase does not move the selection.
void LevelupLayer::_updateICON_pos(float) {
    if (selectRow < 1 || selectRow > 6) return;
    if (arrow) {
        arrow->setPosition(kArrowPos[selectRow - 1]);
        // Beside the upgrade buttons the arrow points right at them; under the next
        // button it points back left at it.
        arrow->setFlipX(selectRow == 6);
    }
    // The button Enter acts on stands out a little larger than the others.
    for (int r = 1; r <= kRows; ++r)
        if (upButton[r - 1]) upButton[r - 1]->setScale(r == selectRow ? kFocusScale : 1.0f);
    if (nextButton) nextButton->setScale(selectRow == 6 ? kFocusScale : 1.0f);
}

// The single purchase path for Enter and the five touch handlers. A full or unknown row, or too
// few coins, returns before any coin or level changes.
void LevelupLayer::upgradeRow(int row) {
    if (row < 1 || row > kRows) return;
    int& level = levelOf(row);
    // Needed even though a full row's button is disabled, since Enter calls this method without
    // going through the button.
    if (level >= topLevel(row)) return;
    // Taken before the level rises; afterwards priceOf() would give the cost of the following
    // step.
    const int price = priceOf(row, level);
    // A balance equal to the price is enough and leaves 0 coins.
    if (jinbi_num < price) {
        addChild(progression::shortageToast(), 100000);
        return;
    }
    GameSound::PlayEddects(8);
    eng::SettingsStore& store = eng::SettingsStore::instance();
    {
        // The inner braces end the batch before the display is refreshed. Saved separately, an
        // interruption between the two could leave the coins spent and the level not raised.
        eng::SettingsStore::Batch purchase(store); // the coins and the level, saved together
        jinbi_num -= price;
        store.setInteger(skey::jinbi_num, jinbi_num);
        store.flush();
        level += 1;
        store.setInteger(kLevelKeys[row - 1], level);
        store.flush();
    }
    // Relies on `level` being a reference: the new value is already what DLvUP() reads, and the
    // label now gets the price of the next step.
    DLvUP();
    if (priceLabel[row - 1]) priceLabel[row - 1]->setString(priceText(priceOf(row, level)));
    if (jinbiFont1) jinbiFont1->SetNumber(jinbi_num);
}

void LevelupLayer::upClick() {
    if (jiemianID != screenid::upgrade) return;
    GameSound::PlayEddects(0);
    // The selection wraps: up from row 1 goes to the next button, and downClick() goes from there
    // back to row 1.
    selectRow = selectRow <= 1 ? 6 : selectRow - 1;
}

void LevelupLayer::downClick() {
    if (jiemianID != screenid::upgrade) return;
    GameSound::PlayEddects(0);
    selectRow = selectRow >= 6 ? 1 : selectRow + 1;
}

// The rows run vertically, so left and right only make the key sound and keep the selection.
void LevelupLayer::leftClick() {
    if (jiemianID != screenid::upgrade) return;
    GameSound::PlayEddects(0);
}

void LevelupLayer::rightClick() {
    if (jiemianID != screenid::upgrade) return;
    GameSound::PlayEddects(0);
}

void LevelupLayer::enterClick() {
    if (jiemianID != screenid::upgrade) return;
    GameSound::PlayEddects(0);
    if (selectRow == 6)
        _level_next();
    else
        upgradeRow(selectRow);
}

void LevelupLayer::backClick() {
    if (jiemianID != screenid::upgrade) return;
    leave(false);
}

void LevelupLayer::OnHL(eng::Ref*) { upgradeRow(1); }
void LevelupLayer::OnHJ(eng::Ref*) { upgradeRow(2); }
void LevelupLayer::OnLJ(eng::Ref*) { upgradeRow(3); }
void LevelupLayer::OnDZ(eng::Ref*) { upgradeRow(4); }
void LevelupLayer::OnXL(eng::Ref*) { upgradeRow(5); }
void LevelupLayer::OnNext(eng::Ref*) { _level_next(); }
// Goes through backClick() so that the touch button gets the same screen check as the key.
void LevelupLayer::OnBack(eng::Ref*) { backClick(); }

// Checks the screen id itself because the touch on the next button arrives here without passing
// enterClick().
void LevelupLayer::_level_next() {
    if (jiemianID != screenid::upgrade) return;
    leave(true);
}

// Forward starts the battle scene, otherwise the stage select opens. The screen id is not checked
// here; backClick() and _level_next() do that first.
void LevelupLayer::leave(bool forward) {
    GameSound::PlayEddects(0);
    // Re-sync the level globals from the store (they already match after a purchase).
    profile::readUpgradeLevels(false);
    eng::Director::instance().replaceScene(forward ? GameLayer::scene() : SelectScene::scene());
}
