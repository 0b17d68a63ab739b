#include "progression/FanPaiLayer.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Saturate.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "progression/RewardKit.h"
#include "screens/HelloWorld.h"
#include "shell/GameSound.h"
#include "shell/Global.h"
#include "shell/Globals.h"

using progression::picture;

namespace {

// Amounts of cards 2..6 for each prize, written as if card 1 had been chosen.
const int kShown[6][5] = {
    {800, 9000, 600, 8000, 11500}, // 100
    {850, 8950, 650, 7950, 11400}, // 200
    {730, 8800, 570, 8050, 11550}, // 300
    {820, 8880, 620, 8050, 11230}, // 400
    {860, 9080, 200, 7800, 11560}, // 500
    {300, 9800, 630, 7200, 11470}, // 600
};

constexpr float kFocusScale = 1.08f;

// The back button's item stands at 1.6; its picture is drawn for that size, so the images
// inside the item are scaled back by 1 / 1.6 and the button shows its own pixels.
constexpr float kBackScale = 1.6f;

const eng::Vec2 kArrowPos[6] = {{204, 371}, {395, 371}, {586, 371}, {777, 371}, {968, 371}, {1159, 371}};

std::string decimal(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", v);
    return buf;
}

// The first half of a card turn (face down, 0 to -115 degrees) and the second (face up,
// -115 to -180).
eng::FiniteTimeAction* turnAway() { return eng::OrbitCamera::create(0.5f, 0.5f, 0, 0, -115, 0, 0); }
eng::FiniteTimeAction* turnBack() { return eng::OrbitCamera::create(0.3f, 0.3f, 0, -115, -65, 0, 0); }

// A label that appears at full size after `delay` seconds.
eng::LabelTTF* amountLabel(int amount, const eng::Vec2& pos, float delay) {
    eng::LabelTTF* label = eng::LabelTTF::create(decimal(amount), "Helvetica", 26);
    label->setPosition(pos);
    label->setScale(0);
    label->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::ScaleTo::create(0, 1.0f)));
    return label;
}

} // namespace

void FanPaiLayer::shownAmounts(int prizeValue, int chosen, int out[6]) {
    for (int i = 0; i < 6; ++i) out[i] = 0;
    const int row = prizeValue / 100 - 1;
    if (row < 0 || row > 5 || prizeValue % 100 != 0 || chosen < 1 || chosen > 6) return;
    // Column of card k (2..6) is kShown[row][k - 2]; the chosen card's column moves to card 1.
    for (int k = 2; k <= 6; ++k) {
        const int value = kShown[row][k - 2];
        if (k == chosen)
            out[0] = value;
        else
            out[k - 1] = value;
    }
}

eng::Vec2 FanPaiLayer::cardPosition(int n) {
    static const float kOffsets[6] = {-475, -285, -95, 95, 285, 475};
    if (n < 1 || n > 6) return {640, 360};
    return {640 + kOffsets[n - 1], 360};
}

FanPaiLayer* FanPaiLayer::create() {
    auto* layer = new FanPaiLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

eng::Scene* FanPaiLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    if (FanPaiLayer* layer = FanPaiLayer::create()) s->addChild(layer, 999999);
    return s;
}

