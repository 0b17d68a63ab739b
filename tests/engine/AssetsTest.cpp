// Asset root, texture cache, sprite-sheet plists and animations.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngbTestUtil.h"
#include "engine/assets/Animation.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"

using namespace eng;
using engtest::fixture;

namespace {

// Gives each test its own scratch folder as the asset root, holding copies of the plist fixtures
// and two pictures. FileUtils and the frame, animation and texture caches are process-wide
// singletons, so SetUp redirects the root and TearDown empties the caches and puts the old root
// back. Without that, a frame or texture cached by one test would answer a lookup in the next. The
// tests read results through those singletons and count log lines to prove that a fault is
// reported once.
class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogQuiet(true);
        oldRoot_ = FileUtils::instance().assetRoot();
        FileUtils::instance().setAssetRoot(dir_.path());
        std::filesystem::create_directories(dir_.file("npc"));
        for (const char* f : {"sheet.plist", "badrects.plist", "oldform.plist", "malformed.plist"})
            engtest::copyFile(fixture(f), dir_.file(std::string("npc/") + f));
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so a
        // test never starts with half its pictures.
        ASSERT_TRUE(engtest::writeSheetPng(dir_.file("npc/sheet.png")));
        ASSERT_TRUE(engtest::writeSheetPng(dir_.file("npc/oldform.png")));
        // Cleared last, so tests that check an exact logWarningCount() without clearing first
        // count only their own lines.
        clearLogHistory();
    }
    void TearDown() override {
        // The caches let go first and the pool is drained after them, so objects that a test made
        // with create() and left to the pool do not live on into the next test.
        SpriteFrameCache::instance().removeAll();
        AnimationCache::instance().removeAll();
        TextureCache::instance().removeAll();
        AutoreleasePool::instance().drain();
        FileUtils::instance().setAssetRoot(oldRoot_);
    }
    engtest::ScratchDir dir_;
    std::string oldRoot_;
};

TEST_F(AssetsTest, FullPathStaysUnderTheRoot) {
    FileUtils& fu = FileUtils::instance();
    EXPECT_EQ(fu.fullPath("npc/sheet.plist"), dir_.path() + "/npc/sheet.plist");
    // The rule looks at the components of the name, not at where the path ends up: "npc/.." would
    // only lead back to the root and is refused all the same. Absolute names and the empty name
    // are refused too.
    struct { const char* name; } refused[] = {{"/etc/passwd"}, {"../secret.png"}, {"npc/../../x"}, {"npc/.."},
                                              {".."}, {""}};
    for (auto& c : refused) {
        clearLogHistory();
        EXPECT_EQ(fu.fullPath(c.name), "") << c.name;
        // Read before exists() is called, so the one line counted is the one from fullPath().
        EXPECT_EQ(logWarningCount(), 1) << c.name;
        EXPECT_FALSE(fu.exists(c.name)) << c.name;
    }
    // ".." inside a longer component is an ordinary name.
    EXPECT_EQ(fu.fullPath("npc/a..b.png"), dir_.path() + "/npc/a..b.png");
    std::string bytes;
    EXPECT_TRUE(fu.readFile("npc/sheet.plist", bytes));
    // Compared with the original fixture rather than the scratch copy, so both the copy and the
    // read must keep every byte.
    EXPECT_EQ(bytes, engtest::readFile(fixture("sheet.plist")));
    EXPECT_FALSE(fu.readFile("npc/none.plist", bytes));
    EXPECT_TRUE(fu.exists("npc/sheet.png"));
    EXPECT_FALSE(fu.exists("npc")); // a folder is not an asset
}

