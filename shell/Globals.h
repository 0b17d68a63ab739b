#pragma once
// Process-wide globals shared by the screens, the constant tables, the names of the
// settings keys, and small helpers for the profile's reader rules.
//
// The player's progress lives in the settings store (eng::SettingsStore::instance()):
// integer values by key, a missing key reads 0, and every write is followed by a flush
// (one flush after a group of writes). There is no profile object: each screen reads
// the keys it needs when it is built or when a value changes, and writes and flushes at
// the moment of change. Because several screens read the same key, every read site keeps
// these rules itself (the helpers below do exactly one rule each, so a screen can call
// the helper or inline the same lines):
//   1. "DaZhao_num": value = stored value if above 0, else 0.       -> profile::readDaZhaoNum()
//   2. "Lifenum" (stage select, battle screen): a stored 0 sets `Lifenum` to 1 and
//      writes 1 back.                                                -> profile::readLifenum()
//   3. Upgrade levels: a stored non-zero value is copied into its global; a stored 0
//      leaves the global unchanged. The upgrade screen alone first zeroes all five
//      globals and then copies the non-zero values.                  -> profile::readUpgradeLevels(zeroFirst)
//   4. "pl_hp" (battle build): if "fiyici_game" is 0, `pl_hp` = 8 and "pl_hp" 8,
//      "fiyici_game" 1 are written; otherwise the stored "pl_hp" (1 if it is 0) is
//      taken and written back.                                       -> profile::readPlHp()
//   5. "nowIndex" (stage select build): a stored 0 writes "nowIndex" 1 and
//      "selectIndex" 1.                                              -> profile::ensureNowIndex()
//   6. `LEVEL` (battle build): "selectIndex" if above 0, else 1.     -> profile::readLEVEL()
//   7. Stage won: if "nowIndex" equals `LEVEL` it becomes `LEVEL` + 1, otherwise it
//      stays; then "jinbi_num" is written from `jinbi_num` and the store is flushed.
//                                                                    -> profile::nowIndex(...) / profile::stageWon()
// Values out of range are not corrected beyond these rules.
//
// All globals are touched only on the frame-loop thread.
#include "engine/core/Geometry.h"

class CFontNumber;

// ---- settings keys (the exact strings stored) ----
namespace skey {
inline constexpr const char* jinbi_num = "jinbi_num";
inline constexpr const char* DaZhao_num = "DaZhao_num";
inline constexpr const char* Lifenum = "Lifenum";
inline constexpr const char* pl_hp = "pl_hp";
inline constexpr const char* fiyici_game = "fiyici_game";
inline constexpr const char* one_game = "one_game";
inline constexpr const char* HL_LV = "HL_LV";
inline constexpr const char* HJ_LV = "HJ_LV";
inline constexpr const char* LJ_LV = "LJ_LV";
inline constexpr const char* DZ_LV = "DZ_LV";
inline constexpr const char* XL_LV = "XL_LV";
inline constexpr const char* nowIndex = "nowIndex";
inline constexpr const char* selectIndex = "selectIndex";
inline constexpr const char* continue_ = "continue";
inline constexpr const char* year = "year";
inline constexpr const char* month = "month";
inline constexpr const char* day = "day";
inline constexpr const char* boolVIP = "boolVIP";
} // namespace skey

// ---- screen id and scene family ----
// jiemianID: the screen in front, which takes the remote keys; one of screenid below
// (none at load: no screen takes keys). The values are the stored/hashed ones: keep them.
namespace screenid {
inline constexpr int none = 0;
inline constexpr int battle = 1;
inline constexpr int pause = 2;
inline constexpr int upgrade = 3;
inline constexpr int stageSelect = 4;
inline constexpr int about = 5;
inline constexpr int mainMenu = 6;
inline constexpr int planeSelect = 7;
inline constexpr int dailyReward = 8;
inline constexpr int vip = 10;
inline constexpr int settings = 11;
inline constexpr int help = 12;
inline constexpr int cardFlip = 13;
inline constexpr int result = 15;
inline constexpr int exitConfirm = 20;
} // namespace screenid
extern int jiemianID;   // [screenid::none]
// CanvasIndex: 1 battle, 2 stage select, 3 plane select, 4 main menu, 10 result, 66 VIP panel.
extern int CanvasIndex; // [0]

