// The one rule that finds the asset folder: --assets, then SKYFRONT_ASSETS, then next to
// the program (installed layout before the build tree), then ./assets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/assets/AssetRoot.h"

namespace fs = std::filesystem;

namespace {

struct Layout {
    fs::path root = fs::temp_directory_path() / ("skyfront-assetroot-" + std::to_string(getpid()));
    Layout() { fs::remove_all(root); }
    ~Layout() { fs::remove_all(root); }
    std::string dir(const std::string& rel) {
        fs::create_directories(root / rel);
        return fs::weakly_canonical(root / rel).string();
    }
};

TEST(AssetRoot, FirstRuleThatAppliesWins) {
    Layout l;
    // An installed program: P/games/skyfront with P/share/games/skyfront.
    const std::string installedExe = (fs::path(l.dir("inst/games")) / "skyfront").string();
    const std::string installed = l.dir("inst/share/games/skyfront");
    // A build tree: checkout/build/bin/skyfront with checkout/assets.
    const std::string builtExe = (fs::path(l.dir("co/build/bin")) / "skyfront").string();
    const std::string checkout = l.dir("co/assets");
    // A program with neither next to it.
    const std::string loneExe = (fs::path(l.dir("lone/bin")) / "skyfront").string();

    struct Case {
        const char* what;
        std::string given;
        const char* env;
        std::string exe;
        std::string want;
    } cases[] = {
        {"--assets before everything", "/x/given", "/x/env", installedExe, "/x/given"},
        {"SKYFRONT_ASSETS before the program's place", "", "/x/env", installedExe, "/x/env"},
        {"an empty SKYFRONT_ASSETS counts as unset", "", "", installedExe, installed},
        {"installed layout", "", nullptr, installedExe, installed},
        {"build tree", "", nullptr, builtExe, checkout},
        {"nothing next to the program", "", nullptr, loneExe, "assets"},
        {"program path unknown", "", nullptr, "", "assets"},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::findAssetRootFrom(c.given, c.env, c.exe), c.want) << c.what;

    // Both layouts next to one program: the installed one wins.
    const std::string bothExe = (fs::path(l.dir("both/a/b")) / "skyfront").string();
    l.dir("both/assets");
    const std::string bothInstalled = l.dir("both/a/share/games/skyfront");
    EXPECT_EQ(eng::findAssetRootFrom("", nullptr, bothExe), bothInstalled);
}

} // namespace