TEST_F(AssetsTest, TextureLoadsOnceAsRgbaAndMissingLogsOnce) {
    TextureCache& tc = TextureCache::instance();
    Texture2D* t = tc.addImage("npc/sheet.png");
    ASSERT_NE(t, nullptr);
    // The second request must give the same object and leave the count at 1: the name is the key,
    // and the file is not turned into a second texture.
    EXPECT_EQ(tc.addImage("npc/sheet.png"), t);
    EXPECT_EQ(tc.count(), 1u);
    EXPECT_EQ(t->pixelsWide(), 64);
    EXPECT_EQ(t->pixelsHigh(), 32);
    // RGBA32 is SDL's name for the byte order R, G, B, A in memory on either endianness. Code that
    // compares or reads pixels can therefore count on four bytes each.
    EXPECT_EQ(t->surface()->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));

    // The eight signature bytes of a PNG are right but no chunk follows, so the file exists and
    // looks like a picture at its start, yet cannot be loaded.
    engtest::writeFile(dir_.file("npc/broken.png"), "\x89PNG\r\n\x1a\n not really");
    // Three rounds over two bad names make six failed requests, but only two log lines may come of
    // them. The cache has to remember a failure by name, or a game asking each frame would flood
    // the log.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tc.addImage("npc/nothere.png"), nullptr);
        EXPECT_EQ(tc.addImage("npc/broken.png"), nullptr);
    }
    EXPECT_EQ(engtest::logLinesWith("missing picture: npc/nothere.png"), 1);
    EXPECT_EQ(engtest::logLinesWith("missing picture: npc/broken.png"), 1);
    EXPECT_EQ(logWarningCount(), 2);
    AutoreleasePool::instance().drain();
    EXPECT_EQ(tc.textureForKey("npc/sheet.png"), t); // the cache keeps it alive
}

