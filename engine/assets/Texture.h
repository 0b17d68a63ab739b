#pragma once
// A decoded picture kept as RGBA pixels (straight alpha, never changed after decoding).
// Renderers make their own uploads from it lazily and hear when it goes. A texture may be
// made before its pixels are decoded (its size known from the file's header): the pixels
// are then taken from their source the first time they are asked for.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

struct SDL_Surface;

namespace eng {

class Texture2D;

// Told when a texture is destroyed, so that what was made from its pixels (a renderer's
// upload) goes with it. Observers are called on the thread that drops the texture.
class TextureObserver {
public:
    virtual void textureGone(const Texture2D* t) = 0;
protected:
    ~TextureObserver() = default;
};

// Where a texture's pixels come from when they are decoded after the texture is made.
class PixelSource {
public:
    virtual ~PixelSource() = default;
    // The decoded RGBA32 pixels (the caller owns them), or null when they cannot be had;
    // the source has then said why in the log. Called once, on the frame thread.
    virtual SDL_Surface* take() = 0;
};

class Texture2D : public Ref {
public:
    static void addObserver(TextureObserver* o);
    static void removeObserver(TextureObserver* o);

    // Takes ownership of an RGBA32 surface.
    static Texture2D* createWithSurface(SDL_Surface* s, const std::string& name);
    // A texture of w x h pixels whose pixels come from `source` when first asked for.
    static Texture2D* createDeferred(int w, int h, std::unique_ptr<PixelSource> source, const std::string& name);
    ~Texture2D() override;
    Size getContentSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    const std::string& name() const { return name_; }
    // The pixels, decoded now if they were still waiting; null when they could not be had.
    SDL_Surface* surface() const {
        if (source_) takePixels();
        return surface_;
    }
    // False while the pixels still wait for their source.
    bool hasDecoded() const { return !source_; }
    // True when the pixels were to come later and could not be had (already logged).
    bool pixelsFailed() const { return failed_; }
private:
    void takePixels() const;
    mutable SDL_Surface* surface_ = nullptr;
    mutable std::unique_ptr<PixelSource> source_;
    mutable bool failed_ = false;
    int width_ = 0, height_ = 0;
    std::string name_;
};

// A named region of a texture. `rect` is in texture pixels from the top-left, with the
// frame's unrotated size; a rotated frame is stored turned 90 degrees clockwise, so it
// covers rect.size.height x rect.size.width pixels of the texture.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture2D* tex, const Rect& rect, bool rotated = false,
                               const Vec2& offset = {}, const Size& originalSize = {});
    ~SpriteFrame() override;
    Texture2D* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }
    const std::string& name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
private:
    Texture2D* texture_ = nullptr; // retained
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    std::string name_;
};

} // namespace eng
