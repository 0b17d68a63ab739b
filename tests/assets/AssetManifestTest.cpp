// Every asset the game names, checked through the engine that will load it: pictures
// decode in the texture cache, sheet frames resolve in the sprite-frame cache with a
// rectangle inside their texture, the sizes the layout depends on hold, sounds decode
// as MP3 through the audio backend and the bundled font opens.
//
// The list is tests/fixtures/asset_manifest.txt. Each test walks one kind of entry and
// reports every failing name at once, so one run shows everything that is missing.
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

namespace {

struct Entry {
    int line = 0;
    std::string kind;  // file, sheet, frame, sound, font
    std::string path;  // asset name (the plist for sheet / frame)
    std::string frame; // frame name (frame only)
    int w = 0, h = 0;  // enforced size, 0 when free
    std::string where() const { return "line " + std::to_string(line) + ": " + kind + " " + path +
                                       (frame.empty() ? "" : " " + frame); }
};

bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    try {
        std::size_t a = 0, b = 0;
        w = std::stoi(s.substr(0, x), &a);
        h = std::stoi(s.substr(x + 1), &b);
        return a == x && b == s.size() - x - 1 && w > 0 && h > 0;
    } catch (...) {
        return false;
    }
}

// Reads the manifest; malformed lines go to `errors` so a typo there fails the run
// instead of silently dropping an entry.
std::vector<Entry> readManifest(std::vector<std::string>& errors) {
    std::ifstream in(std::string(SKYFRONT_SOURCE_DIR) + "/tests/fixtures/asset_manifest.txt");
    std::vector<Entry> out;
    if (!in) {
        errors.push_back("cannot read tests/fixtures/asset_manifest.txt");
        return out;
    }
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        std::vector<std::string> f;
        for (std::string w; ss >> w;) f.push_back(w);
        if (f.empty()) continue;
        Entry e;
        e.line = n;
        e.kind = f[0];
        std::size_t sizeAt = 0;
        bool ok = true;
        if (e.kind == "file" && (f.size() == 2 || f.size() == 3)) {
            e.path = f[1];
            sizeAt = 2;
        } else if (e.kind == "frame" && (f.size() == 3 || f.size() == 4)) {
            e.path = f[1];
            e.frame = f[2];
            sizeAt = 3;
        } else if ((e.kind == "sheet" || e.kind == "sound" || e.kind == "font") && f.size() == 2) {
            e.path = f[1];
        } else {
            ok = false;
        }
        if (ok && sizeAt && f.size() > sizeAt) ok = parseSize(f[sizeAt], e.w, e.h);
        if (!ok) {
            errors.push_back("line " + std::to_string(n) + ": malformed entry '" + line + "'");
            continue;
        }
        out.push_back(e);
    }
    return out;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += "\n  " + x;
    return s;
}

std::string sizeText(float w, float h) {
    return std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h));
}

// Folder part of an asset name ("npc/enemys.plist" -> "npc/").
std::string folderOf(const std::string& name) {
    auto slash = name.rfind('/');
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

class AssetManifest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        const char* env = std::getenv("SKYFRONT_ASSETS");
        eng::FileUtils::instance().setAssetRoot(env && *env ? env : std::string(SKYFRONT_SOURCE_DIR) + "/assets");
        eng::setLogQuiet(true);
    }
    static void TearDownTestSuite() {
        eng::SpriteFrameCache::instance().removeAll();
        eng::TextureCache::instance().removeAll();
        eng::AudioService::instance().end();
        eng::AutoreleasePool::instance().drain();
    }
    void SetUp() override {
        entries_ = readManifest(manifestErrors_);
        ASSERT_TRUE(manifestErrors_.empty()) << joined(manifestErrors_);
    }
    std::vector<Entry> of(const std::string& kind) const {
        std::vector<Entry> v;
        for (const Entry& e : entries_)
            if (e.kind == kind) v.push_back(e);
        return v;
    }
    std::vector<Entry> entries_;
    std::vector<std::string> manifestErrors_;
};

