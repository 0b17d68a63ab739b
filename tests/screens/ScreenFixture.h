#pragma once
// A whole game per test: the real runtime, a temporary store, the dummy audio driver,
// and keys sent through the same routing the host entry points use.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/SettingsStore.h"
#include "shell/GameRuntime.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "shell/KeyEntries.h"
#include "tests/support/TestTempDir.h"

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override { startFresh(false); }
    void TearDown() override {
        skyfront::stopGame();
        eng::clearFixedDate();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void startFresh(bool offscreen) {
        eng::setLogQuiet(true);
        eng::setFixedDate({2026, 12, 23});
        eng::seedRandom(7);
        dir_ = testsupport::freshTestDir("screens");
        skyfront::RuntimeOptions o;
        o.assetDir = std::string(SKYFRONT_SOURCE_DIR) + "/assets";
        o.storePath = (dir_ / "profile.sqlite").string();
        o.offscreen = offscreen;
        // The audio record outlives a game: start each test with an empty one.
        eng::AudioService::instance().clearRequests();
        ASSERT_TRUE(skyfront::startGame(o));
    }

    // ---- driving ----
    static void frames(int n) { skyfront::runFrames(n); }
    static void key(HostKey k) { sendHostKey(k); }
    // An arrow as the remote sends it: press, then release.
    static void arrow(HostKey press) {
        sendHostKey(press);
        sendHostKey(static_cast<HostKey>(static_cast<int>(press) + 4));
    }
    static void left() { arrow(HostKey::Left1); }
    static void right() { arrow(HostKey::Right1); }
    static void up() { arrow(HostKey::Up1); }
    static void down() { arrow(HostKey::Down1); }
    static void enter() { sendHostKey(HostKey::Enter); }
    static void back() { sendHostKey(HostKey::Back); }
    static void tap(float x, float y) {
        skyfront::sendTouch(0, x, y);
        skyfront::sendTouch(2, x, y);
    }

    // Replaces the running scene and lets the swap happen.
    static void show(eng::Scene* s) {
        eng::Director::instance().replaceScene(s);
        frames(1);
    }
    static eng::Scene* running() { return eng::Director::instance().getRunningScene(); }
    // The first layer of the running scene, as T (after a swap).
    template <class T>
    static T* front() {
        eng::Scene* s = running();
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(s->getChildren().front());
    }
    template <class T>
    static bool sceneHas() {
        eng::Scene* s = running();
        if (!s) return false;
        for (eng::Node* n : s->getChildren())
            if (dynamic_cast<T*>(n)) return true;
        return false;
    }
    static Global& reg() { return *Singleton<Global>::instance(); }

    // ---- store ----
    static eng::SettingsStore& store() { return eng::SettingsStore::instance(); }
    static void seed(const char* k, int v) {
        store().setInteger(k, v);
        store().flush();
    }
    // The value as it is on disk (a second connection to the store's file); -999 when the
    // key is not there.
    int onDisk(const char* k) const {
        sqlite3* db = nullptr;
        int out = -999;
        if (sqlite3_open_v2((dir_ / "profile.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, k, -1, SQLITE_TRANSIENT);
                if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int(st, 0);
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }

    // ---- sound ----
    static void clearSound() { eng::AudioService::instance().clearRequests(); }
    static std::vector<std::string> effects() {
        std::vector<std::string> out;
        for (const auto& r : eng::AudioService::instance().requests())
            if (r.kind == eng::AudioRequest::PlayEffect) out.push_back(r.path);
        return out;
    }
    // Music requests in order: "play:<file>:loop", "play:<file>", "stop".
    static std::vector<std::string> music() {
        std::vector<std::string> out;
        for (const auto& r : eng::AudioService::instance().requests()) {
            if (r.kind == eng::AudioRequest::PlayMusic)
                out.push_back("play:" + r.path + (r.loop ? ":loop" : ""));
            else if (r.kind == eng::AudioRequest::StopMusic)
                out.push_back("stop");
        }
        return out;
    }
    static bool ends(const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
    static int countEnding(const std::vector<std::string>& v, const std::string& tail) {
        int n = 0;
        for (const auto& s : v) n += ends(s, tail) ? 1 : 0;
        return n;
    }

    std::filesystem::path dir_;
};