// Pictures decoded ahead of need: the texture comes at once with the header's size and
// draws the same pixels as a picture loaded the plain way, whether workers, the frames
// between (one core) or the first draw decoded it; a file broken inside (its header and
// chunks intact) still gives one line, and its texture draws nothing.
TEST_F(AssetsTest, PrefetchedPicturesMatchPlainLoadsAndReportFaultsOnce) {
    SDL_Surface* sheet = engtest::makeSheetSurface();
    // IMG_SaveJPG returns 0 on success. JPEG loses detail, so the prefetched copy is later
    // compared with a plain load of the same JPEG and not with the PNG.
    ASSERT_EQ(IMG_SaveJPG(sheet, dir_.file("npc/sheet.jpg").c_str(), 90), 0);
    SDL_FreeSurface(sheet);
    std::string png = engtest::readFile(dir_.file("npc/sheet.png"));
    const std::size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // A PNG chunk is a four-byte big-endian length, a four-byte type, the data and a checksum, so
    // the length stands just before "IDAT". Bytes 00 00 01 2C would give 300. Each char goes
    // through uint8_t first, because a signed char of 0x80 or more would spread its sign over the
    // higher bits.
    const std::size_t len = (std::size_t(std::uint8_t(png[idat - 4])) << 24) | (std::size_t(std::uint8_t(png[idat - 3])) << 16) |
                            (std::size_t(std::uint8_t(png[idat - 2])) << 8) | std::uint8_t(png[idat - 1]);
    std::string bad = png;
    // Data starts four bytes after the type's first letter. Only the data is overwritten: the size
    // in the header, which comes before IDAT, can still be read, so the fault shows up only when
    // the pixels are decoded.
    for (std::size_t i = 0; i < len; ++i) bad[idat + 4 + i] = '\xff'; // no zlib stream any more
    // The plain loads to compare with.
    TextureCache& tc = TextureCache::instance();
    // Loaded before any prefetch is asked for, and held by the cache through all three rounds, so
    // both pointers stay good as the reference.
    Texture2D* plainPng = tc.addImage("npc/sheet.png");
    Texture2D* plainJpg = tc.addImage("npc/sheet.jpg");
    ASSERT_TRUE(plainPng && plainJpg);
    auto samePixels = [](SDL_Surface* a, SDL_Surface* b) {
        if (!a || !b || a->w != b->w || a->h != b->h) return false;
        // Rows are compared one at a time because the pitch may include padding whose bytes mean
        // nothing. Width times 4 is the used part of an RGBA32 row. A null surface counts as
        // different, so a picture that was not decoded fails the check.
        for (int y = 0; y < a->h; ++y)
            if (std::memcmp(static_cast<char*>(a->pixels) + y * a->pitch, static_cast<char*>(b->pixels) + y * b->pitch,
                            std::size_t(a->w) * 4) != 0)
                return false;
        return true;
    };
    // With one core nothing decodes in the background and the order is fixed, so the stricter
    // checks below run only in that round. With 2 and 8 the outcome depends on how far the workers
    // have come.
    for (unsigned cores : {1u, 2u, 8u}) {
        SCOPED_TRACE(cores);
        // Names of this round's own (a fault is reported once per name).
        const std::string k = std::to_string(cores), aPng = "npc/a" + k + ".png", aJpg = "npc/a" + k + ".jpg",
                          badPng = "npc/bad" + k + ".png", none = "npc/none" + k + ".png";
        engtest::copyFile(dir_.file("npc/sheet.png"), dir_.file(aPng));
        engtest::copyFile(dir_.file("npc/sheet.jpg"), dir_.file(aJpg));
        engtest::writeFile(dir_.file(badPng), bad);
        clearLogHistory();
        tc.setPrefetchCores(cores);
        tc.prefetch({aPng, aJpg, badPng, none});
        if (cores == 1) {
            // One call decodes one picture. After it the PNG is ready, while the JPEG and the
            // broken file still wait, which lets this round cover both the decoding between frames
            // and the decoding at first draw.
            EXPECT_TRUE(tc.decodeAhead()); // one between two frames: the first
        }
        Texture2D* a = tc.addImage(aPng);
        Texture2D* j = tc.addImage(aJpg);
        ASSERT_TRUE(a && j);
        EXPECT_EQ(a->getContentSize(), Size(64, 32));
        // Checked before anything is drawn. In the one-core round the JPEG has no pixels yet, so
        // its 64 by 32 can only come from the file's header.
        EXPECT_EQ(j->getContentSize(), Size(64, 32));
        Texture2D* b = tc.addImage(badPng); // null when a worker has finished it already
        if (cores == 1) {
            ASSERT_NE(b, nullptr); // still waiting: found broken when drawn
        }
        EXPECT_EQ(tc.addImage(none), nullptr);
        // Drawn: what still waits is decoded now.
        std::unique_ptr<OffscreenRenderer> r(OffscreenRenderer::create(64, 64));
        ASSERT_NE(r, nullptr);
        r->beginFrame({0, 0, 0});
        // b is null if a worker found the fault before addImage() was called, and is then left
        // out. Otherwise drawing it is what brings the fault to light.
        for (Texture2D* t : {a, j, b}) {
            if (!t) continue;
            RefPtr<Sprite> s(Sprite::createWithTexture(t));
            s->setPosition(32, 16);
            s->visit(*r, Affine{});
        }
        r->endFrame();
        if (cores == 1) {
            EXPECT_FALSE(tc.decodeAhead()); // the draw took the others
        }
        EXPECT_TRUE(samePixels(a->surface(), plainPng->surface()));
        EXPECT_TRUE(samePixels(j->surface(), plainJpg->surface()));
        if (b) {
            // A texture handed out before its fault was known stays a valid object. It has no
            // surface and says so through pixelsFailed().
            EXPECT_EQ(b->surface(), nullptr);
            EXPECT_TRUE(b->pixelsFailed());
        }
        // The same single line is due whether a worker or the draw found the fault, and the
        // missing file adds one more, hence 2 in all.
        EXPECT_EQ(engtest::logLinesWith("missing picture: " + badPng), 1);
        EXPECT_EQ(engtest::logLinesWith("missing picture: " + none), 1);
        EXPECT_EQ(logWarningCount(), 2);
        // Asked for again (the same stage played again): the same textures, nothing decoded.
        tc.prefetch({aPng, aJpg});
        EXPECT_FALSE(tc.decodeAhead());
        EXPECT_EQ(tc.addImage(aPng), a);
        EXPECT_EQ(tc.addImage(aJpg), j);
    }
    // The cache outlives this test, so the core count of the last round must not carry over to the
    // tests after it.
    tc.setPrefetchCores(0);
}

