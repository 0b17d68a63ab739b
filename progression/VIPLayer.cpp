/*
 * Sells the membership and closes itself again. Touch and key input meet in enterClick() and
 * backClick(), which act only while jiemianID names this panel. A purchase writes coins and
 * membership to the store and replaces the whole scene, whereas a member gets a notice whose end
 * calls close(). While that notice runs, noticeBusy blocks both a second notice and the back key.
 */
#include "progression/VIPLayer.h"

#include "engine/assets/SpriteFrameCache.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "progression/RewardKit.h"
#include "screens/SelectScene.h"
#include "shell/Global.h"
#include "shell/Globals.h"

using progression::picture;

namespace {
// Shared by scene() and close(): the panel is removed by this tag, so it must be added under the
// same one.
constexpr int kPanelTag = 666;
}

VIPLayer* VIPLayer::create() {
    auto* layer = new VIPLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

eng::Scene* VIPLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    if (VIPLayer* layer = VIPLayer::create()) s->addChild(layer, 99999999, kPanelTag);
    return s;
}

bool VIPLayer::init() {
    if (!eng::Layer::init()) return false;

    // 1. Scene family, keys, registry.
    CanvasIndex = 66;
    jiemianID = screenid::vip;
    Singleton<Global>::instance()->p_VIPLayer = this;
    // Its pictures are frames of the front-end sheet; the screens before it normally
    // loaded it already (loading it again costs nothing).
    eng::SpriteFrameCache::instance().addSpriteFramesWithFile("mainlayer.plist");

    // 2-6. Dim, touch cover, the explanation, buy and close buttons.
    addChild(eng::LayerColor::create({0, 0, 0, 216}));
    addChild(progression::touchCover("jiguanh01.png"));
    eng::Sprite* bg = picture("VIPBJ.png");
    bg->setPosition(640, 360);
    addChild(bg);

    eng::MenuItemSprite* buy = progression::button("VIPhuoqu.png", [this](eng::Ref* s) { OnNext(s); }, 0.98f);
    // The pressed image shrinks inside the already scaled item, to 0.66 * 0.98, about 0.647 of its
    // full size.
    buy->setScale(0.66f);
    addChild(progression::menuWith(buy, {640, 100}));

    eng::MenuItemSprite* closeItem =
        progression::button("PopupLayer/shangchengback.png", [this](eng::Ref* s) { OnBack(s); }, 0.98f);
    addChild(progression::menuWith(closeItem, {896, 612}));

    // 7.
    noticeBusy = false;
    return true;
}

void VIPLayer::OnNext(eng::Ref*) { enterClick(); }
void VIPLayer::OnBack(eng::Ref*) { backClick(); }

void VIPLayer::enterClick() {
    if (jiemianID != screenid::vip) return;
    eng::SettingsStore& store = eng::SettingsStore::instance();
    // 1. A member only hears so.
    if (store.getInteger(skey::boolVIP) != 0) {
        create_text(2);
        return;
    }
    // 2-3. The price is taken from the stored balance; exactly 30000 is not enough.
    jinbi_num = store.getInteger(skey::jinbi_num);
    // A balance of 30001 is the least that buys, leaving 1 coin.
    if (jinbi_num < kPrice + 1) {
        addChild(progression::shortageToast(), 276447231);
        return;
    }
    // 4. Buy, and show a fresh plane select with the success notice.
    {
        eng::SettingsStore::Batch purchase(store); // the coins and the membership, saved together
        jinbi_num -= kPrice;
        store.setInteger(skey::jinbi_num, jinbi_num);
        store.flush();
        B_VIPtanchu = true;
        _huiYuan();
    }
    // Outside the block on purpose: the batch has ended before the new plane select is built.
    eng::Director::instance().replaceScene(SelectScene::scene());
}

// Any nonzero value counts as membership in enterClick(); 1 is what gets stored.
void VIPLayer::_huiYuan() {
    eng::SettingsStore& store = eng::SettingsStore::instance();
    store.setInteger(skey::boolVIP, 1);
    store.flush();
}

// Ignored while a notice is running, so repeated presses can't stack notices that would each close
// the panel.
void VIPLayer::create_text(int kind) {
    if (noticeBusy) return;
    eng::Sprite* notice = picture(kind == 1 ? "viptext1.png" : "viptext2.png");
    notice->setPosition(640, 360);
    notice->setScale(0);
    notice->runAction(progression::noticeBounce([this](eng::Node* n) { delete_text(n); }));
    addChild(notice, 99999);
    noticeBusy = true;
}

void VIPLayer::delete_text(eng::Node* node) {
    noticeBusy = false;
    if (node) {
        // The node's own action is still running this callback, so it has to outlive its removal
        // from the parent.
        progression::keepUntilFrameEnd(node);
        node->removeFromParent();
    }
    close();
}

void VIPLayer::backClick() {
    // No early exit during the notice, which closes the panel itself when it ends.
    if (jiemianID != screenid::vip || noticeBusy) return;
    close();
}

void VIPLayer::close() {
    // May run inside the close button's callback, so the layer must last until the frame is over.
    progression::keepUntilFrameEnd(this);
    if (eng::Scene* scene = eng::Director::instance().getRunningScene()) scene->removeChildByTag(kPanelTag, true);
    CanvasIndex = 3;
    // Keys return to the plane select only if _vip_index is 1; with other values jiemianID is left
    // as it stands.
    if (_vip_index == 1) jiemianID = screenid::planeSelect;
}
