#pragma once
// The C library services the game uses, each behind a function tests can fix.
namespace eng {

// False in a build without threads (WebAssembly without shared memory): there, creating a
// thread never returns, so work that would go to a thread runs on the caller's instead.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

struct LocalDate {
    int year = 1970, month = 1, day = 1; // month 1..12, day 1..31
    bool operator==(const LocalDate&) const = default;
};

// Today's local date, or the date fixed by setFixedDate.
LocalDate localDate();
void setFixedDate(const LocalDate& d);
void clearFixedDate();

// The 48-bit generator of the C library (lrand48 / srand48). Game code calls
// ::lrand48() directly; seedRandom gives tests and replays a fixed sequence.
void seedRandom(long seed);

} // namespace eng
