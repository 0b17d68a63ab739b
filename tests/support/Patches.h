#pragma once
// Connected patches of a pixel mask, for tests that pick glyphs or sprites out of a drawn
// frame: each patch's bounding box and pixel count.
#include <algorithm>
#include <vector>

namespace testsupport {

struct Patch {
    int x0, y0, x1, y1; // inclusive, origin top left
    int area;           // set pixels in the patch
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

// The 4-connected patches of the set cells of `mask` (w x h, row by row), in the order of
// their first cell. The mask is cleared as it is read.
template <class Cell>
std::vector<Patch> patches4(std::vector<Cell>& mask, int w, int h) {
    std::vector<Patch> out;
    std::vector<int> frontier;
    for (int start = 0; start < w * h; ++start) {
        if (!mask[static_cast<size_t>(start)]) continue;
        Patch p{w, h, -1, -1, 0};
        mask[static_cast<size_t>(start)] = 0;
        frontier.assign(1, start);
        while (!frontier.empty()) {
            const int i = frontier.back();
            frontier.pop_back();
            const int x = i % w, y = i / w;
            p.x0 = std::min(p.x0, x), p.y0 = std::min(p.y0, y), p.x1 = std::max(p.x1, x), p.y1 = std::max(p.y1, y);
            ++p.area;
            const int next[4] = {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1, y > 0 ? i - w : -1,
                                 y + 1 < h ? i + w : -1};
            for (int j : next)
                if (j >= 0 && mask[static_cast<size_t>(j)]) {
                    mask[static_cast<size_t>(j)] = 0;
                    frontier.push_back(j);
                }
        }
        out.push_back(p);
    }
    return out;
}

} // namespace testsupport
