// Buttons that shrink while pressed and grey out when disabled.
#include "ShellFixture.h"
#include "engine/assets/SpriteFrameCache.h"
#include "shell/MenuItemScale.h"

namespace {

using MenuItemScaleTest = ShellTest;

// Builds buttons from sprite frames and checks the three state images, then activates them to see
// when the callback runs. The sprite sheet has to be loaded first, since the frame names are
// looked up in the cache. The later cases cover a null callback and an unknown frame name, which
// makes create return null.
TEST_F(MenuItemScaleTest, PressedImageShrinksInPlaceAndDisabledIsGrey) {
    auto& cache = eng::SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("mainlayer.plist"));
    int hits = 0;
    eng::MenuItemSprite* item =
        MenuItemScale::create(&cache, "back.png", "buji.png", nullptr, [&](eng::Ref*) { ++hits; });
    ASSERT_NE(item, nullptr);
    eng::Node* normal = item->getNormalImage();
    eng::Node* selected = item->getSelectedImage();
    eng::Node* disabled = item->getDisabledImage();
    ASSERT_TRUE(normal && selected && disabled);
    EXPECT_FLOAT_EQ(normal->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(selected->getScale(), 0.9f);
    const eng::Size cs = selected->getContentSize();
    // The offset is half of the lost tenth, which centres the smaller image: a width of 100
    // shrinks to 90 and starts at 5, leaving 5 on either side.
    EXPECT_FLOAT_EQ(selected->getPositionX(), cs.width * 0.05f);
    EXPECT_FLOAT_EQ(selected->getPositionY(), cs.height * 0.05f);
    EXPECT_EQ(disabled->getColor(), (eng::Color3B{166, 166, 166}));
    EXPECT_EQ(normal->getColor(), eng::kWhite);
    item->activate();
    EXPECT_EQ(hits, 1);
    item->setEnabled(false);
    // The count must stay at 1, so disabling blocks activate itself as well as changing the look.
    item->activate();
    EXPECT_EQ(hits, 1);

    // No selector: a touch blocker that does nothing.
    eng::MenuItemSprite* blocker = MenuItemScale::create("back.png", "back.png", nullptr, nullptr);
    ASSERT_NE(blocker, nullptr);
    blocker->activate();
    EXPECT_EQ(MenuItemScale::create(&cache, "no-such-frame.png", "back.png", nullptr, nullptr), nullptr);
    eng::AutoreleasePool::instance().drain();
}

} // namespace