// A picture by name is the loaded frame of that name, else the file; a missing one is an
// empty sprite however often it is asked for, with one log line.
TEST_F(AssetsTest, PictureByNameIsTheFrameElseTheFileElseEmpty) {
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("npc/oldform.plist"));
    Sprite* frame = Sprite::createWithFrameOrFile("old.png");
    ASSERT_NE(frame, nullptr);
    // The texture tells which way the lookup went: "old.png" exists only as a frame in the sheet,
    // so its sprite shares the sheet's picture and shows just an 8 by 4 part of it.
    EXPECT_EQ(frame->getTexture(), TextureCache::instance().textureForKey("npc/oldform.png"));
    EXPECT_EQ(frame->getTextureRect(), Rect(0, 16, 8, 4));
    Sprite* file = Sprite::createWithFrameOrFile("npc/sheet.png");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getTexture(), TextureCache::instance().textureForKey("npc/sheet.png"));
    for (int i = 0; i < 3; ++i) {
        Sprite* none = Sprite::createWithFrameOrFile("npc/gone.png");
        // Callers get a sprite even when there is no picture, so they can use the result without a
        // null check; only the texture is null.
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none->getTexture(), nullptr);
    }
    EXPECT_EQ(engtest::logLinesWith("missing picture: npc/gone.png"), 1);
    EXPECT_EQ(logWarningCount(), 1);
}

TEST_F(AssetsTest, ParsesModernFormWithRotatedFrame) {
    PlistSheet sheet;
    std::string err;
    ASSERT_TRUE(parseSpriteSheetPlist(engtest::readFile(fixture("sheet.plist")), sheet, &err)) << err;
    EXPECT_EQ(sheet.textureFileName, "sheet.png");
    ASSERT_EQ(sheet.frames.size(), 3u);
    const PlistFrame& arrow = sheet.frames[1];
    EXPECT_EQ(arrow.name, "arrow.png");
    // The rectangle keeps the upright size, 8 by 4, although the picture is stored turned and so
    // takes up 4 by 8 pixels of the sheet. Code that cuts it out must swap the two when rotated is
    // set.
    EXPECT_EQ(arrow.rect, Rect(16, 0, 8, 4));
    EXPECT_TRUE(arrow.rotated);
    const PlistFrame& trimmed = sheet.frames[2];
    EXPECT_FALSE(trimmed.rotated);
    EXPECT_EQ(trimmed.offset, Vec2(1, -2));
    // The size before trimming. It is what a sprite of the frame reports as its content size, so
    // trimming a picture does not change its measure in the game.
    EXPECT_EQ(trimmed.sourceSize, Size(10, 8));

    // The exact form our asset tool writes.
    const char* tool = R"(<plist version="1.0"><dict><key>frames</key><dict>
  <key>boss1.png</key><dict><key>frame</key><string>{{2,2},{300,280}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{300,280}}</string><key>sourceSize</key><string>{300,280}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>size</key><string>{1024,1024}</string><key>textureFileName</key><string>enemys.png</string></dict></dict></plist>)";
    // The same PlistSheet is passed again on purpose: one frame afterwards, not four, shows that a
    // parse replaces the old contents.
    ASSERT_TRUE(parseSpriteSheetPlist(tool, sheet));
    ASSERT_EQ(sheet.frames.size(), 1u);
    EXPECT_EQ(sheet.frames[0].name, "boss1.png");
    EXPECT_EQ(sheet.frames[0].rect, Rect(2, 2, 300, 280));
    EXPECT_EQ(sheet.frames[0].sourceSize, Size(300, 280));
    EXPECT_EQ(sheet.textureFileName, "enemys.png");
}

