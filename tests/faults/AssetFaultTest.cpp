// Missing and broken assets: a copy of assets/ with one thing broken, the whole game run
// headless (drawing offscreen) through the screens that use it with the remote keys
// alone, and exactly one log line that names the broken thing, no other warning, and
// the game still answering keys at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "shell/GameRuntime.h"
#include "shell/Globals.h"
#include "shell/KeyEntries.h"
#include "tests/support/TestTempDir.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// The <dict> of frame `name` in a sheet: [begin of "<key>name</key>", end of its "</dict>").
std::pair<std::size_t, std::size_t> frameEntry(const std::string& plist, const std::string& name) {
    const std::size_t key = plist.find("<key>" + name + "</key>");
    if (key == std::string::npos) return {std::string::npos, std::string::npos};
    const std::size_t close = plist.find("</dict>", key);
    return {key, close + 7};
}

// Takes a frame out of a sheet.
void deleteFrame(const fs::path& plist, const std::string& name) {
    std::string text = readAll(plist);
    auto [a, b] = frameEntry(text, name);
    ASSERT_NE(a, std::string::npos) << name << " not in " << plist;
    text.erase(a, b - a);
    writeAll(plist, text);
}

// Gives a frame a rectangle outside its sheet's picture.
void badRectangle(const fs::path& plist, const std::string& name) {
    std::string text = readAll(plist);
    auto [a, b] = frameEntry(text, name);
    ASSERT_NE(a, std::string::npos) << name << " not in " << plist;
    const std::string tag = "<key>frame</key><string>";
    const std::size_t s = text.find(tag, a);
    ASSERT_LT(s, b);
    const std::size_t v = s + tag.size();
    const std::size_t e = text.find("</string>", v);
    text.replace(v, e - v, "{{30000,30000},{64,64}}");
    writeAll(plist, text);
}

// Keeps the first third of a file.
void truncateFile(const fs::path& p) {
    const std::string text = readAll(p);
    ASSERT_GT(text.size(), 100u);
    writeAll(p, text.substr(0, text.size() / 3));
}

class AssetFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        eng::setFixedDate({2026, 12, 23});
        dir_ = testsupport::freshTestDir("faults");
        assets_ = dir_ / "assets";
        fs::copy(fs::path(SKYFRONT_SOURCE_DIR) / "assets", assets_, fs::copy_options::recursive);
    }
    void TearDown() override {
        skyfront::stopGame();
        // Caches outlive a game: the broken copy's entries must not reach the next test.
        eng::SpriteFrameCache::instance().removeAll();
        eng::TextureCache::instance().removeAll();
        eng::clearFixedDate();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void start() {
        eng::SpriteFrameCache::instance().removeAll();
        eng::TextureCache::instance().removeAll();
        skyfront::RuntimeOptions o;
        o.assetDir = assets_.string();
        o.storePath = (dir_ / "profile.sqlite").string();
        o.offscreen = true; // every picture is drawn (a quarter-size target keeps it quick)
        o.width = 640;
        o.height = 360;
        o.seed = 11;
        eng::clearLogHistory();
        ASSERT_TRUE(skyfront::startGame(o));
    }

    static void frames(int n) { skyfront::runFrames(n); }
    static void key(HostKey k) { sendHostKey(k); }
    static void arrow(HostKey press) {
        key(press);
        key(static_cast<HostKey>(static_cast<int>(press) + 4));
    }

    // Logo, the menu and its three panels, the day's reward, stage select, plane select
    // with the membership panel, upgrades, a battle with fire, bomb, charge shot and a
    // pause, giving up, and back to the menu.
    void journey() {
        frames(130); // logo
        ASSERT_EQ(jiemianID, screenid::mainMenu);
        key(HostKey::Enter); // reveal
        frames(10);
        arrow(HostKey::Left1);
        key(HostKey::Enter); // help
        frames(5);
        EXPECT_EQ(jiemianID, screenid::help);
        key(HostKey::Enter);
        frames(5);
        arrow(HostKey::Right1);
        arrow(HostKey::Right1);
        key(HostKey::Enter); // settings
        frames(5);
        EXPECT_EQ(jiemianID, screenid::settings);
        key(HostKey::Back);
        frames(5);
        arrow(HostKey::Right1);
        key(HostKey::Enter); // about
        frames(5);
        EXPECT_EQ(jiemianID, screenid::about);
        key(HostKey::Back);
        frames(5);
        // Back to "start": about is right of settings, start two to the left.
        while (jiemianID == screenid::mainMenu && !startFocused()) {
            arrow(HostKey::Left1);
            if (++guard_ > 10) break;
        }
        key(HostKey::Enter); // start
        frames(2);
        EXPECT_EQ(jiemianID, screenid::dailyReward);
        key(HostKey::Enter); // claim
        frames(120);
        EXPECT_EQ(jiemianID, screenid::stageSelect);
        key(HostKey::Enter); // stage 1
        frames(10);
        EXPECT_EQ(jiemianID, screenid::planeSelect);
        key(HostKey::Enter); // to the buttons row (membership)
        key(HostKey::Enter); // the membership panel
        frames(10);
        EXPECT_EQ(jiemianID, screenid::vip);
        key(HostKey::Back);
        frames(5);
        EXPECT_EQ(jiemianID, screenid::planeSelect);
        arrow(HostKey::Right1);
        key(HostKey::Enter); // launch
        frames(40);
        EXPECT_EQ(jiemianID, screenid::upgrade);
        arrow(HostKey::Up1); // "next"
        key(HostKey::Enter);
        frames(5);
        EXPECT_EQ(jiemianID, screenid::battle);
        // Battle: fly about, fire, a bomb and the charge shot.
        for (int i = 0; i < 6; ++i) {
            key(i % 2 ? HostKey::Left1 : HostKey::Right1);
            frames(30);
            key(i % 2 ? HostKey::Left2 : HostKey::Right2);
            if (i == 2) key(HostKey::YinUp);
            if (i == 3) key(HostKey::YinDown);
            if (i == 4) key(HostKey::ShouB);
            frames(30);
        }
        key(HostKey::Back); // pause
        frames(5);
        EXPECT_EQ(jiemianID, screenid::pause);
        key(HostKey::Enter); // continue
        frames(60);
        EXPECT_EQ(jiemianID, screenid::battle);
        key(HostKey::Back);
        frames(2);
        arrow(HostKey::Down1);
        key(HostKey::Enter); // give up
        frames(5);
        EXPECT_EQ(jiemianID, screenid::stageSelect);
        key(HostKey::Back);
        frames(5);
        EXPECT_EQ(jiemianID, screenid::mainMenu); // the game still answers keys
    }

    static bool startFocused();

    // Lines of the log that mention `what`.
    // Warning and error lines naming `what` (debug and info lines may repeat a fault
    // already said).
    static int linesWith(const std::string& what) {
        int n = 0;
        for (const std::string& l : eng::logHistory())
            n += (l.rfind("WARN", 0) == 0 || l.rfind("ERROR", 0) == 0) && l.find(what) != std::string::npos ? 1 : 0;
        return n;
    }
    static std::string warnings() {
        std::string out;
        for (const std::string& l : eng::logHistory())
            if (l.rfind("WARN", 0) == 0 || l.rfind("ERROR", 0) == 0) out += "  " + l + "\n";
        return out;
    }

    fs::path dir_, assets_;
    int guard_ = 0;
};

} // namespace

