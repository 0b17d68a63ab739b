// The main guns of the three planes, their volleys by firepower, and the launch of the
// special weapons during the charge shot and at firepower 7 to 9.
#include "battle/GameLayer.h"
#include "battle/LiaoJi.h"
#include "battle/MainRoleBullet.h"
#include "battle/penSprite.h"
#include "battle/pzdSprite.h"
#include "shell/Globals.h"

using eng::Vec2;

namespace {

// One bullet of a volley: type, offset from the plane's centre, dx and rotation.
struct Shot {
    // The type is kept apart from the position so that volleyFor can upgrade bullets after the
    // pattern has been laid out.
    int type;
    float ox, oy, dx, rot;
};

// Fills `out` with the volley of plane `fly` at firepower `lv`; returns the count.
int volleyFor(int fly, int lv, Shot out[6]) {
    // The patterns hold at most six bullets, which is the size of `out`. A plane number other than
    // 1 to 3 returns 0, so nothing is fired. Levels outside 0 to 9 are clamped first.
    int n = 0;
    auto add = [&](int t, float ox, float oy, float dx, float rot) { out[n++] = Shot{t, ox, oy, dx, rot}; };
    if (lv < 0) lv = 0;
    if (lv > 9) lv = 9;
    if (fly == 1) {
        if (lv <= 2) {
            add(41, -17, 30, 0, 0);
            add(41, 19, 30, 0, 0);
            if (lv >= 1) {
                add(41, -17, -20, -0.5f, -5);
                add(41, 19, -20, 0.5f, 5);
            }
            if (lv >= 2) {
                add(41, -17, -20, -1, -10);
                add(41, 19, -20, 1, 10);
            }
        } else {
            // The pattern is the same from level 3 up; only the number of stronger bullets grows.
            // Level 4 upgrades the first two added, level 5 the first four and level 6 or more all
            // six, so the order of the add calls decides which bullets change first.
            int strong = lv == 3 ? 0 : lv == 4 ? 2 : lv == 5 ? 4 : 6; // leading bullets of type 43
            add(41, -13, 20, 0, 0);
            add(41, 14, 20, 0, 0);
            add(41, -13, -20, -1, -5);
            add(41, 14, -20, 1, 5);
            add(41, -13, -40, -2, -10);
            add(41, 14, -40, 2, 10);
            for (int i = 0; i < strong; ++i) out[i].type = 43;
        }
    } else if (fly == 2) {
        if (lv == 0) {
            add(46, -14, 30, 0, 0);
            add(46, 15, 30, 0, 0);
        } else if (lv == 1) {
            add(46, -11, 30, 0, 0);
            add(46, 12, 30, 0, 0);
            add(46, -28, -10, 0, 0);
            add(46, 30, -10, 0, 0);
        } else if (lv == 2) {
            add(46, -9, 30, 0, 0);
            add(46, 10, 30, 0, 0);
            add(46, -24, -10, 0, 0);
            add(46, 26, -10, 0, 0);
            add(46, -24, -10, -1, -10);
            add(46, 26, -10, 1, 10);
        } else {
            int strong = lv == 3 ? 0 : lv == 4 ? 2 : lv == 5 ? 4 : 6; // leading bullets of type 47
            add(46, -9, 30, 0, 0);
            add(46, 10, 30, 0, 0);
            add(46, -24, -10, -1, 5);
            add(46, 26, -10, 1, 5);
            add(46, -24, -10, -2, -10);
            add(46, 26, -10, 2, 10);
            for (int i = 0; i < strong; ++i) out[i].type = 47;
        }
    } else if (fly == 3) {
        if (lv == 0) {
            add(44, -14, 30, 0, 0);
            add(44, 15, 30, 0, 0);
        } else {
            add(44, -11, 30, 0, 0);
            add(44, 12, 30, 0, 0);
            add(44, -28, -10, 0, 0);
            add(44, 30, -10, 0, 0);
            if (lv >= 2) {
                add(44, -11, -10, -2, -10);
                add(44, 12, -10, 2, 10);
            }
            // Plane 3 gets its stronger bullets one level earlier than the others. With lv 3 or
            // more there are always six bullets, so the loop never touches an entry that was not
            // filled.
            int strong = lv <= 2 ? 0 : lv == 3 ? 2 : lv == 4 ? 4 : 6; // leading bullets of type 45
            for (int i = 0; i < strong; ++i) out[i].type = 45;
        }
    }
    return n;
}

} // namespace

namespace battle {
// Exposed for the tests: the volley table of one plane and firepower level.
int volleyTable(int fly, int lv, int* types, float* ox, float* oy, float* dx, float* rot) {
    // The caller's five arrays need room for six entries each; only the first n are written.
    Shot s[6];
    int n = volleyFor(fly, lv, s);
    for (int i = 0; i < n; ++i) {
        types[i] = s[i].type;
        ox[i] = s[i].ox;
        oy[i] = s[i].oy;
        dx[i] = s[i].dx;
        rot[i] = s[i].rot;
    }
    return n;
}
} // namespace battle

