#pragma once
// Shared set-up for the scene-graph, action, scheduler, director and touch tests:
// a clean director per test, frame stepping and pictures made in memory.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/director/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Scheduler.h"

namespace engtest {

// A w x h texture of one colour (RGBA32), autoreleased.
inline eng::Texture2D* solidTexture(int w, int h, eng::Color4B c, const std::string& name = "solid") {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    return eng::Texture2D::createWithSurface(s, name);
}

// Every test starts from an empty director with a running scene and ends torn down.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        eng::Director::instance().reset();
        baseline_ = eng::Ref::liveObjects();
        scene_ = eng::Scene::create();
        eng::Director::instance().runWithScene(scene_);
    }
    void TearDown() override {
        eng::Director::instance().reset();
        EXPECT_EQ(eng::Ref::liveObjects(), baseline_) << "objects leaked by the test";
    }
    // Runs n frames; returns the number of the last one (1 = the first frame run).
    int frames(int n) {
        for (int i = 0; i < n; ++i) {
            eng::Director::instance().drawScene();
            ++frame_;
        }
        return frame_;
    }
    // A plain node in the running scene.
    eng::Node* addNode(eng::Node* parent = nullptr) {
        eng::Node* n = eng::Node::create();
        (parent ? parent : scene_)->addChild(n);
        return n;
    }
    eng::Scene* scene_ = nullptr;
    int frame_ = 0; // frames run so far
    long baseline_ = 0;
};

} // namespace engtest
