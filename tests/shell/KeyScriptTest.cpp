// Key scripts for headless runs, and the press / release latch of the desktop host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "battle/GameLayer.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "shell/HostInput.h"
#include "shell/KeyScript.h"

namespace {

using skyfront::ScriptEvent;

TEST(KeyScript, ParsesKeysTouchesCommentsInFrameOrder) {
    // The frames are out of order on purpose: 130, 400, 430, 0, 400, 401 must come back as 0, 130,
    // 400, 400, 401, 430. The mixed blanks, the trailing comment and the CR before one newline
    // check that none of them ends up in a token.
    const std::string text =
        "# a run\n"
        "\n"
        "130 KeyEnter\n"
        "  400   KeyLeft1   # hold left\n"
        "430 KeyLeft2\r\n"
        "0 touch began 640 360.5\n"
        "400 touch moved -10 1e2\n"
        "401 touch ended 0 0\n";
    std::vector<ScriptEvent> ev;
    std::string err;
    ASSERT_TRUE(skyfront::parseKeyScript(text, ev, err)) << err;
    ASSERT_EQ(ev.size(), 6u);
    EXPECT_EQ(ev[0].frame, 0);
    EXPECT_EQ(ev[0].kind, ScriptEvent::Touch);
    EXPECT_FLOAT_EQ(ev[0].y, 360.5f);
    EXPECT_EQ(ev[1].frame, 130);
    EXPECT_EQ(ev[1].key, HostKey::Enter);
    EXPECT_EQ(ev[1].line, 3);
    // Same frame: file order.
    EXPECT_EQ(ev[2].key, HostKey::Left1);
    EXPECT_EQ(ev[3].kind, ScriptEvent::Touch);
    // Phases are plain numbers here: the "moved" line gives 1 and the "ended" line below gives 2.
    EXPECT_EQ(ev[3].touchPhase, 1);
    EXPECT_FLOAT_EQ(ev[3].x, -10);
    EXPECT_EQ(ev[4].touchPhase, 2);
    EXPECT_EQ(ev[5].key, HostKey::Left2);
}

TEST(KeyScript, ABadLineRejectsTheWholeScriptNamingTheLine) {
    // Each entry breaks one rule of the grammar: a missing or extra token, an unknown name, a
    // frame that is negative, fractional or too large, or a coordinate that is not a finite
    // number. "keyenter" shows that key names are case-sensitive.
    const char* bad[] = {
        "abc KeyEnter",         "10",
        "10 KeyFoo",            "10 KeyEnter extra",
        "-1 KeyEnter",          "99999999999 KeyEnter",
        "10 touch began 1",     "10 touch pinch 1 2",
        "10 touch began x 2",   "10 touch began nan 2",
        "10 touch began 1 2 3", "1.5 KeyEnter",
        "10 keyenter",          "10 touch began inf 0",
    };
    for (const char* line : bad) {
        std::vector<ScriptEvent> ev;
        std::string err;
        const std::string text = std::string("5 KeyEnter\n# fine so far\n") + line + "\n20 KeyBack\n";
        EXPECT_FALSE(skyfront::parseKeyScript(text, ev, err)) << line;
        EXPECT_TRUE(ev.empty()) << line;
        // rfind with position 0 is a prefix test: the message has to start with the line number,
        // not just contain it.
        EXPECT_EQ(err.rfind("line 3: ", 0), 0u) << line << " -> " << err;
    }
}

TEST(KeyScript, RandomTextNeverCrashesAndAlwaysExplains) {
    // Token soup from a fixed generator: every script either parses or names a line.
    const char* pieces[] = {"1",   "130", "KeyEnter", "KeyLeft1", "touch", "began", "moved", "ended", "#",
                            "\n", " ",   "\t",      "-",        "1e9",   "x",     "\r",   "\0",   "99999999999"};
    // The fixed seed makes every run build the same 3000 scripts, so a failing one can be
    // reproduced. The unsigned arithmetic wraps on overflow, which is well defined.
    unsigned state = 12345;
    // The comma operator makes this return the second expression: the state advances first, then
    // 15 of its upper bits are handed out, a value from 0 to 32767.
    auto next = [&] { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7fff; };
    for (int run = 0; run < 3000; ++run) {
        std::string text;
        const int n = static_cast<int>(next() % 24);
        for (int i = 0; i < n; ++i) {
            text += pieces[next() % (sizeof(pieces) / sizeof(pieces[0]))];
            // A space follows about two pieces in three. The others fuse with their neighbour, so
            // "1" and "130" can become the frame 1130 and "#" can swallow the rest of a line.
            if (next() % 3) text += ' ';
        }
        std::vector<ScriptEvent> ev;
        std::string err;
        if (skyfront::parseKeyScript(text, ev, err)) {
            EXPECT_TRUE(err.empty());
            // Whatever was accepted must be sorted by frame; equal frames are allowed, hence LE
            // and not LT.
            for (std::size_t i = 1; i < ev.size(); ++i) EXPECT_LE(ev[i - 1].frame, ev[i].frame);
        } else {
            EXPECT_TRUE(ev.empty());
            EXPECT_EQ(err.rfind("line ", 0), 0u) << err;
        }
    }
}

TEST(KeyScript, MissingFileIsAnError) {
    std::vector<ScriptEvent> ev;
    std::string err;
    EXPECT_FALSE(skyfront::loadKeyScript("/nonexistent/keys.txt", ev, err));
    EXPECT_NE(err.find("/nonexistent/keys.txt"), std::string::npos);
}

TEST(KeyScript, ErrorLinesQuoteAShortEscapedExcerpt) {
    // A single token of 10 MiB, to show that the size of the message does not follow the size of
    // the input.
    const std::string huge(10u << 20, 'K');
    // The backslash case expects \x5C, so an escape written by the reporter can't be confused with
    // a backslash from the script. The NUL case passes its length, 12, because the constructor
    // would otherwise stop at the NUL. Literals are split after \x07 and \x1b because a hex escape
    // would take the following "be" or "3" as more digits.
    const struct {
        std::string line;
        std::string quoted; // what the error line shows of the bad token
    } cases[] = {
        {"10 \x1b[31mKeyEnter", "'\\x1B[31mKeyEnter'"},
        {std::string("10 Key\0Enter", 12), "'Key\\x00Enter'"},
        {"10 K\xC3\xA9y", "'K\\xC3\\xA9y'"},
        {"10 touch \x07" "began 1 2", "'\\x07began'"},
        {"12\x1b" "3 KeyEnter", "'12\\x1B3'"},
        {"@assist god\\mode", "'god\\x5Cmode'"},
        {"10 " + huge, "'KKKKKKKKKKKKKKKKKKKKKKKK...'"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptEvent> ev;
        std::string err;
        EXPECT_FALSE(skyfront::parseKeyScript(c.line + "\n", ev, err));
        EXPECT_NE(err.find(c.quoted), std::string::npos) << err;
        EXPECT_LT(err.size(), 160u) << err;
        // The loop variable is unsigned char so that bytes from 0x80 up compare as large values
        // instead of negative ones. Only printable ASCII may appear, which also rules out a
        // newline inside the message.
        for (unsigned char ch : err) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << "raw byte " << int(ch) << " in " << err;
    }
}

TEST(KeyScript, TheLoaderRefusesFoldersAndFilesPastTheLimit) {
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("skyfront-keyscript-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string text, err;
    EXPECT_FALSE(skyfront::readScriptFile(dir.string(), text, err));
    EXPECT_NE(err.find("is a folder"), std::string::npos) << err;
    // Exactly the limit is read; one byte more is refused, and an endless file stops there.
    const auto sized = [&](std::size_t n) {
        const std::string path = (dir / ("s" + std::to_string(n))).string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const std::string chunk(1u << 20, '#');
        // Writes the file in pieces of at most 1 MiB: a size of 1 MiB + 1 takes one full chunk and
        // then a single byte.
        for (std::size_t left = n; left > 0; left -= std::min(left, chunk.size()))
            std::fwrite(chunk.data(), 1, std::min(left, chunk.size()), f);
        std::fclose(f);
        return path;
    };
    EXPECT_TRUE(skyfront::readScriptFile(sized(skyfront::kMaxScriptBytes), text, err)) << err;
    EXPECT_EQ(text.size(), skyfront::kMaxScriptBytes);
    // /dev/zero has no end and reports no useful size, so the limit has to be applied to the bytes
    // actually read.
    for (const std::string& path : {sized(skyfront::kMaxScriptBytes + 1), std::string("/dev/zero")}) {
        EXPECT_FALSE(skyfront::readScriptFile(path, text, err)) << path;
        EXPECT_NE(err.find("longer than 32 MB"), std::string::npos) << err;
        // The successful read above left text full, so finding it empty shows that a refused file
        // also clears the output.
        EXPECT_TRUE(text.empty());
    }
    std::filesystem::remove_all(dir);
}

// Records the battle's arrow methods.
std::vector<std::string> g_moves;
// The method names run opposite to what they stand for: the Relse_ methods are called when an
// arrow goes down and the plain Click methods when it comes up. Only the up and left pairs are
// overridden, since the test sends no other arrows.
struct MoveRecorder : GameLayer {
    void Relse_upClick() override { g_moves.push_back("press up"); }
    void Relse_leftClick() override { g_moves.push_back("press left"); }
    void upClick() override { g_moves.push_back("release up"); }
    void leftClick() override { g_moves.push_back("release left"); }
};

TEST(ArrowLatch, OnePressOneReleaseWhateverTheRepeatsAndSources) {
    // The recorder is reached as the real battle would be, through its registry slot and with the
    // battle id set, so both are needed before the first press.
    auto* battle = new MoveRecorder();
    Singleton<Global>::instance()->p_GameLayer = battle;
    jiemianID = screenid::battle;
    g_moves.clear();
    skyfront::ArrowLatch latch;
    using skyfront::Arrow;
    latch.release(0, Arrow::Up); // release without press: dropped
    // Up is now held by source 0. The repeat and the press from source 1 add no call; the release
    // from 0 is held back because 1 still has the key, and the first release from 1 sends "release
    // up". Its second release finds nothing held.
    latch.press(0, Arrow::Up);
    latch.press(0, Arrow::Up); // key repeat
    latch.press(1, Arrow::Up); // gamepad too
    latch.release(0, Arrow::Up);
    latch.release(1, Arrow::Up);
    latch.release(1, Arrow::Up);
    latch.press(0, Arrow::Left);
    latch.press(0, Arrow::Up);
    // Lets go of both held arrows, up before left, although left was pressed first; the expected
    // list fixes that order. The late key-up on the next line then has nothing left to release.
    latch.releaseAll(); // focus lost
    latch.release(0, Arrow::Left);
    EXPECT_EQ(g_moves, (std::vector<std::string>{"press up", "release up", "press left", "press up", "release up",
                                                 "release left"}));
    // The registry is emptied before the recorder gives up the reference from new, so the slot
    // can't be left pointing at a deleted object.
    Singleton<Global>::instance()->clear();
    jiemianID = screenid::none;
    battle->release();
}

} // namespace
