/*
 * Defines the shared game state and the constant tables, and carries player progress between the
 * settings store and that state. Each profile function applies one rule, and those that write also
 * flush before returning. Some set the global themselves and others only return a value for the
 * caller to assign, so they are not interchangeable.
 */
#include "shell/Globals.h"

#include <algorithm>

#include "engine/core/Saturate.h"
#include "engine/store/SettingsStore.h"

int jiemianID = screenid::none;
int CanvasIndex = 0;

int jinbi_num = 0;
int DaZhao_num = 3;
int Lifenum = 3;
int pl_hp = 0;
int HL_LV = 0;
int HJ_LV = 0;
int LJ_LV = 0;
int DZ_LV = 0;
int XL_LV = 0;
int LEVEL = 2;
int FlyType = 0;
bool STOP = false;
bool PL_WD = false;
int Levelup_type = 0;
bool sound_on_off = true;
bool music_on_off = true;
bool PopupLayer_boll = false;
int KaiJiang_type = 0;
bool B_VIPtanchu = false;
int _vip_index = 0;
bool jiaoxue = false;
int jiaoxue_type = 0;
int pao_sj[15] = {};
CFontNumber* jinbiFont = nullptr;
CFontNumber* jinbiFont1 = nullptr;
CFontNumber* jinbiFont2 = nullptr;

const eng::Vec2 GodNumPOS[6] = {{198, 231}, {388, 231}, {578, 231}, {768, 231}, {958, 231}, {1148, 231}};

// Not a plain count: from type 41 on some entries fall out of the sequence, so type 40 does 40
// damage, type 41 does 1, type 42 does 42 and type 47 does 6.
const int p_gjl[50] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
    26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 1,  42, 2,  2,  4,  3,  6,  48, 49, 50,
};

const float JianDiLv[9] = {259, 226, 330, 533, 199, 50, 262, 85, 100};

// For LEVEL 3 the armour quota is dj_count[2] = 1 and the bomb quota is dj_count[11] = 2.
const int dj_count[27] = {
    0, 0, 1, 0, 1, 1, 1, 2, 0, // armour items, stages 1..9
    0, 2, 2, 2, 2, 3, 2, 3, 0, // bomb items, stages 1..9
    0, 0, 0, 0, 0, 0, 0, 0, 0, // not read
};

// The first run is 1800 + 1000 x level, so level 3 costs 4800; the charge shot is 3500 + 2000 x
// level, so its level 2 is entry 12, 7500.
const int LvUp_Money[20] = {
    1800, 2800, 3800, 4800, 5800, 6800, 7800, 8800, 9800, 10800, // levels 0..9
    3500, 5500, 7500, 9500, 11500, 13500,                        // charge shot 0..5
    0,    0,    0,    0,
};

// Repeats the initial values above by hand, so a changed or added global needs the same edit here.
// The store is not touched.
void resetSharedGlobals() {
    jiemianID = screenid::none;
    CanvasIndex = 0;
    jinbi_num = 0;
    DaZhao_num = 3;
    Lifenum = 3;
    pl_hp = 0;
    HL_LV = HJ_LV = LJ_LV = DZ_LV = XL_LV = 0;
    LEVEL = 2;
    FlyType = 0;
    STOP = false;
    PL_WD = false;
    Levelup_type = 0;
    sound_on_off = true;
    music_on_off = true;
    PopupLayer_boll = false;
    KaiJiang_type = 0;
    B_VIPtanchu = false;
    _vip_index = 0;
    jiaoxue = false;
    jiaoxue_type = 0;
    std::fill(std::begin(pao_sj), std::end(pao_sj), 0);
    jinbiFont = jinbiFont1 = jinbiFont2 = nullptr;
}

namespace profile {

int readDaZhaoNum() {
    int v = eng::SettingsStore::instance().getInteger(skey::DaZhao_num);
    return v > 0 ? v : 0;
}

int readLifenum() {
    auto& store = eng::SettingsStore::instance();
    int v = store.getInteger(skey::Lifenum);
    // A missing key also reads 0, so a fresh profile gets one life here, not the load value of 3.
    if (v == 0) {
        Lifenum = 1;
        store.setInteger(skey::Lifenum, 1);
        store.flush();
    } else {
        Lifenum = v;
    }
    return Lifenum;
}

void readUpgradeLevels(bool zeroFirst) {
    auto& store = eng::SettingsStore::instance();
    if (zeroFirst) HL_LV = HJ_LV = LJ_LV = DZ_LV = XL_LV = 0;
    struct Row { const char* key; int* global; };
    const Row rows[] = {{skey::HL_LV, &HL_LV}, {skey::HJ_LV, &HJ_LV}, {skey::LJ_LV, &LJ_LV},
                        {skey::DZ_LV, &DZ_LV}, {skey::XL_LV, &XL_LV}};
    for (const Row& r : rows) {
        int v = store.getInteger(r.key);
        // With 4 in the global and 0 in the store, the 4 survives unless zeroFirst cleared it.
        if (v != 0) *r.global = v;
    }
}

int readPlHp() {
    auto& store = eng::SettingsStore::instance();
    // The flag tells a first battle, which gets 8, from a later one whose stored armour ran down
    // to 0, which gets 1.
    if (store.getInteger(skey::fiyici_game) == 0) {
        pl_hp = 8;
        store.setInteger(skey::pl_hp, 8);
        store.setInteger(skey::fiyici_game, 1);
    } else {
        int v = store.getInteger(skey::pl_hp);
        pl_hp = v == 0 ? 1 : v;
        store.setInteger(skey::pl_hp, pl_hp);
    }
    store.flush();
    return pl_hp;
}

void ensureNowIndex() {
    auto& store = eng::SettingsStore::instance();
    if (store.getInteger(skey::nowIndex) == 0) {
        store.setInteger(skey::nowIndex, 1);
        store.setInteger(skey::selectIndex, 1);
        store.flush();
    }
}

int readLEVEL() {
    int v = eng::SettingsStore::instance().getInteger(skey::selectIndex);
    return v > 0 ? v : 1;
}

int nowIndex(int storedNowIndex, int level) {
    // Winning stage 4 with 4 stored gives 5; replaying stage 4 with 6 stored keeps 6, so progress
    // never moves back.
    return storedNowIndex == level ? eng::satAdd(level, 1) : storedNowIndex;
}

void stageWon() {
    auto& store = eng::SettingsStore::instance();
    int stored = store.getInteger(skey::nowIndex);
    int next = nowIndex(stored, LEVEL);
    if (next != stored) store.setInteger(skey::nowIndex, next);
    store.setInteger(skey::jinbi_num, jinbi_num);
    store.flush();
}

} // namespace profile
