#pragma once
// Sums of game values that stop at the limits of int instead of wrapping (undefined
// behaviour): a purse at 2,147,483,647 stays full when more coins come in.
#include <climits>

namespace eng {

inline int satAdd(int a, int b) {
    int r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT_MAX : INT_MIN;
    return r;
}

inline int satSub(int a, int b) {
    int r;
    if (__builtin_sub_overflow(a, b, &r)) return b > 0 ? INT_MIN : INT_MAX;
    return r;
}

} // namespace eng
