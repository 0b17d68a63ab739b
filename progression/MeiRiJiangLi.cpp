/*
 * Runs the daily claim from date check to payout. On creation the stored date of the last claim is
 * compared with the local date, which settles whether a calendar is built at all and whether the
 * stored streak drops to 0. That streak then picks both the highlighted tile and, on claiming, the
 * reward. Button and key both end in enterClick(), which pays, saves the new streak and date, and
 * plays a notice whose end removes the layer. The global jiemianID tells which screen owns the
 * keys, so each way out must hand it back to the stage select.
 */
#include "progression/MeiRiJiangLi.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Saturate.h"
#include "engine/assets/Animation.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "progression/RewardKit.h"
#include "shell/CFontNumber.h"
#include "shell/GameSound.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "shell/MenuItemScale.h"

using progression::picture;

namespace {

const char* const kTiles[6] = {"oneday.png", "twoday.png", "threeday.png", "fourday.png", "fiveday.png", "sixday.png"};
const char* const kCovers[6] = {"oneday1.png", "twoday1.png", "threeday1.png",
                                "fourday1.png", "fiveday1.png", "sixday1.png"};

// Expects days 1 to 6, laid out as two rows of three: day 5 gives column (5 - 1) % 3 = 1, so x
// 553.5, and falls in the lower row at y 293.
eng::Vec2 tilePoint(int day) {
    static const float kX[3] = {472.5f, 553.5f, 635.5f};
    const int i = (day - 1) % 3;
    return {kX[i], day <= 3 ? 378.0f : 293.0f};
}

// Ceiling of the stored streak. Tiles stop changing at streak 5 and rewards at 6, so counting
// further would change nothing.
constexpr int kMaxStreak = 10;

} // namespace

// Depends on its arguments alone; init() does the storing. With a last claim on 29 February 2024,
// 1 March continues the streak, 2 March shows the panel with a reset, and 28 February resets
// without showing.
bool MeiRiJiangLi::shouldShow(const eng::LocalDate& last, const eng::LocalDate& today, bool& resetStreak) {
    resetStreak = false;
    if (last.year == 0 || last.month == 0 || last.day == 0) return true; // never claimed
    const int order = progression::compareDates(last, today);
    // The stored date stays as it is, so the panel keeps away until the local date has passed it.
    if (order > 0) { // the clock was set back
        resetStreak = true;
        return false;
    }
    if (order == 0) return false; // already claimed today
    if (progression::compareDates(last, progression::previousDay(today)) == 0) return true; // yesterday
    // A gap costs the streak, not the reward: the panel still opens, at day 1.
    resetStreak = true; // a day or more was missed
    return true;
}

// The streak counts claims already made, so today is one further: 0 gives tile 1 and 4 gives tile
// 5. From 5 on the answer stays 6, and a negative value counts as 0.
int MeiRiJiangLi::todayTile(int streak) { return streak <= 4 ? std::max(streak, 0) + 1 : 6; }

MeiRiJiangLi* MeiRiJiangLi::create() {
    auto* layer = new MeiRiJiangLi();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

eng::Scene* MeiRiJiangLi::scene() {
    eng::Scene* s = eng::Scene::create();
    // Tag 1 is how delete_MeiRiLayer() finds the layer again.
    if (MeiRiJiangLi* layer = MeiRiJiangLi::create()) s->addChild(layer, 0, 1);
    return s;
}

bool MeiRiJiangLi::init() {
    if (!eng::Layer::init()) return false;

    // 1. Registry, keys, the sheet.
    Singleton<Global>::instance()->p_MeiRiJiangLi = this;
    jiemianID = screenid::dailyReward;
    eng::SpriteFrameCache::instance().addSpriteFramesWithFile("mainlayer.plist");

    // 2-6. Is today's reward still due?
    eng::SettingsStore& store = eng::SettingsStore::instance();
    const eng::LocalDate last{store.getInteger(skey::year), store.getInteger(skey::month), store.getInteger(skey::day)};
    const eng::LocalDate today = eng::localDate();
    bool resetStreak = false;
    shown = shouldShow(last, today, resetStreak);
    // Must be written before buildPanel() gets the streak, which is read from the store again
    // below; otherwise the calendar would mark the old day.
    if (resetStreak) {
        store.setInteger(skey::continue_, 0);
        store.flush();
    }
    if (!shown) {
        // Nothing to claim today: an empty layer, and the stage select has the keys.
        jiemianID = screenid::stageSelect;
        // Still a success: returning false would make create() delete the layer.
        return true;
    }
    buildPanel(store.getInteger(skey::continue_));
    return true;
}

void MeiRiJiangLi::buildPanel(int streak) {
    addChild(eng::LayerColor::create({0, 0, 0, 216}));

    eng::MenuItemSprite* cover = MenuItemScale::create("tc.png", "tc.png", this, nullptr);
    if (!cover) cover = progression::button("tc.png", nullptr);
    cover->setScale(100);
    progression::setItemOpacity(cover, 0);
    addChild(progression::menuWith(cover, {640, 360}, progression::kCoverPriority));

    eng::Sprite* bg = picture("meiribjha.png");
    bg->setPosition(658, 368);
    addChild(bg);

    const int today = todayTile(streak);
    for (int day = 1; day <= 6; ++day) {
        eng::Sprite* tile = picture(kTiles[day - 1]);
        tile->setPosition(tilePoint(day));
        addChild(tile);
        dayTile[day - 1] = tile;
    }
    for (int day = 1; day <= 6; ++day) {
        eng::Sprite* c = picture(kCovers[day - 1]);
        c->setPosition(tilePoint(day));
        // Covers lie on the days still ahead. Streak 2 makes today 3, so days 4 to 6 are covered;
        // from streak 5 on today is 6 and none is left.
        c->setVisible(day > today && streak <= 4);
        addChild(c);
        dayCover[day - 1] = c;
    }

    marker = picture("dayhuo1.png");
    marker->setPosition(tilePoint(today) + eng::Vec2(0, 7));
    eng::Animation* anim = eng::Animation::create();
    for (int i = 1; i <= 3; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "dayhuo%d.png", i);
        anim->addSpriteFrameWithName(name);
    }
    anim->setDelayPerUnit(0.08f);
    marker->runAction(eng::RepeatForever::create(eng::Animate::create(anim)));
    addChild(marker);

    eng::MenuItem::Handler claim = [this](eng::Ref* s) { OnLingQu(s); };
    claimButton = MenuItemScale::create("lingqumenu2.png", "lingqumenu2.png", this, claim);
    if (!claimButton) claimButton = progression::button("lingqumenu2.png", claim);
    eng::Sprite* glow = picture("lingqumenu1.png");
    glow->setPosition(125, 41);
    // A child of the button, so it follows the button's position and scale while pulsing between
    // 88 and 255 every 0.72 s.
    glow->runAction(progression::blinkForever(88, 0.36f));
    claimButton->addChild(glow);
    addChild(progression::menuWith(claimButton, {553.5f, 215}));
}

