#pragma once
// Height of the capitals of a line of text in a drawn frame: the text's fill pixels
// inside a box (bright ones, or ones near the text's colour) are split into connected
// glyphs, and the height is the median of the glyphs at least 80 % as tall as the
// tallest (capitals and full-height letters; x-height letters and punctuation drop out).
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Renderer.h"
#include "tests/support/Patches.h"

namespace testsupport {

struct TextBox {
    int x0, y0, x1, y1; // frame pixels, y counted down from the top, x1 / y1 excluded
    // Ink: a pixel whose channels' mean is over `bright`, or (bright 0) one within `tol`
    // of the colour (r, g, b).
    int bright = 170;
    int r = 0, g = 0, b = 0, tol = 0;
};

inline int capHeight(const eng::OffscreenRenderer& frame, const TextBox& t) {
    const int w = t.x1 - t.x0, h = t.y1 - t.y0;
    std::vector<char> ink(static_cast<size_t>(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const eng::Color4B c = frame.pixel(t.x0 + x, t.y0 + y);
            bool on;
            if (t.bright) {
                on = (c.r + c.g + c.b) > 3 * t.bright;
            } else {
                const double dr = c.r - t.r, dg = c.g - t.g, db = c.b - t.b;
                on = std::sqrt(dr * dr + dg * dg + db * db) < t.tol;
            }
            ink[static_cast<size_t>(y * w + x)] = on;
        }
    std::vector<int> heights;
    for (const Patch& p : patches4(ink, w, h))
        if (p.x1 - p.x0 >= 1) heights.push_back(p.height());
    if (heights.empty()) return 0;
    const int tallest = *std::max_element(heights.begin(), heights.end());
    std::vector<int> tall;
    for (int v : heights)
        if (v >= 0.8 * tallest) tall.push_back(v);
    std::sort(tall.begin(), tall.end());
    return tall[tall.size() / 2];
}

} // namespace testsupport
