#pragma once
// Frame animations: a list of frames shown `delay` seconds each.
#include <map>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"

namespace eng {

class Animation : public Ref {
public:
    static Animation* create();
    // Frames named prefix + n + extension for n in [first, end) from the sprite-frame cache
    // (missing names are skipped), `delay` seconds each.
    static Animation* createWithFrameRange(const std::string& prefix, int first, int end, float delay,
                                           const char* extension = ".png");
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay,
                                             unsigned loops = 1);
    ~Animation() override;
    void addSpriteFrame(SpriteFrame* f);
    // Adds the frame of that name from the sprite-frame cache (skipped if missing).
    void addSpriteFrameWithName(const std::string& name);
    void addSpriteFrameWithFileName(const std::string& file); // whole picture as a frame
    void setDelayPerUnit(float d) { delay_ = d; }
    float getDelayPerUnit() const { return delay_; }
    void setLoops(unsigned l) { loops_ = l; }
    unsigned getLoops() const { return loops_; }
    void setRestoreOriginalFrame(bool r) { restore_ = r; }
    bool getRestoreOriginalFrame() const { return restore_; }
    const std::vector<SpriteFrame*>& frames() const { return frames_; }
    float getDuration() const { return delay_ * static_cast<float>(frames_.size()); }
private:
    std::vector<SpriteFrame*> frames_; // retained
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restore_ = false;
};

class AnimationCache {
public:
    static AnimationCache& instance();
    void addAnimation(Animation* a, const std::string& name);
    Animation* animationByName(const std::string& name) const;
    void removeAnimationByName(const std::string& name);
    void removeAll();
private:
    std::map<std::string, Animation*> anims_; // retained
};

} // namespace eng