TEST_F(AssetsTest, ParsesOlderIntegerForm) {
    SpriteFrameCache& fc = SpriteFrameCache::instance();
    ASSERT_TRUE(fc.addSpriteFramesWithFile("npc/oldform.plist")); // texture: npc/oldform.png
    SpriteFrame* f = fc.spriteFrameByName("old.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getRect(), Rect(0, 16, 8, 4));
    EXPECT_FALSE(f->isRotated());
    EXPECT_EQ(f->getOffset(), Vec2(0.5f, -1));
    EXPECT_EQ(f->getOriginalSize(), Size(10, 6));
    EXPECT_EQ(f->getTexture(), TextureCache::instance().textureForKey("npc/oldform.png"));
}

TEST_F(AssetsTest, MalformedPlistsAreRefused) {
    struct Case { const char* what; std::string text; } cases[] = {
        {"truncated XML", engtest::readFile(fixture("malformed.plist"))},
        {"not XML", "{{0,0},{8,8}}"},
        {"empty", ""},
        {"no frames", R"(<plist version="1.0"><dict><key>metadata</key><dict/></dict></plist>)"},
        {"frames not a dict", R"(<plist version="1.0"><dict><key>frames</key><string>x</string></dict></plist>)"},
        {"root is an array", R"(<plist version="1.0"><array/></plist>)"},
    };
    for (const Case& c : cases) {
        PlistSheet sheet;
        // Old contents are planted so that a refused parse must clear them. A caller that ignores
        // the result then finds an empty sheet rather than the previous one.
        sheet.textureFileName = "stale";
        std::string err;
        EXPECT_FALSE(parseSpriteSheetPlist(c.text, sheet, &err)) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
        EXPECT_TRUE(sheet.frames.empty() && sheet.textureFileName.empty()) << c.what;
    }
    clearLogHistory();
    EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile("npc/malformed.plist"));
    // A refused sheet is not marked as loaded and leaves no frames behind.
    EXPECT_FALSE(SpriteFrameCache::instance().isSheetLoaded("npc/malformed.plist"));
    EXPECT_EQ(engtest::logLinesWith("npc/malformed.plist"), 1);
    EXPECT_EQ(SpriteFrameCache::instance().count(), 0u);
}

TEST_F(AssetsTest, HostileFrameValuesAreSkipped) {
    auto frame = [](const char* name, const char* rect) {
        return std::string("<key>") + name + "</key><dict><key>frame</key><string>" + rect +
               "</string><key>rotated</key><false/></dict>";
    };
    // One good entry among six bad ones: a number too large for a float, a NaN, six numbers, three
    // numbers, words, and a key with no value. Each costs one warning and is skipped, and the
    // sheet as a whole is still accepted.
    std::string text = R"(<plist version="1.0"><dict><key>frames</key><dict>)" + frame("ok.png", "{{1,2},{3,4}}") +
                       frame("huge.png", "{{1e300,0},{8,8}}") + frame("nan.png", "{{nan,0},{8,8}}") +
                       frame("many.png", "{{0,0},{8,8},{9,9}}") + frame("few.png", "{{0,0},{8}}") +
                       frame("words.png", "{{a,b},{c,d}}") + "<key>dangling.png</key></dict></dict></plist>";
    PlistSheet sheet;
    ASSERT_TRUE(parseSpriteSheetPlist(text, sheet));
    ASSERT_EQ(sheet.frames.size(), 1u);
    EXPECT_EQ(sheet.frames[0].rect, Rect(1, 2, 3, 4));
    EXPECT_EQ(sheet.textureFileName, "");
    EXPECT_EQ(logWarningCount(), 6);
}

TEST_F(AssetsTest, BadRectanglesAreSkippedOneLineEach) {
    SpriteFrameCache& fc = SpriteFrameCache::instance();
    ASSERT_TRUE(fc.addSpriteFramesWithFile("npc/badrects.plist"));
    EXPECT_EQ(fc.count(), 1u);
    EXPECT_TRUE(fc.hasFrame("good.png"));
    // These entries do not stop the sheet from loading either. Five names with one line each
    // account for the total of 5, so nothing else may be logged.
    for (const char* bad : {"outside.png", "rotated-outside.png", "negative.png", "zero.png", "garbled.png"}) {
        EXPECT_FALSE(fc.hasFrame(bad)) << bad;
        EXPECT_EQ(engtest::logLinesWith(std::string("frame ") + bad + " skipped"), 1) << bad;
    }
    EXPECT_EQ(logWarningCount(), 5);
}

