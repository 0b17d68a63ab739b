#pragma once
// The daily-reward panel over the stage select (tag 1): a six-day calendar of the
// player's streak of consecutive daily claims; one press claims the day's reward. When
// today's reward is already claimed the layer stays empty and gives the keys back to
// the stage select. Screen id 8.
#include "engine/core/Platform.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

class MeiRiJiangLi : public eng::Layer {
public:
    static MeiRiJiangLi* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void enterClick();

    // Touch callback of the claim button (claims exactly as enterClick does).
    void OnLingQu(eng::Ref* sender);
    // Closes the panel at the end of the claim notice.
    void delete_MeiRiLayer();

    // Whether the panel shows for a last claim on `last` (all zero: never claimed) and
    // today `today`; `resetStreak` tells whether the streak must go back to 0.
    static bool shouldShow(const eng::LocalDate& last, const eng::LocalDate& today, bool& resetStreak);
    // Day shown (1..6) for streak s.
    static int todayTile(int streak);

    bool shown = false;    // the calendar was built (the reward is due today)
    bool claimed = false;  // the reward has been claimed
    eng::Sprite* dayTile[6] = {};
    eng::Sprite* dayCover[6] = {};
    eng::Sprite* marker = nullptr;
    eng::MenuItemSprite* claimButton = nullptr;

private:
    void buildPanel(int streak);
};
