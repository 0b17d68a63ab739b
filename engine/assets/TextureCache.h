#pragma once
// Loads each picture once (PNG / JPEG through SDL2_image) and keeps it by name.
#include <future>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"

struct SDL_Surface;

namespace eng {

class TextureCache {
public:
    static TextureCache& instance();
    // Returns the cached or newly loaded texture, or null with one log line
    // ("missing picture: NAME") when the file is missing or cannot be decoded.
    Texture2D* addImage(const std::string& name);
    // Starts decoding these pictures on worker threads, so that a screen about to load
    // several large ones waits for the slowest instead of for their sum. addImage of a
    // name given here takes its decoded picture (waiting for it if need be); names that
    // are cached, in flight or already reported missing are skipped. Only the decoding
    // runs off the calling thread; textures are made, and faults logged, by addImage.
    void prefetch(const std::vector<std::string>& names);
    Texture2D* textureForKey(const std::string& name) const;
    void removeTextureForKey(const std::string& name);
    void removeAll();
    std::size_t count() const { return textures_.size(); }
    // A decoded picture (RGBA32), or null with the reason ("" when the file is missing).
    struct Decoded {
        SDL_Surface* surface = nullptr;
        std::string why;
    };
private:
    std::map<std::string, Texture2D*> textures_; // retained
    std::map<std::string, std::future<Decoded>> inflight_; // prefetched, not yet taken
};

} // namespace eng