void GameLayer::create_pzd(int type, float speed, float dx, float rotation, float power, float scale, Vec2 start,
                           Vec2 target) {
    // A bullet joins the list only when it also has a batch to be drawn in. It is given the
    // address of pzdList, the list that holds it.
    pzdSprite* b = pzdSprite::createPzd(type, speed, dx, rotation, power, scale, start, target);
    if (!b || !pzdBatch) return;
    b->ownerList = &pzdList;
    pzdBatch->addChild(b);
    pzdList.pushBack(b);
}

// pzd_zl calls this before it lights a new set, so that two sets never burn together, and when
// plane 2's charge shot ends.
void GameLayer::removeAllLasers() {
    for (std::size_t i = 0; i < laserList.size(); ++i) laserList[i]->removeLaser();
    laserList.clear();
}

void GameLayer::removeAllMissiles() {
    // Walk a copy: removing a missile also takes it out of missileList.
    eng::RefVector<MainRoleBullet2> copy = missileList;
    for (MainRoleBullet2* m : copy) m->removeMissile();
    missileList.clear();
}

// Pair k starts 10 * k points to either side of the plane: six pairs give twelve missiles, the
// outermost 50 points out. The two of pair 0 start at the same point and differ only in the last
// argument.
void GameLayer::fireMissilePairs(int pairs) {
    if (!plane) return;
    Vec2 p = plane->getPosition();
    for (int k = 0; k < pairs; ++k) {
        float off = 10.0f * static_cast<float>(k);
        MainRoleBullet2::create(this, Vec2(p.x - off, p.y), 0, 8, k, true);
        MainRoleBullet2::create(this, Vec2(p.x + off, p.y), 0, 8, k, false);
    }
}

// The beam is a child of the plane and starts from the middle of its picture in the plane's own
// coordinates, so it follows every move.
void GameLayer::fireBeam(float heading, int strength) {
    if (!plane) return;
    eng::Size s = plane->getContentSize();
    if (auto* b = MainRoleBullet4::create(this, Vec2(s.width / 2, s.height / 2), heading, strength))
        plane->addChild(b, -1);
}

void GameLayer::fireLaser(Vec2 p, int kind, float sway) {
    if (!plane) return;
    if (auto* l = MainRoleBullet5::create(this, p, kind, sway)) plane->addChild(l, -1);
}

