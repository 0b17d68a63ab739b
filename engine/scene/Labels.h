#pragma once
// Text: LabelAtlas draws characters from a picture strip; LabelTTF renders a font.
#include <string>

#include "engine/scene/Sprite.h"

namespace eng {

// Characters cut from a strip of equal cells; character c is cell (c - startChar).
class LabelAtlas : public Node {
public:
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                              int itemHeight, char startChar);
    ~LabelAtlas() override;
    void setString(const std::string& s);
    const std::string& getString() const { return text_; }
    void draw(Renderer& r, const Affine& world) override;
private:
    Texture2D* texture_ = nullptr; // retained
    std::string text_;
    int itemW_ = 0, itemH_ = 0;
    char start_ = '0';
};

// A line (or lines) of text; "Helvetica" and unknown names use the bundled sans font
// ("fonts/" under the asset root). Font size in points.
class LabelTTF : public Sprite {
public:
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, int hAlignment /*0 left 1 centre 2 right*/);
    void setString(const std::string& s);
    const std::string& getString() const { return text_; }
    void setFontSize(float s);
    float getFontSize() const { return fontSize_; }
private:
    void render();
    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    Size dimensions_;
    int hAlign_ = 1;
};

// A fading ribbon that follows the node's position.
class MotionStreak : public Node {
public:
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& textureFile);
    ~MotionStreak() override;
    using Node::setPosition;
    void setPosition(const Vec2& p) override;
    void reset();
    void update(float dt) override;
    void draw(Renderer& r, const Affine& world) override;
    std::size_t pointCount() const { return points_.size(); }
private:
    struct Pt { Vec2 p; float age; };
    std::vector<Pt> points_;
    float fade_ = 0.5f, minSeg_ = 1, stroke_ = 8;
    Texture2D* texture_ = nullptr; // retained
};

} // namespace eng
