#pragma once
// Test assists for unattended runs of the whole game (end-to-end journeys, recorded
// replays): an autopilot that flies the plane of the battle in front through the real
// arrow-key entries, and invincibility for that plane (GameLayer::simInvincible).
// Both are off unless a host turns them on; the runtime applies them before every frame.
namespace skyfront {

void setTestAssist(bool autopilot, bool invincible);
bool autopilotOn();
bool invincibleOn();
// Called by runFrames before each frame: marks a newly built battle invincible and lets
// the autopilot press or release arrows. Does nothing while both assists are off.
void applyTestAssist();
// Forgets the held arrows and the battle seen last (game stopped).
void resetTestAssist();

} // namespace skyfront
