#pragma once
// Small helpers shared by the battle's player-side files.
#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/scene/Labels.h"

namespace battle {

// Tag of the repeating blink actions on buttons, the charge bar and the invincible plane
// (so they can be stopped without touching other actions).
inline constexpr int kTagBlink = 7701;

// Repeating fade to `low` and back to 255, `half` seconds each way, tagged kTagBlink.
eng::Action* blinkForever(uint8_t low, float half);

// Shows `value` on a digit label with a printf format ("%d", "%2d").
void setLabelNumber(eng::LabelAtlas* label, const char* fmt, int value);

} // namespace battle
