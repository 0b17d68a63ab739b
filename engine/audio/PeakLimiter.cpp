/*
 * Scales each frame by one gain shared by its channels, which preserves their balance; the gain
 * carries over between process() calls.
 */
#include "engine/audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace eng {

PeakLimiter::PeakLimiter(int rate, int channels, float ceiling, float releaseSeconds)
    : channels_(std::max(1, channels)), ceiling_(ceiling),
      release_(1.0f - std::exp(-1.0f / (std::max(1e-3f, releaseSeconds) * static_cast<float>(std::max(1, rate))))) {}

void PeakLimiter::process(float* samples, std::size_t frames) {
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * static_cast<std::size_t>(channels_);
        float peak = 0;
        for (int c = 0; c < channels_; ++c) peak = std::max(peak, std::fabs(frame[c]));
        gain_ += (1.0f - gain_) * release_;
        // Tested after the release step, so the climb cannot overshoot: peak 1.68 with ceiling
        // 0.84 gives gain 0.5.
        if (peak * gain_ > ceiling_) gain_ = ceiling_ / peak;
        for (int c = 0; c < channels_; ++c) frame[c] = std::clamp(frame[c] * gain_, -ceiling_, ceiling_);
    }
}

} // namespace eng
