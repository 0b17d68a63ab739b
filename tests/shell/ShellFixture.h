/*
 * Isolates tests that share process-wide singletons: SetUp points the one settings store at a file
 * in a test directory and resets the in-memory state, and TearDown undoes this in an order that
 * closes the store before its directory goes.
 */
#pragma once
// Common set-up for the shell tests: a fresh settings store in a temp file, the asset
// root, quiet logs, and an empty registry and load-value globals afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/assets/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "tests/support/TestTempDir.h"

inline std::string shellAssetDir() {
    // An empty variable counts as unset and falls through to the source tree.
    if (const char* env = std::getenv("SKYFRONT_ASSETS"); env && *env) return env;
    return std::string(SKYFRONT_SOURCE_DIR) + "/assets";
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        eng::clearLogHistory();
        namespace fs = std::filesystem;
        dir_ = testsupport::freshTestDir("shell");
        storePath_ = (dir_ / "profile.sqlite").string();
        eng::FileUtils::instance().setAssetRoot(shellAssetDir());
        eng::SettingsStore::instance().open(storePath_);
        // Also cleared here, since code run earlier outside this fixture may have left entries.
        Singleton<Global>::instance()->clear();
        resetSharedGlobals();
    }
    void TearDown() override {
        eng::SettingsStore::instance().close();
        Singleton<Global>::instance()->clear();
        resetSharedGlobals();
        // With an error code, a failed removal does not throw, so leftovers cannot fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    eng::SettingsStore& store() { return eng::SettingsStore::instance(); }

    std::filesystem::path dir_;
    std::string storePath_;
};