TEST_F(AssetsTest, SheetFramesShareTheTextureAndLoadOnce) {
    SpriteFrameCache& fc = SpriteFrameCache::instance();
    ASSERT_TRUE(fc.addSpriteFramesWithFile("npc/sheet.plist"));
    SpriteFrame* arrow = fc.spriteFrameByName("arrow.png");
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->isRotated());
    EXPECT_EQ(arrow->getRect(), Rect(16, 0, 8, 4));
    EXPECT_EQ(arrow->getOriginalSize(), Size(8, 4));
    EXPECT_EQ(arrow->getTexture(), TextureCache::instance().textureForKey("npc/sheet.png"));
    EXPECT_EQ(fc.spriteFrameByName("plain.png")->getTexture(), arrow->getTexture());
    // Pending releases are carried out now, so the reference count read next is a settled one and
    // can be compared after the second load.
    AutoreleasePool::instance().drain();

    int before = arrow->referenceCount();
    EXPECT_TRUE(fc.addSpriteFramesWithFile("npc/sheet.plist")); // no-op
    EXPECT_EQ(fc.spriteFrameByName("arrow.png"), arrow);
    // A second load that built or retained the frames again would show here as a changed count, or
    // above as another pointer.
    EXPECT_EQ(arrow->referenceCount(), before);
    EXPECT_EQ(fc.count(), 3u);

    clearLogHistory();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fc.spriteFrameByName("nosuch.png"), nullptr);
    EXPECT_EQ(fc.spriteFrameByName("other.png"), nullptr);
    EXPECT_EQ(engtest::logLinesWith("missing frame: nosuch.png"), 1);
    EXPECT_EQ(engtest::logLinesWith("missing frame: other.png"), 1);

    // A sheet whose picture is missing still registers its frames at full size, without a
    // texture: sprites of them keep their size (and so the game its rules) and draw
    // nothing. The picture's line is the only one.
    engtest::copyFile(fixture("sheet.plist"), dir_.file("npc/lonely.plist"));
    std::string text = engtest::readFile(dir_.file("npc/lonely.plist"));
    for (const char* name : {"plain", "arrow", "trimmed"}) {
        std::string from = std::string("<key>") + name + ".png", to = std::string("<key>lonely_") + name + ".png";
        // The keys are renamed because the cache is keyed by frame name alone and already holds
        // plain.png, arrow.png and trimmed.png from the first sheet.
        text.replace(text.find(from), from.size(), to);
    }
    // The closing tag is part of the search so that the value is found, but only the 9 characters
    // of "sheet.png" are replaced and the tag stays.
    text.replace(text.find("sheet.png</string>"), 9, "lonely.png");
    engtest::writeFile(dir_.file("npc/lonely.plist"), text);
    clearLogHistory();
    EXPECT_TRUE(fc.addSpriteFramesWithFile("npc/lonely.plist")); // wants npc/lonely.png
    SpriteFrame* lonely = fc.spriteFrameByName("lonely_trimmed.png");
    ASSERT_NE(lonely, nullptr);
    EXPECT_EQ(lonely->getTexture(), nullptr);
    Sprite* s = Sprite::createWithSpriteFrame(lonely);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(10, 8));
    // The batch asks for the same missing picture a second time, and that must not add a second
    // log line.
    SpriteBatchNode* batch = SpriteBatchNode::create("npc/lonely.png");
    ASSERT_NE(batch, nullptr);
    batch->addChild(s);
    auto r = std::unique_ptr<OffscreenRenderer>(OffscreenRenderer::create(64, 64));
    if (r) batch->visit(*r, Affine{}); // draws nothing, and does not fail
    EXPECT_EQ(engtest::logLinesWith("missing picture: npc/lonely.png"), 1);
    EXPECT_EQ(logWarningCount(), 1);
}

