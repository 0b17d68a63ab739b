// The limiter on the mixed sum: nothing passes the ceiling, quiet sound passes unchanged.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/PeakLimiter.h"

using eng::PeakLimiter;

namespace {

constexpr int kRate = 44100;

// Stereo frames of a sine of the given amplitude.
std::vector<float> tone(float amplitude, float seconds, float hz = 220) {
    std::vector<float> s(static_cast<std::size_t>(seconds * kRate) * 2);
    for (std::size_t f = 0; f < s.size() / 2; ++f)
        s[2 * f] = s[2 * f + 1] = amplitude * std::sin(2 * 3.14159265f * hz * static_cast<float>(f) / kRate);
    return s;
}

float peakOf(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float p = 0;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

TEST(PeakLimiter, NeverPassesTheCeilingAndRecoversAfterABurst) {
    // Five loud voices summed (2.6 x full scale), then a quiet passage.
    std::vector<float> mix = tone(0.52f, 0.5f, 180);
    for (int v = 1; v < 5; ++v) {
        std::vector<float> voice = tone(0.52f, 0.5f, 180 + 37.0f * static_cast<float>(v));
        for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += voice[i];
    }
    const std::size_t burst = mix.size();
    std::vector<float> quiet = tone(0.3f, 1.5f);
    mix.insert(mix.end(), quiet.begin(), quiet.end());
    ASSERT_GT(peakOf(mix, 0, burst), 2.0f);

    PeakLimiter limiter(kRate, 2);
    // Processed in device-sized blocks, the way the mixer hands them over.
    for (std::size_t f = 0; f < mix.size() / 2; f += 1024)
        limiter.process(mix.data() + 2 * f, std::min<std::size_t>(1024, mix.size() / 2 - f));
    EXPECT_LE(peakOf(mix, 0, mix.size()), PeakLimiter::kCeiling);
    EXPECT_GT(peakOf(mix, 0, burst), 0.8f * PeakLimiter::kCeiling); // limited, not muted
    // A second after the burst the quiet part comes through within 1 %.
    const std::size_t late = burst + 2 * kRate;
    for (std::size_t i = late; i < mix.size(); ++i) ASSERT_NEAR(mix[i], quiet[i - burst], 0.01f * 0.3f) << i;
}

TEST(PeakLimiter, LeavesASumUnderTheCeilingUntouched) {
    std::vector<float> s = tone(0.8f, 0.2f);
    const std::vector<float> original = s;
    PeakLimiter limiter(kRate, 2);
    limiter.process(s.data(), s.size() / 2);
    EXPECT_EQ(s, original);
    EXPECT_EQ(limiter.gain(), 1.0f);
}

} // namespace
