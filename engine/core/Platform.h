#pragma once
// The C library services the game uses, each behind a function tests can fix.
namespace eng {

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