// The rotated frame is drawn upright: the same picture as the plain frame next to it.
TEST_F(AssetsTest, RotatedFrameDrawsUpright) {
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("npc/sheet.plist"));
    std::unique_ptr<OffscreenRenderer> r(OffscreenRenderer::create());
    ASSERT_NE(r, nullptr);
    RefPtr<Sprite> plain(Sprite::createWithSpriteFrameName("plain.png"));
    RefPtr<Sprite> arrow(Sprite::createWithSpriteFrameName("arrow.png"));
    ASSERT_TRUE(plain && arrow);
    EXPECT_EQ(arrow->getContentSize(), Size(8, 4));
    plain->setPosition(300, 300);
    arrow->setPosition(600, 300);
    for (Sprite* s : {plain.get(), arrow.get()}) s->setScale(10); // 80 x 40, centred
    r->beginFrame({0, 0, 0});
    plain->visit(*r, Affine{});
    arrow->visit(*r, Affine{});
    r->endFrame();
    // Both sprites take their frames from one sheet, so the renderer can draw them in a single
    // call.
    EXPECT_EQ(r->drawCallsLastFrame(), 1); // one texture
    for (float cx : {300.0f, 600.0f}) {
        SCOPED_TRACE(cx);
        // Takes offsets from the sprite's centre with y upwards and turns them into a pixel row
        // counted from the top of the 720-high target: y = 10 gives 720 - 310 = row 410.
        auto px = [&](float x, float y) { return r->pixel(static_cast<int>(cx + x), static_cast<int>(720 - (300 + y))); };
        // The sprite is 80 by 40, so offsets of 20 and 10 hit the middle of each quarter. Four
        // different colours tell a wrong turn or a mirrored picture from the right one.
        EXPECT_EQ(px(-20, 10), engtest::kRed);
        EXPECT_EQ(px(20, 10), engtest::kGreen);
        EXPECT_EQ(px(-20, -10), engtest::kBlue);
        EXPECT_EQ(px(20, -10), engtest::kOpaqueWhite);
        EXPECT_EQ(px(-38, 18), engtest::kRed); // near the corners
        EXPECT_EQ(px(38, -18), engtest::kOpaqueWhite);
        // Ten points is half the quarter's height and 20 the sprite's edge, so 25 must be
        // background. A frame left on its side would be 80 high and cover this point.
        EXPECT_EQ(px(0, 25), (Color4B{0, 0, 0, 255})); // nothing beyond the 40 points of height
        EXPECT_EQ(px(45, 0), (Color4B{0, 0, 0, 255}));
    }
}

TEST_F(AssetsTest, AnimationFromCachedFrames) {
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("npc/sheet.plist"));
    Animation* a = Animation::create();
    a->addSpriteFrameWithName("plain.png");
    a->addSpriteFrameWithName("missing.png"); // skipped
    a->addSpriteFrameWithName("arrow.png");
    a->addSpriteFrameWithFileName("npc/sheet.png");
    a->setDelayPerUnit(0.1f);
    ASSERT_EQ(a->frames().size(), 3u);
    // Three frames at 0.1 each. The name that was not found adds neither a frame nor time.
    EXPECT_FLOAT_EQ(a->getDuration(), 0.3f);
    EXPECT_EQ(a->frames()[2]->getRect(), Rect(0, 0, 64, 32));
    AnimationCache::instance().addAnimation(a, "walk");
    AutoreleasePool::instance().drain();
    ASSERT_EQ(AnimationCache::instance().animationByName("walk"), a);
    // After the drain the cache's reference is the only one left, so removing the animation by
    // name further down frees it and a must not be used from then on.
    EXPECT_EQ(a->referenceCount(), 1);
    SpriteFrameCache::instance().removeAll();
    EXPECT_EQ(a->frames()[0]->getRect(), Rect(0, 16, 8, 4)); // the animation holds its frames
    AnimationCache::instance().removeAnimationByName("walk");
    EXPECT_EQ(AnimationCache::instance().animationByName("walk"), nullptr);
}

} // namespace
