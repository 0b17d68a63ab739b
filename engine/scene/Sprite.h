#pragma once
// Textured quads: Sprite, SpriteBatchNode (children sharing one texture).
#include <string>

#include "engine/assets/Texture.h"
#include "engine/scene/Node.h"

namespace eng {

class Sprite : public Node {
public:
    static Sprite* create();                               // empty, no texture
    static Sprite* create(const std::string& file);        // whole picture; null if missing
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithSpriteFrameName(const std::string& name); // null if missing
    // A picture by name: the sheet frame of that name when one is loaded, else the file.
    // Never null: a missing picture gives an empty sprite (the asset caches log the name
    // once, however often a screen asks for it).
    static Sprite* createWithFrameOrFile(const std::string& name);
    static Sprite* createWithSpriteFrame(SpriteFrame* f);
    static Sprite* createWithTexture(Texture2D* t);
    static Sprite* createWithTexture(Texture2D* t, const Rect& rect);

    Sprite();
    ~Sprite() override;
    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const Rect& rect);
    bool initWithSpriteFrameName(const std::string& name);
    bool initWithSpriteFrame(SpriteFrame* f);
    bool initWithTexture(Texture2D* t);
    bool initWithTexture(Texture2D* t, const Rect& rect, bool rotated = false);

    // Texture rectangle in texture pixels from the top-left; sets the content size to
    // the rectangle's size. For a frame-based sprite the rectangle is relative to the
    // texture, as frames give it.
    void setTextureRect(const Rect& r);
    void setTextureRect(const Rect& r, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return texRect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    void setTexture(Texture2D* t); // keeps the rectangle unless there was no texture
    Texture2D* getTexture() const { return texture_; }

    // Shows another frame (texture, rectangle and content size follow it).
    void setDisplayFrame(SpriteFrame* f);
    void setSpriteFrame(SpriteFrame* f) { setDisplayFrame(f); }
    void setDisplayFrameWithName(const std::string& name); // ignored if missing
    SpriteFrame* displayFrame() const;  // a new autoreleased frame of what is shown
    bool isFrameDisplayed(SpriteFrame* f) const;

    void setFlipX(bool f) { flipX_ = f; }
    void setFlipY(bool f) { flipY_ = f; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    // Additive blending (glows, beams).
    void setAdditive(bool a) { additive_ = a; }
    bool isAdditive() const { return additive_; }

    void draw(Renderer& r, const Affine& world) override;

    // Reduced flashing (off by default, for players sensitive to flashing light): every
    // sprite draws its colour through a smoothing, so a colour that jumps back and forth on
    // successive frames (a hit flash under sustained fire) shows as a steady tint. A tint
    // arrives within about 0.1 s and leaves over about 0.5 s; the colour the game sets is
    // unchanged, only what is drawn.
    static void setReducedFlashing(bool on);
    static bool isReducedFlashing();
    Color3B drawnColor() const; // the colour the last draw used

protected:
    Texture2D* texture_ = nullptr; // retained
    Rect texRect_;
    bool rectRotated_ = false;
    bool flipX_ = false, flipY_ = false;
    bool additive_ = false;
    Vec2 frameOffset_;
private:
    Color3B nextDrawnColor();
    float shown_[3] = {0, 0, 0}; // smoothed colour while reduced flashing is on
    bool shownValid_ = false;
    Color3B drawn_ = kWhite;
};

class SpriteBatchNode : public Node {
public:
    // Children should be sprites of this texture; drawing order is the usual child order.
    // A picture that is missing (already reported) gives a node without a texture whose
    // sprites draw nothing.
    static SpriteBatchNode* create(const std::string& file, unsigned capacity = 29);
    static SpriteBatchNode* createWithTexture(Texture2D* t, unsigned capacity = 29);
    ~SpriteBatchNode() override;
    Texture2D* getTexture() const { return texture_; }
private:
    Texture2D* texture_ = nullptr; // retained
};

} // namespace eng