TEST_F(AssetManifest, ListsEveryKind) {
    // A manifest that lost a whole section would make the tests below pass vacuously.
    EXPECT_GE(of("file").size(), 18u); // at least the nine stages' two backgrounds
    EXPECT_EQ(of("sheet").size(), 6u);
    EXPECT_GT(of("frame").size(), 100u);
    EXPECT_GE(of("sound").size(), 23u);
    EXPECT_EQ(of("font").size(), 1u);
    std::set<std::string> seen;
    std::vector<std::string> dups;
    for (const Entry& e : entries_)
        if (!seen.insert(e.kind + " " + e.path + " " + e.frame).second) dups.push_back(e.where());
    EXPECT_TRUE(dups.empty()) << "listed twice:" << joined(dups);
}

TEST_F(AssetManifest, PicturesDecodeAtTheirSizes) {
    std::vector<std::string> bad;
    for (const Entry& e : of("file")) {
        if (!eng::FileUtils::instance().exists(e.path)) {
            bad.push_back(e.where() + ": no such file");
            continue;
        }
        eng::Texture2D* t = eng::TextureCache::instance().addImage(e.path);
        if (!t) {
            bad.push_back(e.where() + ": does not decode");
            continue;
        }
        eng::Size s = t->getContentSize();
        if (s.width <= 0 || s.height <= 0) bad.push_back(e.where() + ": empty picture");
        if (e.w && (static_cast<int>(s.width) != e.w || static_cast<int>(s.height) != e.h))
            bad.push_back(e.where() + ": is " + sizeText(s.width, s.height) + ", wants " + sizeText(e.w, e.h));
        // Big backgrounds are dropped again so the test does not hold every stage at once.
        eng::TextureCache::instance().removeTextureForKey(e.path);
    }
    EXPECT_TRUE(bad.empty()) << bad.size() << " bad pictures:" << joined(bad);
}

TEST_F(AssetManifest, SheetFramesResolveInsideTheirTextures) {
    auto& frames = eng::SpriteFrameCache::instance();
    auto& files = eng::FileUtils::instance();
    std::vector<std::string> bad;
    // Frame names of each sheet as its plist declares them.
    std::map<std::string, std::set<std::string>> declared;
    std::map<std::string, std::string> texOfSheet;
    std::map<std::string, std::string> sheetOfFrame; // to catch a name two sheets share

    for (const Entry& e : of("sheet")) {
        std::string text;
        eng::PlistSheet sheet;
        std::string why;
        if (!files.readFile(e.path, text)) {
            bad.push_back(e.where() + ": no such file");
            continue;
        }
        if (!eng::parseSpriteSheetPlist(text, sheet, &why)) {
            bad.push_back(e.where() + ": does not parse: " + why);
            continue;
        }
        std::string tex = sheet.textureFileName.empty()
                              ? e.path.substr(0, e.path.size() - 6) + ".png"
                              : folderOf(e.path) + sheet.textureFileName;
        texOfSheet[e.path] = tex;
        if (!files.exists(tex)) bad.push_back(e.where() + ": its texture " + tex + " is missing");
        for (const eng::PlistFrame& f : sheet.frames) {
            declared[e.path].insert(f.name);
            auto [it, fresh] = sheetOfFrame.emplace(f.name, e.path);
            if (!fresh) bad.push_back(e.where() + ": frame " + f.name + " is also in " + it->second);
        }
        eng::clearLogHistory();
        if (!frames.addSpriteFramesWithFile(e.path)) {
            bad.push_back(e.where() + ": the sprite-frame cache refuses it");
            continue;
        }
        // Skipped frames (bad rectangles) and a missing texture each leave a log line.
        for (const std::string& l : eng::logHistory()) bad.push_back(e.where() + ": loading logged '" + l + "'");
    }

    for (const Entry& e : of("frame")) {
        if (!texOfSheet.count(e.path)) {
            bad.push_back(e.where() + ": its sheet is not listed or did not load");
            continue;
        }
        if (!declared[e.path].count(e.frame)) {
            bad.push_back(e.where() + ": not in the sheet");
            continue;
        }
        eng::SpriteFrame* f = frames.spriteFrameByName(e.frame);
        if (!f || !f->getTexture()) {
            bad.push_back(e.where() + ": not in the sprite-frame cache");
            continue;
        }
        if (f->getTexture()->name() != texOfSheet[e.path])
            bad.push_back(e.where() + ": cached with texture " + f->getTexture()->name());
        const eng::Rect& r = f->getRect();
        // A rotated frame covers its height across and its width down the texture.
        float across = f->isRotated() ? r.size.height : r.size.width;
        float down = f->isRotated() ? r.size.width : r.size.height;
        const eng::Texture2D* t = f->getTexture();
        if (r.size.width <= 0 || r.size.height <= 0)
            bad.push_back(e.where() + ": empty rectangle");
        else if (r.origin.x < 0 || r.origin.y < 0 || r.origin.x + across > t->pixelsWide() ||
                 r.origin.y + down > t->pixelsHigh())
            bad.push_back(e.where() + ": rectangle " + sizeText(across, down) + " at " +
                          sizeText(r.origin.x, r.origin.y) + " leaves the " +
                          sizeText(t->pixelsWide(), t->pixelsHigh()) + " texture");
        if (e.w) {
            // The size a sprite of this frame takes: the untrimmed size when the sheet
            // gives one, else the rectangle.
            eng::Size s = f->getOriginalSize();
            if (s.width <= 0 || s.height <= 0) s = r.size;
            if (static_cast<int>(s.width) != e.w || static_cast<int>(s.height) != e.h)
                bad.push_back(e.where() + ": is " + sizeText(s.width, s.height) + ", wants " + sizeText(e.w, e.h));
        }
    }
    EXPECT_TRUE(bad.empty()) << bad.size() << " problems:" << joined(bad);
}

