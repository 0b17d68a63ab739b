#pragma once
// A started game on a fresh temporary store, driven through the real key entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/SettingsStore.h"
#include "shell/GameRuntime.h"
#include "shell/Global.h"
#include "shell/CFontNumber.h"
#include "shell/Globals.h"
#include "shell/KeyEntries.h"

class ProgressionTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("skyfront-progression-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
        storePath_ = (dir_ / "profile.sqlite").string();
        start();
    }

    void TearDown() override {
        skyfront::stopGame();
        eng::clearFixedDate();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    static std::string assetDir() {
        if (const char* a = std::getenv("SKYFRONT_ASSETS")) return a;
        return std::string(SKYFRONT_SOURCE_DIR) + "/assets";
    }

    void start(bool offscreen = false) {
        skyfront::RuntimeOptions o;
        o.assetDir = assetDir();
        o.storePath = storePath_;
        o.offscreen = offscreen;
        ASSERT_TRUE(skyfront::startGame(o));
    }

    // Stops the game and opens the store file again, so what a test reads afterwards is
    // what reached the disk.
    eng::SettingsStore& reopenedStore() {
        skyfront::stopGame();
        eng::SettingsStore::instance().open(storePath_);
        return eng::SettingsStore::instance();
    }

    static eng::SettingsStore& store() { return eng::SettingsStore::instance(); }
    static void put(const char* key, int v) {
        store().setInteger(key, v);
        store().flush();
    }
    static int get(const char* key) { return store().getInteger(key); }

    // Replaces the running scene and lets the swap happen.
    static void show(eng::Scene* s) {
        eng::Director::instance().replaceScene(s);
        skyfront::runFrames(1);
    }
    static eng::Scene* running() { return eng::Director::instance().getRunningScene(); }

    template <class T>
    static T* runningLayer() {
        eng::Scene* s = running();
        if (!s) return nullptr;
        for (eng::Node* c : s->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

    // A remote key as the host sends it: arrows go down and come up.
    static void press(HostKey k) {
        switch (k) {
        case HostKey::Up2: sendHostKey(HostKey::Up1); break;
        case HostKey::Down2: sendHostKey(HostKey::Down1); break;
        case HostKey::Left2: sendHostKey(HostKey::Left1); break;
        case HostKey::Right2: sendHostKey(HostKey::Right1); break;
        default: break;
        }
        sendHostKey(k);
    }
    static void frames(int n) { skyfront::runFrames(n); }

    // Whether an effect or track with this file was requested since the last clear.
    static int requestsOf(eng::AudioRequest::Kind kind, const std::string& path) {
        int n = 0;
        for (const eng::AudioRequest& r : eng::AudioService::instance().requests())
            if (r.kind == kind && r.path == path) ++n;
        return n;
    }
    static void clearAudio() { eng::AudioService::instance().clearRequests(); }

    std::filesystem::path dir_;
    std::string storePath_;
};