bool FanPaiLayer::init() {
    if (!eng::Layer::init()) return false;

    // 1. Keys and registry.
    busy = false;
    Singleton<Global>::instance()->p_FanPaiLayer = this;
    jiemianID = screenid::cardFlip;
    // Its pictures are frames of the front-end sheet; the screens before it normally
    // loaded it already (loading it again costs nothing).
    eng::SpriteFrameCache::instance().addSpriteFramesWithFile("mainlayer.plist");

    // 2-4. Dim, touch cover, title.
    dim = eng::LayerColor::create({0, 0, 0, 216});
    dim->setPosition(0, 0);
    dim->setScale(100);
    addChild(dim);
    // The table the cards lie on, over the dim.
    eng::Sprite* table = picture("fanpaibj.jpg");
    table->setPosition(640, 360);
    addChild(table);
    addChild(progression::touchCover("jiguanh01.png"));
    eng::Sprite* title = picture("fanpanjiangli.png");
    title->setPosition(640, 643.5f);
    addChild(title);

    // 5. The six cards, each in a menu of its own at its place (a turn squashes the
    // menu about the card's centre).
    for (int n = 1; n <= 6; ++n) {
        eng::Sprite* normal = picture("panpai_fanmian.png");
        eng::Sprite* pressed = picture("panpai_fanmian.png");
        pressed->setOpacity(88);
        eng::MenuItemSprite* item =
            eng::MenuItemSprite::create(normal, pressed, nullptr, [this](eng::Ref* s) { onFanPai(s); });
        item->setTag(n);
        eng::Menu* menu = eng::Menu::create(item);
        menu->setHandlerPriority(progression::kButtonPriority);
        menu->setPosition(cardPosition(n));
        item->setPosition(0, 0);
        addChild(menu);
        cardMenu[n - 1] = menu;
        cardItem[n - 1] = item;
    }

    // 6. The layer pops in about the screen centre.
    setAnchorPoint({0.5f, 0.5f});
    setPosition(640, 360);
    setScale(0);
    runAction(eng::ScaleTo::create(0.1f, 1.0f));

    // 7. Choosing starts on card 1.
    selectCard = 1;
    busy = false;
    for (int& a : shownAmount) a = 0;

    // 8. The arrow over the card Enter will turn. It is kept at full size so a player on
    // the remote sees which card that is.
    arrow = picture("jiantou.png");
    arrow->setPosition(kArrowPos[0]);
    arrow->runAction(progression::blinkForever(100, 0.5f));
    addChild(arrow, 10000);
    schedule("_updateICON_pos", [this](float dt) { _updateICON_pos(dt); });
    return true;
}

void FanPaiLayer::_updateICON_pos(float) {
    if (selectCard < 1 || selectCard > 6) return;
    if (arrow) arrow->setPosition(kArrowPos[selectCard - 1]);
    // The card Enter will turn also stands a little larger than the others.
    for (int n = 1; n <= 6; ++n)
        if (cardItem[n - 1]) cardItem[n - 1]->setScale(n == selectCard ? kFocusScale : 1.0f);
}

void FanPaiLayer::leftClick() {
    if (jiemianID != screenid::cardFlip || busy) return;
    selectCard = selectCard <= 1 ? 6 : selectCard - 1;
}

void FanPaiLayer::rightClick() {
    if (jiemianID != screenid::cardFlip || busy) return;
    selectCard = selectCard >= 6 ? 1 : selectCard + 1;
}

void FanPaiLayer::enterClick() {
    if (jiemianID != screenid::cardFlip || busy) return;
    eng::SettingsStore& store = eng::SettingsStore::instance();
    const int stage = store.getInteger(skey::selectIndex);
    if (stage == 0 || stage == 1) store.setInteger(skey::selectIndex, 2);
    store.flush();
    if (turned) return; // the cards are already revealed
    unschedule("_updateICON_pos");
    onFanPaiFrist(selectCard);
}

void FanPaiLayer::backClick() {
    if (jiemianID != screenid::cardFlip || busy) return;
    leave(false);
}

void FanPaiLayer::onFanPai(eng::Ref* sender) {
    auto* item = dynamic_cast<eng::MenuItem*>(sender);
    if (busy || turned || !item) return;
    unschedule("_updateICON_pos");
    onFanPaiFrist(item->getTag());
}

void FanPaiLayer::onFH(eng::Ref* sender) { leave(true); }

void FanPaiLayer::onFanPaiFrist(int card) {
    busy = true;
    GameSound::PlayEddects(0);
    for (eng::MenuItemSprite* item : cardItem)
        if (item) {
            item->setEnabled(false);
            item->setScale(1.0f);
        }
    if (card < 1 || card > 6) return;
    turned = true;
    if (arrow) arrow->setVisible(false);
    KaiJiang_type = card;
    eng::Menu* menu = cardMenu[card - 1];
    menu->runAction(eng::Sequence::create(turnAway(), eng::CallFuncN::create([this](eng::Node* n) { zhuan_zeng(n); })));
}

