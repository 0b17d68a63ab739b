/*
 * Draws a plane that can lean and narrow about its centre through an extra transform at draw time,
 * which leaves the node's own rotation and scale untouched.
 */
#include "battle/PlaneSprite.h"

#include <cmath>

#include "engine/core/StableMath.h"

namespace battle {

PlaneSprite* PlaneSprite::create(const std::string& file) {
    auto* p = new PlaneSprite();
    if (!p->initWithFile(file)) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

// For a plane without a picture of its own; the given size also sets the centre that draw leans
// about.
PlaneSprite* PlaneSprite::createBlank(const eng::Size& size) {
    auto* p = new PlaneSprite();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->setContentSize(size);
    p->autorelease();
    return p;
}

void PlaneSprite::setBank(float degrees, float squash) {
    bankDegrees_ = degrees;
    bankSquash_ = squash;
}

void PlaneSprite::draw(eng::Renderer& r, const eng::Affine& world) {
    if (bankDegrees_ == 0 && bankSquash_ == 1) {
        eng::Sprite::draw(r, world);
        return;
    }
    // Squash, then the clockwise lean, both about the content centre (the node transform's
    // convention: x' = x cos + y sin, y' = -x sin + y cos).
    const float rad = bankDegrees_ * 3.14159265358979f / 180.0f;
    const float cs = eng::stable::cos(rad), sn = eng::stable::sin(rad);
    eng::Affine bank;
    bank.a = cs * bankSquash_;
    bank.b = -sn * bankSquash_;
    bank.c = sn;
    bank.d = cs;
    const float cx = contentSize_.width / 2, cy = contentSize_.height / 2;
    // The shift keeps the centre in place: 100 wide, no lean and a squash of 0.5 give 50 - 25 =
    // 25, and the centre maps to 25 + 25 = 50.
    bank.tx = cx - (bank.a * cx + bank.c * cy);
    bank.ty = cy - (bank.b * cx + bank.d * cy);
    eng::Sprite::draw(r, world * bank);
}

} // namespace battle
