/*
 * Builds a self-contained scene from colour layers and four animated tiles whose pictures are
 * drawn in memory, so it needs no image files. Each tile gets a movement loop and a spin that run
 * side by side. The title is added only if its font file exists.
 */
#include "engine/director/DemoScene.h"

#include <SDL.h>

#include "engine/actions/Action.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Texture.h"
#include "engine/scene/Labels.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace eng {

namespace {
// A w x h picture of one colour with a lighter 4-pixel border, made in memory.
Texture2D* makeTile(int w, int h, Color4B fill, const char* name) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    // Filling all but 4 pixels on each side leaves the white first fill as a border: a 96 x 96
    // tile has an 88 x 88 centre.
    SDL_Rect inner{4, 4, w - 8, h - 8};
    SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, fill.r, fill.g, fill.b, fill.a));
    return Texture2D::createWithSurface(s, name);
}
} // namespace

Scene* makeDemoScene() {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create({16, 24, 48, 255}), -10);
    LayerColor* band = LayerColor::create({40, 70, 120, 255}, 1280, 240);
    band->setPosition(0, 240);
    scene->addChild(band, -5);
    // Alpha 96 of 255 is about 38% opaque. The strip begins at x = 960, so the last tile, placed
    // at x = 1060, starts in its range.
    LayerColor* glass = LayerColor::create({255, 200, 60, 96}, 320, 720);
    glass->setPosition(960, 0);
    scene->addChild(glass, 5);

    const Color4B colors[] = {{220, 60, 60, 255}, {60, 200, 90, 255}, {70, 120, 230, 255}, {230, 200, 50, 255}};
    for (int i = 0; i < 4; ++i) {
        Texture2D* tex = makeTile(96, 96, colors[i], "demo-tile");
        // A tile whose surface could not be made is left out and the rest of the scene still
        // builds.
        if (!tex) continue;
        Sprite* s = Sprite::createWithTexture(tex);
        // Gives x = 160, 460, 760, 1060 with y alternating between 200 and 300.
        s->setPosition(160.0f + 300.0f * static_cast<float>(i), 200.0f + 100.0f * static_cast<float>(i % 2));
        float dx = i % 2 ? -120.0f : 120.0f;
        // The second move undoes the first, so each two-second round ends where it began and the
        // tile does not drift. Even tiles set off to the right, odd ones to the left.
        s->runAction(RepeatForever::create(Sequence::create(MoveBy::create(1.0f, {dx, 160}),
                                                            MoveBy::create(1.0f, {-dx, -160}))));
        // Full turns take 2, 3, 4 and 5 seconds, so the tiles fall out of step.
        s->runAction(RepeatForever::create(RotateBy::create(2.0f + static_cast<float>(i), 360)));
        if (i == 3) s->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.5f, 80), FadeTo::create(0.5f, 255))));
        scene->addChild(s, i);
    }
    if (FileUtils::instance().exists("fonts/helvetica.ttf")) {
        LabelTTF* title = LabelTTF::create("Skyfront engine", "Helvetica", 48);
        title->setPosition(640, 640);
        title->setColor({255, 240, 200});
        scene->addChild(title, 10);
    }
    return scene;
}

} // namespace eng
