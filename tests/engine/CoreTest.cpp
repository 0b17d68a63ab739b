// Log history and counts, the fixed date and the seeded generator, reference counting.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Ref.h"

using namespace eng;

namespace {

// Checks three process-wide basics: the log history, the date and random generator that can be
// pinned for repeatable runs, and reference counting with the autorelease pool. The tests share no
// data with each other, but each changes global state, so the log is cleared, the fixed date is
// removed and the live-object count is compared with a base.
TEST(LogTest, KeepsTheLastThousandLinesAndCountsWarnings) {
    setLogQuiet(true);
    clearLogHistory();
    ENG_LOG("first %d", 1);
    ENG_WARN("careful: %s", "x");
    // The trailing newline is dropped from the stored line.
    ENG_ERROR("broken\n");
    logf(LogLevel::Debug, "detail");
    ASSERT_EQ(logHistory().size(), 4u);
    EXPECT_EQ(logHistory()[0], "INFO: first 1");
    EXPECT_EQ(logHistory()[1], "WARN: careful: x");
    EXPECT_EQ(logHistory()[2], "ERROR: broken");
    EXPECT_EQ(logHistory()[3], "DEBUG: detail");
    // Warnings and errors count; info and debug lines do not.
    EXPECT_EQ(logWarningCount(), 2);
    // The history keeps 1000 lines, so of these 1500 the first 500 fall out, along with the four
    // above.
    for (int i = 0; i < 1500; ++i) ENG_LOG("line %d", i);
    ASSERT_EQ(logHistory().size(), 1000u);
    EXPECT_EQ(logHistory().front(), "INFO: line 500");
    EXPECT_EQ(logHistory().back(), "INFO: line 1499");
    std::string longText(3000, 'y');
    ENG_LOG("%s", longText.c_str());
    // The 6 is the length of "INFO: "; a long line is stored whole.
    EXPECT_EQ(logHistory().back().size(), 6 + longText.size());
    clearLogHistory();
    EXPECT_TRUE(logHistory().empty());
    EXPECT_EQ(logWarningCount(), 0);
}

TEST(PlatformTest, FixedDateAndSeededRandom) {
    LocalDate today = localDate();
    EXPECT_GE(today.year, 2024);
    EXPECT_GE(today.month, 1);
    EXPECT_LE(today.month, 12);
    // 2026 has no 29 February: a fixed date comes back as given, without correction.
    setFixedDate({2026, 2, 29});
    EXPECT_EQ(localDate(), (LocalDate{2026, 2, 29}));
    clearFixedDate();
    EXPECT_EQ(localDate().year, today.year);

    seedRandom(42);
    long a = lrand48(), b = lrand48();
    seedRandom(42);
    EXPECT_EQ(lrand48(), a);
    EXPECT_EQ(lrand48(), b);
}

TEST(RefTest, PoolAndVectorsCount) {
    struct Thing : Ref {};
    long base = Ref::liveObjects();
    AutoreleasePool::instance().drain();
    auto* t = new Thing();
    t->autorelease();
    {
        RefPtr<Thing> p(t);
        RefVector<Thing> v;
        v.pushBack(t);
        v.pushBack(t);
        // One reference from the pool, one from the RefPtr and two from the vector, which holds
        // the object twice.
        EXPECT_EQ(t->referenceCount(), 4);
        // Removes one entry, not both, leaving three references; the drain below takes the pool's.
        EXPECT_TRUE(v.eraseObject(t));
        EXPECT_EQ(v.size(), 1u);
        AutoreleasePool::instance().drain();
        EXPECT_EQ(t->referenceCount(), 2);
    }
    EXPECT_EQ(Ref::liveObjects(), base);
}

} // namespace
