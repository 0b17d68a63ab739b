#pragma once
// Items and small player-side sprites of the "pen.plist" sheet: power-up items that
// drift down the map (kinds 3 armour, 4 bomb, 20 charge), the armour bubble around the
// plane (kind 2) and one-shot sparks (kinds 1, 7..12).
#include <string>

#include "engine/assets/Animation.h"
#include "engine/scene/Sprite.h"

class penSprite : public eng::Sprite {
public:
    // A sprite of the named frame; null when the frame is missing.
    static penSprite* createPen(const std::string& frame, int kind);
    // Frames prefix + n + ".png" (".jpg" when jpg) for n = first .. end - 1, delay s each.
    static eng::Animation* animationWithSingleFrames(const std::string& prefix, int first, int end, float delay,
                                                     bool jpg);

    int kind = 0;
    int driftDir = 0;   // -1, 0 or +1
    int driftCount = 0;

    bool isItem() const { return (kind >= 3 && kind <= 6) || kind == 20; }
    void penUpdate(float dt);
};