// ---- profile mirrors and hand-over state (load value in brackets) ----
extern int jinbi_num;   // [0] coins, mirror of "jinbi_num"
extern int DaZhao_num;  // [3] bombs, mirror of "DaZhao_num"
extern int Lifenum;     // [3] lives, mirror of "Lifenum"
extern int pl_hp;       // [0] armour points of the battle, mirror of "pl_hp"
extern int HL_LV;       // [0] firepower 0..9
extern int HJ_LV;       // [0] armour 0..5
extern int LJ_LV;       // [0] wingmen 0..5
extern int DZ_LV;       // [0] bomb 0..5
extern int XL_LV;       // [0] charge shot 0..5
extern int LEVEL;       // [2] stage being played 1..9
extern int FlyType;     // [0] plane: 1 fenghuang, 2 xunlei, 3 huanying
extern bool STOP;       // [false] battle input and movement frozen
extern bool PL_WD;      // [false] player plane invincible
extern int Levelup_type;        // [0] 1 while the upgrade screen is open
extern bool sound_on_off;       // [true] effects enabled (not stored)
extern bool music_on_off;       // [true] music enabled (not stored)
extern bool PopupLayer_boll;    // [false] the result screen is up
extern int KaiJiang_type;       // [0] prize kind of the flipped card, 1..6
extern bool B_VIPtanchu;        // [false] a membership was just bought
extern int _vip_index;          // [0] 1 while the VIP panel is open over plane select
extern bool jiaoxue;            // [false] battle tutorial flag (the battle sets it false)
extern int jiaoxue_type;        // [0] battle tutorial step (the battle sets it to 10)
extern int pao_sj[15];          // [all 0] per-turret timers of the battle screen
extern CFontNumber* jinbiFont;  // [null] coin counter of the battle screen (not owning)
extern CFontNumber* jinbiFont1; // [null] coin counter of the upgrade screen
extern CFontNumber* jinbiFont2; // [null] coin counter of stage select

// ---- constant tables ----
// Positions of the card-flip reward's number labels: x = 198 + 190 i, y = 231.
extern const eng::Vec2 GodNumPOS[6];
// Damage of a main-gun bullet of type t is p_gjl[t - 1].
extern const int p_gjl[50];
// Kills that fill the kill-ratio bar, one per stage.
extern const float JianDiLv[9];
// Item quotas: [LEVEL - 1] armour items, [LEVEL + 8] bomb items; the last nine unread.
extern const int dj_count[27];
// Upgrade prices: [L] for firepower/armour/wingmen/bomb at level L, [10 + XL_LV] for the
// charge shot; entries 16..19 are 0 and never read.
extern const int LvUp_Money[20];

// Puts every global above back at its load value (runtime shutdown, test fixtures).
void resetSharedGlobals();

// ---- reader rules (see the list at the top) ----
namespace profile {
// Rule 1: the stored bomb count, negative read as 0. Does not write.
int readDaZhaoNum();
// Rule 2: sets `Lifenum` from the store; a stored 0 becomes 1 and is written back and
// flushed. Returns `Lifenum`.
int readLifenum();
// Rule 3: copies the non-zero stored levels into HL_LV ... XL_LV; with zeroFirst (the
// upgrade screen) the five globals are set to 0 first.
void readUpgradeLevels(bool zeroFirst = false);
// Rule 4: sets `pl_hp` as the battle build does, writes and flushes. Returns `pl_hp`.
int readPlHp();
// Rule 5: a stored "nowIndex" of 0 writes "nowIndex" 1 and "selectIndex" 1 and flushes.
void ensureNowIndex();
// Rule 6: the stage to play from "selectIndex" (1 when it is 0 or less). Does not set LEVEL.
int readLEVEL();
// Rule 7 as a pure function: the new "nowIndex" after winning stage `level`.
int nowIndex(int storedNowIndex, int level);
// Rule 7 on the store: applies nowIndex() for `LEVEL`, writes "jinbi_num" from
// `jinbi_num` and flushes.
void stageWon();
} // namespace profile