void FanPaiLayer::zhuan_zeng(eng::Node* node) {
    const int card = KaiJiang_type;
    // 1. The face-down card goes.
    const eng::Vec2 pos = node->getPosition();
    progression::keepUntilFrameEnd(node);
    node->removeFromParent();
    if (card >= 1 && card <= 6) {
        cardMenu[card - 1] = nullptr;
        cardItem[card - 1] = nullptr;
    }

    // 2-3. The prize, and what the other cards will show.
    prize = static_cast<int>(::lrand48() % 6 + 1) * 100;
    shownAmounts(prize, card, shownAmount);

    // 4-6. The face-up card with its amount, turning the rest of the way.
    eng::Sprite* face = picture("panpai_zheng1.png");
    face->setFlipX(true);
    face->setPosition(pos);
    addChild(face);
    const eng::Vec2 labelPos = (card >= 1 && card <= 6) ? GodNumPOS[card - 1] : pos;
    eng::LabelTTF* label = amountLabel(prize, labelPos, 0.3f);
    addChild(label);
    if (card >= 1 && card <= 6) numberLabel[card - 1] = label;
    face->runAction(eng::Sequence::create(turnBack(), eng::CallFunc::create([this] { KJ_1(); })));
}

void FanPaiLayer::KJ_1() {
    const int card = KaiJiang_type;
    GameSound::PlayEddects(21); // an empty row: silent

    addChild(progression::touchCover("jiguanh01.png"));
    dim2 = eng::LayerColor::create({0, 0, 0, 216});
    dim2->setAnchorPoint({0, 0});
    dim2->setPosition(0, 0);
    dim2->setScale(100);
    addChild(dim2);

    bigCard = picture("panpai_zheng1.png");
    bigCard->setPosition(cardPosition(card));
    bigCard->setScale(0);
    eng::LabelTTF* amount = eng::LabelTTF::create(decimal(prize), "Helvetica", 26);
    amount->setPosition(123, 82);
    bigCard->addChild(amount, 10);
    eng::Sprite* glow = picture("guang.png");
    glow->setAnchorPoint({0.5f, 0.5f});
    glow->setPosition(90, 277);
    glow->setScale(2);
    glow->runAction(eng::RotateBy::create(3.06f, 720));
    bigCard->addChild(glow, -1);
    addChild(bigCard);

    bigCard->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::ScaleTo::create(0.3f, 2.0f), eng::MoveTo::create(0.3f, {640, 360})),
        eng::ScaleTo::create(0.2f, 1.0f), eng::ScaleTo::create(0.1f, 1.5f), eng::DelayTime::create(1.66f),
        eng::Spawn::create(eng::ScaleTo::create(0.2f, 0.0f), eng::MoveTo::create(0.2f, {240, 614.5f})),
        eng::CallFuncN::create([this](eng::Node* n) { relese_KJ_1(n); })));
}

void FanPaiLayer::relese_KJ_1(eng::Node* card) {
    // 1. The prize is safe in the store from here on.
    eng::SettingsStore& store = eng::SettingsStore::instance();
    store.setInteger(skey::jinbi_num, eng::satAdd(store.getInteger(skey::jinbi_num), prize));
    store.flush();

    // 2. The large card and its dim go.
    progression::keepUntilFrameEnd(card);
    card->removeFromParent();
    if (card == bigCard) bigCard = nullptr;
    if (dim2) {
        dim2->removeFromParent();
        dim2 = nullptr;
    }

    // 3. The other cards turn.
    KaiJiang();
}

