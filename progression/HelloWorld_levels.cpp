// The stage select's small copy of the upgrade display: four rows (firepower, armour,
// wingmen, bomb) showing the levels recommended for the selected stage, with the part
// already reached lit over them. The recommendation table lives here and is shared with
// the upgrade screen.
#include <algorithm>

#include "engine/store/SettingsStore.h"
#include "progression/LevelupLayer.h"
#include "screens/HelloWorld.h"
#include "shell/Globals.h"

namespace {

// Levels recommended before each stage, rows firepower, armour, wingmen, bomb, charged
// shot. Stage 9 recommends nothing, like stage 1.
const int kTuiJian[9][LevelupLayer::kRows] = {
    {0, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, {4, 1, 1, 0, 0}, {5, 2, 2, 1, 1}, {6, 2, 3, 2, 2},
    {7, 3, 4, 3, 3}, {8, 4, 4, 4, 4}, {9, 5, 5, 5, 5}, {0, 0, 0, 0, 0},
};

} // namespace

int LevelupLayer::recommended(int stage, int row) {
    if (stage < 1 || stage > 9 || row < 1 || row > kRows) return 0;
    return kTuiJian[stage - 1][row - 1];
}

void HelloWorld::DLvTuiJian() {
    const int stage = selectIndex;
    if (stage < 1 || stage > 9) return;
    for (int row = 0; row < kRows; ++row) {
        const int rec = LevelupLayer::recommended(stage, row + 1);
        for (int k = 0; k < kSegments[row]; ++k)
            if (tuijianSeg[row][k]) tuijianSeg[row][k]->setVisible(k < rec);
    }
}

void HelloWorld::DLvUP() {
    // Here a stored 0 does overwrite the level globals.
    eng::SettingsStore& store = eng::SettingsStore::instance();
    HL_LV = store.getInteger(skey::HL_LV);
    HJ_LV = store.getInteger(skey::HJ_LV);
    LJ_LV = store.getInteger(skey::LJ_LV);
    DZ_LV = store.getInteger(skey::DZ_LV);
    const int levels[kRows] = {HL_LV, HJ_LV, LJ_LV, DZ_LV};
    // Stages 1 and 9 (and anything outside 2-8) show every row dark.
    const int stage = selectIndex;
    const bool dark = stage < 2 || stage > 8;
    for (int row = 0; row < kRows; ++row) {
        // A row never lights past the recommendation: fully lit means it is met.
        const int lit = dark ? 0 : std::min(levels[row], LevelupLayer::recommended(stage, row + 1));
        for (int k = 0; k < kSegments[row]; ++k)
            if (litSeg[row][k]) litSeg[row][k]->setVisible(k < lit);
    }
}