#include "screens/MenuLayer.h"
#include "shell/Global.h"

bool AssetFaultTest::startFocused() {
    MenuLayer* m = Singleton<Global>::instance()->p_MenuLayer;
    return m && m->selectIndex == 3;
}

namespace {

TEST_F(AssetFaultTest, IntactAssetsLogNoWarning) {
    start();
    journey();
    EXPECT_EQ(eng::logWarningCount(), 0) << warnings();
}

struct Fault {
    const char* name;
    std::function<void(const fs::path&)> breakIt;
    const char* expectedLine; // the one line that must appear (a part of it); a frame taken
                              // out of a sheet shows as a picture: screens fall back from
                              // the frame to a file of the same name
    const char* mentions;     // what no other line may name
};

TEST_F(AssetFaultTest, EachBrokenAssetGivesOneLineAndTheGameGoesOn) {
    const Fault faults[] = {
        {"deleted menu frame", [](const fs::path& a) { deleteFrame(a / "mainlayer.plist", "menu_bangzhu.png"); },
         "missing picture: menu_bangzhu.png", "menu_bangzhu.png"},
        {"deleted battle frame", [](const fs::path& a) { deleteFrame(a / "mainlayer.plist", "yun1.png"); },
         "missing picture: yun1.png", "yun1.png"},
        {"truncated sheet picture", [](const fs::path& a) { truncateFile(a / "zd/pzd.png"); },
         "missing picture: zd/pzd.png (refused: truncated PNG", "pzd"},
        {"truncated battle picture", [](const fs::path& a) { truncateFile(a / "xulitiao.png"); },
         "missing picture: xulitiao.png (refused: truncated PNG", "xulitiao.png"},
        {"truncated menu background", [](const fs::path& a) { truncateFile(a / "main.jpg"); },
         "missing picture: main.jpg (refused: truncated JPEG", "main.jpg"},
        {"truncated main sheet picture", [](const fs::path& a) { truncateFile(a / "mainlayer.png"); },
         "missing picture: mainlayer.png (refused: truncated PNG", "mainlayer.png"},
        {"truncated main sheet", [](const fs::path& a) { truncateFile(a / "mainlayer.plist"); },
         "sprite sheet mainlayer.plist not loaded", "mainlayer"},
        {"missing digit strip", [](const fs::path& a) { fs::remove(a / "WinOrLoseLayer/shuzi.png"); },
         "missing picture: WinOrLoseLayer/shuzi.png", "shuzi.png"},
        {"bad rectangle", [](const fs::path& a) { badRectangle(a / "mainlayer.plist", "yun1.png"); },
         "frame yun1.png skipped", "yun1.png"},
        {"missing sheet", [](const fs::path& a) { fs::remove(a / "txes.plist"); }, "missing file: txes.plist",
         "txes"},
        {"missing click sound", [](const fs::path& a) { fs::remove(a / "sound/sure2.mp3"); },
         "cannot play sound sound/sure2.mp3", "sure2.mp3"},
        {"missing battle music", [](const fs::path& a) { fs::remove(a / "sound/game.mp3"); },
         "game.mp3", "game.mp3"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        skyfront::stopGame();
        std::error_code ec;
        fs::remove_all(assets_, ec);
        fs::remove(dir_ / "profile.sqlite", ec);
        fs::copy(fs::path(SKYFRONT_SOURCE_DIR) / "assets", assets_, fs::copy_options::recursive);
        f.breakIt(assets_);
        guard_ = 0;
        start();
        journey();
        EXPECT_EQ(linesWith(f.expectedLine), 1) << warnings();
        EXPECT_EQ(linesWith(f.mentions), 1) << warnings();
        EXPECT_EQ(eng::logWarningCount(), 1) << warnings();
    }
}

} // namespace
