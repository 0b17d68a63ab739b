// The stage script step: runs the current stage's table against the map scroll.
#include "battle/GameLayer.h"
#include "enemies/StageScripts.h"
#include "engine/store/SettingsStore.h"
#include "shell/Globals.h"

// Lends the layer's four counters and clock to the script for one step and copies them back
// afterwards. Without the copy back no window would ever fill its count.
void GameLayer::enemy_zl() {
    if (LEVEL < 1 || LEVEL > 9 || !mapNode) return;
    enemies::ScriptState st;
    for (int i = 0; i < 4; ++i) st.counters[i] = zlCount[i];
    st.clock = zlClock;
    // The setting is read on stage 1 only; elsewhere firstPlay is false.
    const bool firstPlay = (LEVEL == 1) && eng::SettingsStore::instance().getInteger(skey::one_game) == 0;
    const bool setMapY = enemies::runStageScript(LEVEL, st, mapNode->getPositionY(), firstPlay,
                                                 [this](const enemies::SpawnCall& c) {
                                                     create_enemy(c.kind, c.variant, c.speed, c.start, c.end);
                                                 });
    for (int i = 0; i < 4; ++i) zlCount[i] = st.counters[i];
    zlClock = st.clock;
    // Leaves Y 0, so the opening group cannot match again on the next step.
    if (setMapY) mapNode->setPositionY(-1);
}