// Runs once a frame from update, after FlyMove, so the shots leave from the plane's new position.
// The charge weapons come before the main gun because the end of a charge clears flags that the
// gun part reads in the same call.
void GameLayer::pzd_zl() {
    if (simNoFire || !plane) return;
    const Vec2 c = plane->getPosition();
    const eng::Size ps = plane->getContentSize();
    const float w = ps.width, h = ps.height;

    // 1. wingmen, once per battle
    if (!liaojiMade) {
        create_LiaoJi(1, c, 0);
        create_LiaoJi(1, c, 180);
        liaojiMade = true;
    }

    // 2. charge shot weapons
    if (xuliActive) {
        xuliShotFrames += 1;
        if (xuliShotFrames < xuliDuration) {
            if (FlyType == 1) {
                // Counts 0 to 40, so the cross of four beams comes every 41 frames. Starting from
                // zero with a duration of 180, it is fired at frames 2, 43, 84, 125 and 166.
                xuliCount += 1;
                if (xuliCount > 40) xuliCount = 0;
                if (xuliCount == 2) {
                    fireBeam(0, 3);
                    fireBeam(90, 3);
                    fireBeam(180, 3);
                    fireBeam(270, 3);
                }
            } else if (FlyType == 2) {
                // The lasers stay on the plane, so they are lit once per charge and the flag is
                // released when the charge ends.
                if (!xuliLaserDone) {
                    removeAllLasers();
                    fireLaser(Vec2(w / 2 + 1 - 20, h / 2 + 30), 1, 0);
                    fireLaser(Vec2(w / 2 + 1 - 80, h / 2 + 30), 0, 0);
                    fireLaser(Vec2(w / 2 + 1 + 20, h / 2 + 30), 0, 0);
                    fireLaser(Vec2(w / 2 + 1 + 80, h / 2 + 30), 1, 0);
                    xuliLaserDone = true;
                }
            } else if (FlyType == 3) {
                timerCount += 1;
                // The cycle has 81 steps and the twelve missiles leave at step 10.
                if (timerCount > 80) timerCount = 0;
                if (timerCount == 10) fireMissilePairs(6);
            }
        } else {
            xuliShotFrames = 0;
            xuliActive = false;
            xuliLaserDone = false;
            // Plane 2's charge lasers are removed just below. Clearing these flags lets the gun
            // part light the lasers of firepower 7 to 9 again in this same call.
            laserDone[0] = laserDone[1] = laserDone[2] = false;
            if (FlyType == 2) removeAllLasers();
            if (FlyType == 3) removeAllMissiles();
        }
    }

    // 3. main gun
    Shot shots[6];
    auto fireVolley = [&] {
        int n = volleyFor(FlyType, HL_LV, shots);
        for (int i = 0; i < n; ++i)
            create_pzd(shots[i].type, 15, shots[i].dx, shots[i].rot, 1, 1, Vec2(c.x + shots[i].ox, c.y + shots[i].oy),
                       Vec2(0, 0));
    };
    if (FlyType == 1) {
        sparkCount += 1;
        if (sparkCount > fireInterval) {
            create_pentx(1, Vec2(c.x - 10, c.y + 30));
            create_pentx(1, Vec2(c.x + 14, c.y + 30));
            sparkCount = 0;
        }
        bool fired = false;
        if (HL_LV <= 3) {
            timerCount += 1;
            if (timerCount > fireInterval) {
                fireVolley();
                timerCount = 0;
                fired = true;
            }
        } else {
            // This is the second step of sparkCount in one frame, so muzzle flash and volley take
            // turns on one counter. With interval 6 the flash comes at frame 4, where the first
            // step reaches 7, and the volley at frame 7, where the second step does. Both
            // therefore repeat every 7 frames.
            sparkCount += 1;
            if (sparkCount > fireInterval) {
                fireVolley();
                sparkCount = 0;
                fired = true;
            }
        }
        if (fired && HL_LV >= 7 && HL_LV <= 9) {
            // Here timerCount counts volleys, not frames, since this part is entered only after a
            // shot. At firepower 7 the beam comes with the 10th volley and then every 121 volleys.
            // The count runs on during a charge shot, but no beam is fired then.
            int wrap = HL_LV == 7 ? 120 : HL_LV == 8 ? 80 : 160;
            timerCount += 1;
            if (timerCount > wrap) timerCount = 0;
            if (timerCount == 10 && !xuliActive) {
                if (HL_LV == 7) {
                    fireBeam(0, 1);
                } else if (HL_LV == 8) {
                    fireBeam(80, 4);
                    fireBeam(280, 4);
                } else {
                    fireBeam(0, 5);
                    fireBeam(80, 4);
                    fireBeam(280, 4);
                }
            }
        }
    } else if (FlyType == 2) {
        sparkCount += 1;
        if (sparkCount > fireInterval) {
            create_pentx(1, Vec2(c.x - 12, c.y + 30));
            create_pentx(1, Vec2(c.x + 14, c.y + 30));
            sparkCount = 0;
        }
        if (HL_LV == 3) {
            sparkCount += 1;
            if (sparkCount > fireInterval) {
                create_pentx(1, Vec2(c.x - 17, c.y + 30));
                create_pentx(1, Vec2(c.x + 19, c.y + 30));
                sparkCount = 0;
            }
        }
        volleyCount += 1;
        if (volleyCount > fireInterval) {
            fireVolley();
            volleyCount = 0;
        }
        // One flag per level keeps the lasers from being rebuilt every frame. Index 0 stands for
        // firepower 7 and index 2 for 9, so the range test must come before the array access.
        if (HL_LV >= 7 && HL_LV <= 9 && !laserDone[HL_LV - 7]) {
            removeAllLasers();
            if (HL_LV == 7) {
                fireLaser(Vec2(w / 2 + 1, h / 2), 0, 30);
                fireLaser(Vec2(w / 2 + 1, h / 2), 1, 30);
            } else if (HL_LV == 8) {
                fireLaser(Vec2(w / 2 + 1, h / 2), 0, 30);
                fireLaser(Vec2(w / 2 + 1, h / 2), 1, 30);
                fireLaser(Vec2(w / 2, h / 2), 2, 30);
            } else {
                fireLaser(Vec2(w / 2 + 1 - 40, h / 2 + 30), 1, 30);
                fireLaser(Vec2(w / 2 + 1 - 40, h / 2 + 30), 0, 30);
                fireLaser(Vec2(w / 2 + 1 + 40, h / 2 + 30), 0, 30);
                fireLaser(Vec2(w / 2 + 1 + 40, h / 2 + 30), 1, 30);
            }
            laserDone[HL_LV - 7] = true;
        }
    } else if (FlyType == 3) {
        // Plane 3's gun keeps its own fixed rhythm, charge shot or not.
        sparkCount += 1;
        // The counter must pass 6, so flash and volley come every 7 frames whatever fireInterval
        // holds.
        if (sparkCount > 6) {
            create_pentx(1, Vec2(c.x - 17, c.y + 30));
            create_pentx(1, Vec2(c.x + 19, c.y + 30));
            sparkCount = 0;
        }
        volleyCount += 1;
        if (volleyCount > 6) {
            fireVolley();
            volleyCount = 0;
        }
        if (HL_LV >= 7 && HL_LV <= 9) {
            // Counted every frame, unlike plane 1's beams: the missiles leave at step 10 of a
            // 121-frame cycle.
            timerCount += 1;
            if (timerCount > 120) timerCount = 0;
            if (timerCount == 10 && !xuliActive) fireMissilePairs(HL_LV == 7 ? 2 : HL_LV == 8 ? 4 : 6);
        }
    }
}