void MeiRiJiangLi::OnLingQu(eng::Ref*) { enterClick(); }

void MeiRiJiangLi::enterClick() {
    // 1. Once, and only while the panel has the keys.
    if (jiemianID != screenid::dailyReward || claimed || !shown) return;
    // Set before anything is paid. The screen id stays dailyReward while the notice plays, so this
    // flag is what stops a second key press from paying again.
    claimed = true;

    // 2. The claim sound.
    GameSound::PlayEddects(9);

    // 3-4. The reward for the streak so far. The balances are taken from the store, as
    // the stage select under the panel has just loaded them, so a stale copy in memory
    // can never write coins away.
    eng::SettingsStore& store = eng::SettingsStore::instance();
    {
        // The reward, the streak and the date, saved together.
        eng::SettingsStore::Batch claim(store);
        jinbi_num = store.getInteger(skey::jinbi_num);
        DaZhao_num = std::max(store.getInteger(skey::DaZhao_num), 0);
        Lifenum = store.getInteger(skey::Lifenum);
        // A stored 0 is raised to 1 before the reward is added, so at streak 2 it ends as 2.
        if (Lifenum == 0) Lifenum = 1;
        const int s = store.getInteger(skey::continue_);
        // Uses the streak before this claim, in step with todayTile(): value 0 pays for day 1,
        // value 5 for day 6.
        switch (s) {
        case 0: jinbi_num = eng::satAdd(jinbi_num, 500); break;
        case 1: jinbi_num = eng::satAdd(jinbi_num, 800); break;
        case 2: Lifenum = eng::satAdd(Lifenum, 1); break;
        case 3: DaZhao_num = eng::satAdd(DaZhao_num, 1); break;
        case 4: Lifenum = eng::satAdd(Lifenum, 3); break;
        case 5: DaZhao_num = eng::satAdd(DaZhao_num, 3); break;
        default: break; // day 6 reached: nothing more
        }
        store.setInteger(skey::DaZhao_num, DaZhao_num);
        store.setInteger(skey::jinbi_num, jinbi_num);
        store.setInteger(skey::Lifenum, Lifenum);
        store.flush();

        // 5. The stage select's coin counter.
        if (CanvasIndex == 2 && jinbiFont2) jinbiFont2->SetNumber(jinbi_num);

        // 6. The streak and the date of this claim.
        const eng::LocalDate today = eng::localDate();
        // Streak 9 becomes 10, and 10 stays 10.
        store.setInteger(skey::continue_, std::min(eng::satAdd(s, 1), kMaxStreak));
        // The date is read at the claim, not kept from init(): a panel opened before midnight and
        // claimed after it records the new day.
        store.setInteger(skey::year, today.year);
        store.setInteger(skey::month, today.month);
        store.setInteger(skey::day, today.day);
        store.flush();
        ENG_LOG("daily reward claimed: streak %d -> %d", s, std::min(eng::satAdd(s, 1), kMaxStreak));
    }

    // 7. The notice; the panel closes when it ends.
    eng::Sprite* notice = picture("huoquchenggong.png");
    notice->setPosition(640, 360);
    notice->setScale(0);
    notice->runAction(progression::noticeBounce([this](eng::Node*) { delete_MeiRiLayer(); }));
    addChild(notice, 1000);

    // 8. No second claim.
    if (claimButton) claimButton->setEnabled(false);
}

// Called from the notice's own action, while this layer is still in use further up the call stack;
// hence the layer is kept alive before the scene drops it. The keys go back last.
void MeiRiJiangLi::delete_MeiRiLayer() {
    GameSound::PlayEddects(10);
    progression::keepUntilFrameEnd(this);
    if (eng::Scene* scene = eng::Director::instance().getRunningScene()) scene->removeChildByTag(1, true);
    jiemianID = screenid::stageSelect;
}
