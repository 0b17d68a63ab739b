#pragma once
// Loads each picture once (PNG / JPEG through SDL2_image) and keeps it by name.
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
    // Pictures a screen is about to load, in the order it will need their pixels. addImage
    // of one of them checks the file and returns its texture at once, sized from the
    // header; the pixels are decoded ahead of need and taken when first drawn (decoded
    // then if nothing has begun them). With more than four cores each picture gets a
    // worker; with two to four, one worker takes them in the order given; with one core
    // (or no threads) decodeAhead decodes one between frames. Names that are cached, in
    // flight or already reported missing are skipped.
    void prefetch(const std::vector<std::string>& names);
    // Between frames, with no worker to do it: decodes the next prefetched picture whose
    // pixels are still waiting, if any. True when it decoded one.
    bool decodeAhead();
    // The cores prefetch plans for (0: those this process may run on).
    void setPrefetchCores(unsigned n) { coresOverride_ = n; }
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
    // A prefetched picture: whoever claims it first (a worker, decodeAhead, or its texture
    // when first drawn) decodes it; another that needs it waits for the result.
    struct Job;
    class DeferredPixels; // a texture's pixels taken from its Job
    std::map<std::string, std::shared_ptr<Job>> inflight_; // prefetched, not yet asked for
    std::vector<std::shared_ptr<Job>> ahead_;               // prefetched, in the order of need
    std::vector<std::future<void>> workers_;
    bool workersDecode_ = false;                            // the last prefetch started workers
    unsigned coresOverride_ = 0;
};

} // namespace eng
