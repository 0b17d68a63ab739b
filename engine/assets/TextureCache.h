#pragma once
// Loads each picture once (PNG / JPEG through SDL2_image) and keeps it by name.
#include <atomic>
#include <future>
#include <memory>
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
    // several large ones does not wait for their sum. With more than four cores each
    // picture gets a worker; with two to four, one worker takes them from the end of the
    // list while addImage decodes from its start on the calling thread; with one core
    // nothing starts. addImage of a name given here takes its decoded picture (decoding
    // it itself if no worker has begun it); names that are cached, in flight or already
    // reported missing are skipped. Textures are made, and faults logged, by addImage.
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
    // A prefetched picture: whoever claims it first (a worker, or addImage on the calling
    // thread) decodes it; the other waits for the result.
    struct Job {
        std::string path;
        std::atomic<bool> claimed{false};
        std::promise<Decoded> promise;
        std::future<Decoded> result = promise.get_future();
    };
    std::map<std::string, std::shared_ptr<Job>> inflight_; // prefetched, not yet taken
    std::vector<std::future<void>> workers_;
};

} // namespace eng
