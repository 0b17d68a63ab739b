/*
 * Supplies today's date, which can be pinned to a fixed value, and seeds the C library's random
 * generator.
 */
#include "engine/core/Platform.h"

#include <cstdlib>
#include <ctime>

namespace eng {

namespace {
bool gFixed = false;
LocalDate gFixedDate;
}

LocalDate localDate() {
    if (gFixed) return gFixedDate;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    LocalDate d;
    // The C struct counts years from 1900 and months from 0, so 125 and 0 become 2025 and 1.
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    return d;
}

void setFixedDate(const LocalDate& d) {
    gFixed = true;
    gFixedDate = d;
}

void clearFixedDate() { gFixed = false; }

void seedRandom(long seed) { ::srand48(seed); }

} // namespace eng
