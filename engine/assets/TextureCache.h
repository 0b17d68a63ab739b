#pragma once
// Loads each picture once (PNG / JPEG through SDL2_image) and keeps it by name.
#include <map>
#include <string>

#include "engine/assets/Texture.h"

namespace eng {

class TextureCache {
public:
    static TextureCache& instance();
    // Returns the cached or newly loaded texture, or null with one log line
    // ("missing picture: NAME") when the file is missing or cannot be decoded.
    Texture2D* addImage(const std::string& name);
    Texture2D* textureForKey(const std::string& name) const;
    void removeTextureForKey(const std::string& name);
    void removeAll();
    std::size_t count() const { return textures_.size(); }
private:
    std::map<std::string, Texture2D*> textures_; // retained
};

} // namespace eng
