// All forty enemy kinds placed on one battle map at half size, each with its shadow and
// its turrets, drawn offscreen to a picture (enemies_contact.png in the build folder).
#include <filesystem>

#include "EnemyFixture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Labels.h"

using eng::Vec2;

namespace {

struct Place {
    int kind;
    Vec2 at; // in the (half-size) enemy batch
};

// Carriers of boat and tank guns stay left of X 682, where those guns are kept; the
// bosses, which may stand anywhere, fill the right half.
const Place kPlaces[] = {
    {3, {60, 1290}},    {4, {145, 1290}},   {5, {230, 1290}},   {39, {315, 1290}},  {6, {400, 1290}},
    {7, {485, 1290}},   {8, {570, 1290}},   {15, {655, 1300}},  {1, {780, 1300}},   {2, {880, 1300}},
    {9, {980, 1300}},   {10, {1100, 1300}}, {11, {1250, 1300}}, {13, {1370, 1300}}, {14, {1460, 1300}},
    {18, {80, 1060}},   {19, {220, 1060}},  {21, {360, 1060}},  {22, {500, 1060}},  {23, {640, 1060}},
    {24, {780, 1060}},  {26, {920, 1060}},  {27, {1060, 1060}}, {28, {1200, 1060}}, {30, {1340, 1060}},
    {31, {100, 820}},   {33, {260, 820}},   {35, {420, 820}},   {37, {580, 820}},   {38, {740, 820}},
    {40, {1000, 560}},  {17, {1400, 600}},  {12, {1760, 1220}}, {16, {2280, 1240}}, {20, {1820, 880}},
    {25, {2380, 860}},  {29, {1720, 560}},  {32, {2200, 560}},  {34, {1760, 270}},  {36, {2260, 250}},
};

} // namespace

class ContactSheet : public EnemyTest {
protected:
    void SetUp() override {
        offscreen_ = true;
        EnemyTest::SetUp();
    }
};

TEST_F(ContactSheet, AllFortyKindsWithShadowsAndTurrets) {
    GameLayer* g = quietBattle(4); // a stage without the drifting cloud
    ASSERT_NE(g, nullptr);
    ASSERT_NE(skyfront::offscreenRenderer(), nullptr);
    for (eng::Node* hud : {static_cast<eng::Node*>(g->hudLeft), static_cast<eng::Node*>(g->hudRight)})
        if (hud) {
            hud->stopAllActions();
            hud->setVisible(false);
        }
    const Vec2 shift(0, -40); // below the coin counter
    g->enemyBatch->setScale(0.5f);
    g->enemyBatch->setPosition(shift);
    auto toScreen = [&](Vec2 batchPos) { return batchPos * 0.5f + shift + g->mapNode->getPosition(); };
    // Bosses first, so that their warning has gone when the picture is taken.
    std::vector<Place> order;
    for (const Place& p : kPlaces)
        if (p.at.x >= 1500) order.push_back(p);
    for (const Place& p : kPlaces)
        if (p.at.x < 1500) order.push_back(p);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Place& p = order[i];
        if (i > 0 && order[i - 1].at.x >= 1500 && p.at.x < 1500) frames(200);
        // Stand still: the move-to programs go nowhere, the per-frame movers get variant 0.
        g->create_enemy(p.kind, 0, 1000, p.at, p.at);
        enemySprite* e = lastEnemy(g);
        ASSERT_NE(e, nullptr);
        if (e->hpBarBatch) {
            e->hpBarBatch->setScale(0.5f);
            e->hpBarBatch->setPosition(shift);
        }
        // Wakes trail on the map itself: show them, still, at the same half size.
        for (eng::Sprite* w : {e->wake1, e->wake2, e->wake3}) {
            if (!w) continue;
            w->stopAllActions();
            w->setScale(0.5f);
            w->setPosition(w->getPosition() * 0.5f + shift);
        }
        const Vec2 screen = toScreen(p.at);
        auto* label = eng::LabelTTF::create(std::to_string(p.kind), "Helvetica", 18);
        if (label) {
            label->setPosition(screen + Vec2(0, e->getContentSize().height / 4 + 10));
            g->addChild(label, 300);
        }
    }
    EXPECT_EQ(g->enemyList.size(), 40u);
    frames(1);
    // Every turret is still on its carrier after their first frame together.
    EXPECT_EQ(g->paotongList.size(), 58u);
    const std::string out = std::string(SKYFRONT_BINARY_DIR) + "/enemies_contact.png";
    ASSERT_TRUE(skyfront::offscreenRenderer()->savePNG(out));
    EXPECT_TRUE(std::filesystem::exists(out));
}
