#pragma once
// The player plane's sprite. Its drag bank (a lean and a narrower outline) changes how
// the plane picture is drawn and nothing else: the lasers, beams and shadow hung on the
// plane, and every hit test, see the plane level.
#include <string>

#include "engine/scene/Sprite.h"

namespace battle {

class PlaneSprite : public eng::Sprite {
public:
    static PlaneSprite* create(const std::string& file); // null if the picture is missing
    static PlaneSprite* createBlank(const eng::Size& size);

    // Lean in degrees (clockwise positive) and horizontal squash (1 = none), about the
    // picture's centre.
    void setBank(float degrees, float squash);
    float bankRotation() const { return bankDegrees_; }
    float bankSquash() const { return bankSquash_; }

    void draw(eng::Renderer& r, const eng::Affine& world) override;

private:
    float bankDegrees_ = 0, bankSquash_ = 1;
};

} // namespace battle
