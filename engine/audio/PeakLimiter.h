#pragma once
// Keeps a mixed float stream under a ceiling. The gain drops at once to whatever holds the
// loudest sample of a frame at the ceiling and climbs back towards 1 over the release time,
// so a burst of loud effects is turned down for a moment instead of being clipped.
#include <cstddef>

namespace eng {

class PeakLimiter {
public:
    // rate: frames per second; channels: interleaved samples per frame.
    PeakLimiter(int rate, int channels, float ceiling = kCeiling, float releaseSeconds = 0.15f);
    void process(float* samples, std::size_t frames);
    float gain() const { return gain_; }
    float ceiling() const { return ceiling_; }
    static constexpr float kCeiling = 0.84f; // about -1.5 dBFS
private:
    int channels_;
    float ceiling_;
    float release_; // share of the way back to 1 covered per frame
    float gain_ = 1;
};

} // namespace eng