// True when the bytes start (after an optional ID3v2 tag) with an MPEG audio frame
// header of layer III.
bool looksLikeMp3(const std::string& b) {
    std::size_t at = 0;
    if (b.size() >= 10 && b.compare(0, 3, "ID3") == 0) {
        std::size_t tag = (static_cast<std::size_t>(b[6] & 0x7f) << 21) | ((b[7] & 0x7f) << 14) |
                          ((b[8] & 0x7f) << 7) | (b[9] & 0x7f);
        at = 10 + tag;
    }
    if (b.size() < at + 4) return false;
    auto u = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    bool sync = u(at) == 0xff && (u(at + 1) & 0xe0) == 0xe0;
    bool layer3 = ((u(at + 1) >> 1) & 0x3) == 0x1;
    bool version = ((u(at + 1) >> 3) & 0x3) != 0x1; // 01 is reserved
    bool bitrate = (u(at + 2) >> 4) != 0xf && (u(at + 2) >> 4) != 0;
    bool rate = ((u(at + 2) >> 2) & 0x3) != 0x3;
    return sync && layer3 && version && bitrate && rate;
}

TEST_F(AssetManifest, SoundsDecodeAsMp3) {
    auto& audio = eng::AudioService::instance();
    ASSERT_TRUE(audio.init()) << "audio backend did not open (SDL_AUDIODRIVER=" << SDL_GetCurrentAudioDriver() << ")";
    std::vector<std::string> bad;
    for (const Entry& e : of("sound")) {
        std::string bytes;
        if (!eng::FileUtils::instance().readFile(e.path, bytes)) {
            bad.push_back(e.where() + ": no such file");
            continue;
        }
        if (!looksLikeMp3(bytes)) bad.push_back(e.where() + ": not an MPEG layer III file");
        if (!audio.canDecode(e.path)) bad.push_back(e.where() + ": the audio backend cannot decode it");
    }
    EXPECT_TRUE(bad.empty()) << bad.size() << " bad sounds:" << joined(bad);
}

TEST_F(AssetManifest, FontOpensAndRenders) {
    bool started = TTF_WasInit() == 0;
    ASSERT_EQ(started ? TTF_Init() : 0, 0) << TTF_GetError();
    std::vector<std::string> bad;
    for (const Entry& e : of("font")) {
        std::string full = eng::FileUtils::instance().fullPath(e.path);
        TTF_Font* f = full.empty() ? nullptr : TTF_OpenFont(full.c_str(), 24);
        if (!f) {
            bad.push_back(e.where() + ": does not open: " + TTF_GetError());
            continue;
        }
        int w = 0, h = 0;
        if (TTF_SizeUTF8(f, "Skyfront 0123456789", &w, &h) != 0 || w <= 0 || h <= 0)
            bad.push_back(e.where() + ": measures no text");
        SDL_Color white{255, 255, 255, 255};
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, "Helvetica", white);
        if (!s || s->w <= 0) bad.push_back(e.where() + ": renders nothing");
        SDL_FreeSurface(s);
        TTF_CloseFont(f);
    }
    if (started) TTF_Quit();
    EXPECT_TRUE(bad.empty()) << joined(bad);
}

} // namespace