void FanPaiLayer::KaiJiang() {
    using Flip = void (FanPaiLayer::*)(eng::Node*);
    static const Flip kFlips[6] = {&FanPaiLayer::zhuan_zeng_zongji1, &FanPaiLayer::zhuan_zeng_zongji2,
                                   &FanPaiLayer::zhuan_zeng_zongji3, &FanPaiLayer::zhuan_zeng_zongji4,
                                   &FanPaiLayer::zhuan_zeng_zongji5, &FanPaiLayer::zhuan_zeng_zongji6};
    const int chosen = KaiJiang_type;
    for (int n = 1; n <= 6; ++n) {
        if (n == chosen || !cardMenu[n - 1]) continue;
        const Flip flip = kFlips[n - 1];
        cardMenu[n - 1]->runAction(
            eng::Sequence::create(turnAway(), eng::CallFuncN::create([this, flip](eng::Node* node) { (this->*flip)(node); })));
    }
    for (int n = 1; n <= 6; ++n) {
        if (n == chosen) continue;
        eng::LabelTTF* label = amountLabel(shownAmount[n - 1], GodNumPOS[n - 1], 0.7f);
        addChild(label, 2);
        numberLabel[n - 1] = label;
    }
    // The chosen card keeps a gold frame and a "your pick" tag once all six are face up.
    if (chosen >= 1 && chosen <= 6) {
        chosenMark = picture("panpai_xuanzhong.png");
        chosenMark->setPosition(cardPosition(chosen));
        chosenMark->setOpacity(0);
        chosenMark->runAction(eng::Sequence::create(eng::DelayTime::create(0.7f), eng::FadeTo::create(0.2f, 255)));
        addChild(chosenMark, 1);
    }
}

void FanPaiLayer::flipOther(int card, eng::Node* node) {
    const eng::Vec2 pos = node->getPosition();
    progression::keepUntilFrameEnd(node);
    node->removeFromParent();
    cardMenu[card - 1] = nullptr;
    cardItem[card - 1] = nullptr;
    eng::Sprite* face = picture("panpai_zheng1.png");
    face->setFlipX(true);
    face->setPosition(pos);
    addChild(face);
    face->runAction(eng::Sequence::create(turnBack(), eng::CallFunc::create([this] { DuJiang1(); })));
}

void FanPaiLayer::zhuan_zeng_zongji1(eng::Node* node) { flipOther(1, node); }
void FanPaiLayer::zhuan_zeng_zongji2(eng::Node* node) { flipOther(2, node); }
void FanPaiLayer::zhuan_zeng_zongji3(eng::Node* node) { flipOther(3, node); }
void FanPaiLayer::zhuan_zeng_zongji4(eng::Node* node) { flipOther(4, node); }
void FanPaiLayer::zhuan_zeng_zongji5(eng::Node* node) { flipOther(5, node); }
void FanPaiLayer::zhuan_zeng_zongji6(eng::Node* node) { flipOther(6, node); }

void FanPaiLayer::DuJiang1() {
    busy = false;
    eng::MenuItemSprite* back = progression::button("PopupLayer/shangchengback.png", [this](eng::Ref* s) { onFH(s); });
    const eng::Size full = back->getNormalImage()->getContentSize();
    for (eng::Node* img : {back->getNormalImage(), back->getSelectedImage(), back->getDisabledImage()})
        if (img) img->setScale(1 / kBackScale);
    back->setContentSize({full.width / kBackScale, full.height / kBackScale});
    back->setScale(kBackScale);
    // Once the cards are shown, Enter has nothing left to do and the arrow is gone; the
    // way out breathes (shrinking a little, never drawn above its own size) so a remote
    // player sees where to go.
    back->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(0.4f, kBackScale * 0.9f), eng::ScaleTo::create(0.4f, kBackScale))));
    addChild(progression::menuWith(back, {1224, 631}), 99999999);
}

void FanPaiLayer::leave(bool fromButton) {
    unschedule("_updateICON_pos");
    // Everything on the layer goes (the menu whose callback is running among it), so keep
    // the layer's children alive until the frame ends.
    for (eng::Node* child : getChildren()) progression::keepUntilFrameEnd(child);
    GameSound::PlayEddects(0);
    removeAllChildren();
    if (fromButton) GameSound::PlayEddects(0);
    eng::Director::instance().replaceScene(HelloWorld::scene());
    GameSound::StopMusic();
    GameSound::MusicPlay(0, true);
}
