// Targeted touch dispatch (priority, claiming, swallowing, removal while dispatching),
// touch-enabled layers, and menus (selection, activation, untouchable items).
#include <cctype>
#include <functional>

#include "EngaTestUtil.h"
#include "engine/scene/Menu.h"

using namespace eng;
using engtest::EngineTest;

namespace {

// Logs every callback into one string shared by several recorders, so a single comparison checks
// both who was called and in what order. An offer adds the name as given, while a moved, ended or
// cancelled call adds its lower-case form plus m, e or c. Names must therefore be capital letters
// for offers and follow-ups to stay distinct.
struct Recorder : TouchDelegate {
    Recorder(std::string* log, char name, bool claims) : log_(log), name_(name), claims_(claims) {}
    bool onTouchBegan(Touch*) override {
        *log_ += name_;
        // Runs after the letter is logged and before the claim is returned, so a hook that changes
        // the delegate list does so while the dispatcher is still offering the touch.
        if (onBegan) onBegan();
        return claims_;
    }
    void onTouchMoved(Touch*) override { *log_ += static_cast<char>(std::tolower(name_)); log_->append("m"); }
    void onTouchEnded(Touch*) override { *log_ += static_cast<char>(std::tolower(name_)); log_->append("e"); }
    void onTouchCancelled(Touch*) override { *log_ += static_cast<char>(std::tolower(name_)); log_->append("c"); }
    std::string* log_;
    char name_;
    bool claims_;
    std::function<void()> onBegan;
};

class TouchTest : public EngineTest {
protected:
    TouchDispatcher& td = TouchDispatcher::instance();
    void tap(Vec2 p, int id = 1) {
        td.dispatch(TouchPhase::Began, id, p);
        td.dispatch(TouchPhase::Ended, id, p);
    }
};

// Traces one finger through began, moved and ended. In the third row B is offered first (-10),
// claims but does not swallow, so A is offered too; A claims and swallows, so C never hears of it.
// Each later phase then reaches B before A, giving "BA", "bmam", "beae".
TEST_F(TouchTest, OfferedByPriorityThenRegistrationUntilClaimedAndSwallowed) {
    struct Case {
        const char* name;
        bool aClaims, bClaims, bSwallows, cClaims;
        const char* log; // began offers (capitals), then what the claimers get
    };
    // A at priority 0, B at -10, C at 0 registered after A.
    const Case cases[] = {
        {"nobody claims", false, false, true, false, "BAC"},
        {"B claims and swallows", true, true, true, true, "Bbmbe"},
        {"B claims without swallowing", true, true, false, false, "BAbmambeae"},
        {"C claims", false, false, true, true, "BACcmce"},
    };
    for (const auto& c : cases) {
        std::string log;
        Recorder a(&log, 'A', c.aClaims), b(&log, 'B', c.bClaims), cc(&log, 'C', c.cClaims);
        td.addTargetedDelegate(&a, 0, true);
        td.addTargetedDelegate(&b, -10, c.bSwallows);
        td.addTargetedDelegate(&cc, 0, true);
        td.dispatch(TouchPhase::Began, 3, {1, 1});
        td.dispatch(TouchPhase::Moved, 3, {2, 2});
        td.dispatch(TouchPhase::Ended, 3, {2, 2});
        EXPECT_EQ(log, c.log) << c.name;
        // The recorders are locals of this iteration and are registered by address, so they must
        // leave the dispatcher before they go out of scope. It also gives the next row an empty
        // list.
        td.removeAll();
    }
}

TEST_F(TouchTest, TouchRecordAndCancel) {
    std::string log;
    // Stores the locations instead of logging the move, which is why the expected log "Wwc" holds
    // no "wm" although two moves are delivered.
    struct Where : Recorder {
        using Recorder::Recorder;
        Vec2 start, prev, loc;
        void onTouchMoved(Touch* t) override {
            start = t->getStartLocation();
            prev = t->getPreviousLocation();
            loc = t->getLocation();
        }
    } w(&log, 'W', true);
    td.addTargetedDelegate(&w, 0, true);
    td.dispatch(TouchPhase::Began, 1, {1, 2});
    td.dispatch(TouchPhase::Moved, 1, {3, 4});
    // The second move is what separates the previous location (3, 4) from the start (1, 2); after
    // one move both would be the same point.
    td.dispatch(TouchPhase::Moved, 1, {5, 6});
    EXPECT_EQ(w.start, Vec2(1, 2));
    EXPECT_EQ(w.prev, Vec2(3, 4));
    EXPECT_EQ(w.loc, Vec2(5, 6));
    td.dispatch(TouchPhase::Cancelled, 1, {5, 6});
    td.dispatch(TouchPhase::Ended, 1, {5, 6}); // already over: nobody hears it
    td.dispatch(TouchPhase::Moved, 9, {5, 6}); // never began
    EXPECT_EQ(log, "Wwc");
    // A finger that begins again without ending: the old claim lapses, one end is heard.
    log.clear();
    td.dispatch(TouchPhase::Began, 2, {0, 0});
    td.dispatch(TouchPhase::Began, 2, {1, 1});
    td.dispatch(TouchPhase::Ended, 2, {1, 1});
    td.dispatch(TouchPhase::Ended, 2, {1, 1});
    // Both begans are offered, hence "WW", but the first end uses up the only remaining claim and
    // the second end finds none.
    EXPECT_EQ(log, "WWwe");
}

TEST_F(TouchTest, RemovalAndAdditionDuringDispatchAreSafe) {
    std::string log;
    // On the heap because they are deleted halfway through the test, while c and late must outlast
    // the second tap.
    auto* a = new Recorder(&log, 'A', false);
    auto* b = new Recorder(&log, 'B', false);
    Recorder c(&log, 'C', false), late(&log, 'L', true);
    a->onBegan = [&] {
        td.removeDelegate(a);
        td.removeDelegate(b); // not yet offered: skipped
        td.addTargetedDelegate(&late, -100, true); // joins after this touch
    };
    td.addTargetedDelegate(a, 0, true);
    td.addTargetedDelegate(b, 1, true);
    td.addTargetedDelegate(&c, 2, true);
    td.dispatch(TouchPhase::Began, 1, {0, 0});
    // A's hook removes B before its turn, so the offer goes on to C. The late recorder has the
    // lowest priority number, yet it is left out of the touch already under way.
    EXPECT_EQ(log, "AC");
    // Deleting has to wait until dispatch has returned: the hook is a member of a, so freeing a
    // inside it would destroy the function being run. Both were already removed from the
    // dispatcher there.
    delete a;
    delete b;
    log.clear();
    tap({0, 0});
    // Now late comes first at -100, claims and swallows, so C is not offered this tap though it is
    // still registered, as the count of 2 shows.
    EXPECT_EQ(log, "Lle");
    EXPECT_EQ(td.count(), 2u);
    td.removeAll();
}

// Registration needs two things at once, the enabled flag and a place in the running scene. The
// test withdraws each in turn and taps to see that the layer hears nothing.
TEST_F(TouchTest, TouchEnabledLayerRegistersOnlyWhileRunning) {
    struct L : Layer {
        int began = 0;
        bool onTouchBegan(Touch*) override { ++began; return true; }
    };
    auto* l = new L();
    l->init();
    l->autorelease();
    l->setTouchEnabled(true);
    tap({5, 5});
    EXPECT_EQ(l->began, 0);
    scene_->addChild(l);
    EXPECT_TRUE(td.hasDelegate(l));
    tap({5, 5});
    EXPECT_EQ(l->began, 1);
    l->setTouchEnabled(false);
    tap({5, 5});
    EXPECT_EQ(l->began, 1);
    // Enabled again before the removal, so the missing registration below can only come from
    // leaving the scene.
    l->setTouchEnabled(true);
    // The extra reference keeps the layer alive after its parent lets go, so its counter can still
    // be read; the release at the end balances it.
    l->retain();
    l->removeFromParent();
    EXPECT_FALSE(td.hasDelegate(l));
    tap({5, 5});
    EXPECT_EQ(l->began, 1);
    l->release();
}

// ---------------- menus ----------------
class MenuTest : public TouchTest {
protected:
    void SetUp() override {
        TouchTest::SetUp();
        tex_ = engtest::solidTexture(100, 50, {255, 255, 255, 255});
        keep_.reset(tex_);
    }
    void TearDown() override {
        keep_.reset();
        TouchTest::TearDown();
    }
    // Holds the texture for the length of a test, while tex_ is a plain pointer to the same
    // object, usable between SetUp and TearDown.
    RefPtr<Texture2D> keep_;
    // Both pictures share one texture, so tests tell the normal state from the selected one by
    // visibility, not by colour. The position is the item's centre: at (200, 100) a 100 x 50 item
    // covers 150..250 by 75..125.
    MenuItemSprite* item(Vec2 at, MenuItem::Handler h) {
        MenuItemSprite* it = MenuItemSprite::create(Sprite::createWithTexture(tex_), Sprite::createWithTexture(tex_),
                                                    nullptr, std::move(h));
        it->setPosition(at);
        return it;
    }
    Texture2D* tex_ = nullptr;
};

TEST_F(MenuTest, SelectsOnBeganFollowsTheFingerAndActivatesOnEnd) {
    std::vector<std::string> hits;
    MenuItemSprite* left = item({200, 100}, [&](Ref*) { hits.push_back("left"); });
    // Captures right by reference because the variable is still being initialised here; it is read
    // only when the handler runs, by which time it is set.
    MenuItemSprite* right = item({400, 100}, [&](Ref* sender) {
        hits.push_back(sender == right ? "right" : "?");
    });
    Menu* m = Menu::create(left, right);
    scene_->addChild(m);
    EXPECT_EQ(left->getContentSize(), Size(100, 50));
    EXPECT_EQ(m->handlerPriority(), -128);

    td.dispatch(TouchPhase::Began, 1, {160, 80}); // inside left (150..250, 75..125)
    EXPECT_TRUE(left->isSelected());
    EXPECT_TRUE(left->getSelectedImage()->isVisible());
    EXPECT_FALSE(left->getNormalImage()->isVisible());
    td.dispatch(TouchPhase::Moved, 1, {300, 100}); // between the items
    EXPECT_FALSE(left->isSelected());
    td.dispatch(TouchPhase::Moved, 1, {420, 110}); // onto right
    EXPECT_TRUE(right->isSelected());
    // The item under the finger at the end is the one activated, not the one where the touch
    // began, so only "right" is recorded.
    td.dispatch(TouchPhase::Ended, 1, {420, 110});
    EXPECT_FALSE(right->isSelected());
    EXPECT_EQ(hits, (std::vector<std::string>{"right"}));

    // Lifted off every item: nothing happens.
    td.dispatch(TouchPhase::Began, 2, {200, 100});
    // Left was selected by the began, but no move came in between, so the end itself must notice
    // that the finger is off the item.
    td.dispatch(TouchPhase::Ended, 2, {600, 600});
    EXPECT_EQ(hits.size(), 1u);
    tap({200, 100});
    EXPECT_EQ(hits, (std::vector<std::string>{"right", "left"}));
}

TEST_F(MenuTest, UntouchableItemsLetTheTouchThrough) {
    // Below the menu, a layer that takes whatever reaches it.
    struct L : Layer {
        int began = 0;
        bool onTouchBegan(Touch*) override { ++began; return true; }
    };
    auto* under = new L();
    under->init();
    under->autorelease();
    under->setTouchEnabled(true);
    scene_->addChild(under);

    int activations = 0;
    auto count = [&](Ref*) { ++activations; };
    struct Case {
        const char* name;
        // Takes the item, its menu and the menu's parent, so a row can break the chain at any of
        // the three levels.
        std::function<void(MenuItemSprite*, Menu*, Node*)> spoil;
    };
    const Case cases[] = {
        {"scale 0", [](MenuItemSprite* i, Menu*, Node*) { i->setScale(0); }},
        {"scale X 0", [](MenuItemSprite* i, Menu*, Node*) { i->setScaleX(0); }},
        {"invisible", [](MenuItemSprite* i, Menu*, Node*) { i->setVisible(false); }},
        {"disabled", [](MenuItemSprite* i, Menu*, Node*) { i->setEnabled(false); }},
        {"menu disabled", [](MenuItemSprite*, Menu* m, Node*) { m->setEnabled(false); }},
        {"menu hidden", [](MenuItemSprite*, Menu* m, Node*) { m->setVisible(false); }},
        {"holder hidden", [](MenuItemSprite*, Menu*, Node* h) { h->setVisible(false); }},
    };
    for (const auto& c : cases) {
        // Each row builds its own holder, menu and item, so a spoiled state does not carry over to
        // the next.
        Node* holder = addNode();
        MenuItemSprite* it = item({200, 100}, count);
        Menu* m = Menu::create(it);
        holder->addChild(m);
        c.spoil(it, m, holder);
        // The layer's counter runs on through all rows, so each one compares against its own
        // starting value.
        int before = under->began;
        tap({200, 100});
        EXPECT_EQ(under->began, before + 1) << c.name;
        EXPECT_EQ(activations, 0) << c.name;
        holder->removeFromParent();
    }

    // A live item with no handler still swallows.
    Menu* m = Menu::create(item({200, 100}, nullptr));
    scene_->addChild(m);
    int before = under->began;
    // The menu claims and swallows because of the item under the finger, whether or not there is a
    // handler to call, so the layer's count stays put.
    tap({200, 100});
    EXPECT_EQ(under->began, before);
    tap({900, 600}); // away from the item
    EXPECT_EQ(under->began, before + 1);
}

TEST_F(MenuTest, DisabledImageAndHandlerThatRemovesTheMenu) {
    Texture2D* other = engtest::solidTexture(10, 10, {0, 0, 0, 255});
    Sprite* dis = Sprite::createWithTexture(other);
    MenuItemSprite* it = MenuItemSprite::create(Sprite::createWithTexture(tex_), nullptr, dis);
    it->setEnabled(false);
    EXPECT_TRUE(dis->isVisible());
    EXPECT_FALSE(it->getNormalImage()->isVisible());
    it->setEnabled(true);
    EXPECT_FALSE(dis->isVisible());
    EXPECT_TRUE(it->getNormalImage()->isVisible());
    it->selected(); // no selected image: the normal one stays
    EXPECT_TRUE(it->getNormalImage()->isVisible());
    it->unselected();
    it->setOpacity(120); // a blinking button fades its pictures
    // The fade is checked on the hidden disabled picture as well as the visible one, so switching
    // state in mid-blink would not change the opacity.
    EXPECT_EQ(it->getNormalImage()->getOpacity(), 120);
    EXPECT_EQ(dis->getOpacity(), 120);
    it->setOpacity(255);

    Menu* m = Menu::create(it);
    it->setPosition(300, 300);
    scene_->addChild(m);
    bool ran = false;
    it->setCallback([&](Ref*) {
        m->removeFromParent(); // frees the menu and the item once the touch is over
        ran = true;
    });
    long before = Ref::liveObjects();
    tap({300, 300});
    EXPECT_TRUE(ran);
    // A frame passes before objects are counted, so releases put off until then are included. The
    // check asks only for fewer objects, not an exact number.
    frames(1);
    EXPECT_LT(Ref::liveObjects(), before);
    // The menu was the only delegate registered here, so zero shows that leaving the scene also
    // unregistered it.
    EXPECT_EQ(td.count(), 0u);
}

TEST_F(MenuTest, AlignItems) {
    MenuItemSprite* a = item({0, 0}, nullptr);
    MenuItemSprite* b = item({0, 0}, nullptr);
    Menu* m = Menu::create(a, b);
    // The row is centred on the menu's origin: 100 + 20 + 100 = 220 wide, so it starts at -110 and
    // the first centre lies 50 further on, at -60.
    m->alignItemsHorizontally(20); // widths 100: centres at -60 and +60
    EXPECT_EQ(a->getPosition(), Vec2(-60, 0));
    EXPECT_EQ(b->getPosition(), Vec2(60, 0));
    // The column is 50 + 10 + 50 = 110 high, so its top is at +55 and the first item's centre at
    // +30, with the first item uppermost. The x values from the row above go back to 0.
    m->alignItemsVertically(10); // heights 50: centres at +30 and -30
    EXPECT_EQ(a->getPosition(), Vec2(0, 30));
    EXPECT_EQ(b->getPosition(), Vec2(0, -30));
}

} // namespace
