#pragma once
// Renderers draw textured quads given in design coordinates. The window renderer shows
// them in an SDL window with show-all letterboxing; the offscreen renderer draws into a
// software surface that can be saved as PNG. With no renderer nothing is drawn.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/assets/Texture.h"
#include "engine/core/Geometry.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Vertex;

namespace eng {

namespace raster {
struct Image;
}

// A quad's four corners in design points (bottom-left, bottom-right, top-right,
// top-left) and matching texture coordinates in pixels (from the texture's top-left).
struct Quad {
    Vec2 pos[4];
    Vec2 uv[4];
};

// Maps a window of any size onto the 1280 x 720 design area, scaled uniformly and
// centred, with bars on the spare sides.
struct Letterbox {
    float scale = 1, offsetX = 0, offsetY = 0;
    float designW = 1280, designH = 720;
    static Letterbox fit(int windowW, int windowH, float designW = 1280, float designH = 720);
    // Window pixel (origin top left) -> design point (origin bottom left).
    Vec2 windowToDesign(float px, float py) const;
    Vec2 designToWindow(const Vec2& p) const;
};

// Each renderer keeps its own upload of every texture it has drawn (an SDL texture, or
// the rasteriser's view of the pixels) and drops it when the texture goes.
class Renderer : private TextureObserver {
public:
    explicit Renderer(SDL_Renderer* r, int outputW, int outputH);
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    void beginFrame(const Color3B& clear = {0, 0, 0});
    void drawQuad(Texture2D* tex, const Quad& q, const Color4B& color, bool additive = false);
    // Untextured (solid colour) quad.
    void drawSolid(const Quad& q, const Color4B& color);
    virtual void endFrame();
    int drawCallsLastFrame() const { return lastDrawCalls_; }
    int quadsLastFrame() const { return lastQuads_; }
    const Letterbox& letterbox() const { return box_; }
    void resize(int outputW, int outputH);
    SDL_Renderer* sdl() const { return r_; }
    // Textures this renderer holds an upload of.
    std::size_t uploadsHeld() const;
protected:
    // Frees every upload; derived renderers call it before they destroy the SDL renderer.
    void dropUploads();
    void flush();
    void appendQuad(SDL_Vertex* q, int textureSide);
    void appendCell(SDL_Vertex* q);
    bool rasterDraw(const raster::Image* img, const Quad& q, const Color4B& color, bool additive);
    SDL_Renderer* r_ = nullptr;
    Letterbox box_;
    // pending batch
    Texture2D* batchTex_ = nullptr;
    bool batchAdditive_ = false;
    bool batchSolid_ = false;
    int drawCalls_ = 0, quads_ = 0, lastDrawCalls_ = 0, lastQuads_ = 0;
    struct Impl;
    Impl* impl_;
private:
    void textureGone(const Texture2D* t) override;
};

class WindowRenderer : public Renderer {
public:
    // Creates an accelerated renderer for the window. Each frame follows the window's
    // current output size (resize() is then optional). When there is no graphics
    // hardware (no accelerated renderer, or OpenGL running in software, as on a
    // desktop without a GPU), frames are drawn by our own rasteriser into a picture the
    // size of the window and copied to the window's surface: far cheaper than GL
    // emulated on the CPU. SKYFRONT_RENDERER=gpu or =raster forces one or the other.
    static WindowRenderer* create(SDL_Window* w);
    ~WindowRenderer() override;
    void endFrame() override; // presents
    bool rasterised() const { return frame_ != nullptr; }
private:
    WindowRenderer(SDL_Renderer* r, int w, int h, SDL_Window* win) : Renderer(r, w, h), window_(win) {}
    // The rasteriser's picture for the window surface `ws` (and an SDL renderer over it for sdl()).
    bool makeFrame(SDL_Surface* ws);
    SDL_Window* window_;
    SDL_Surface* frame_ = nullptr; // the window surface's pixels when direct_, else a picture of its own
    bool direct_ = false;
    const SDL_Surface* windowSurface_ = nullptr; // the window surface frame_ was made for
    const void* windowPixels_ = nullptr;
};

class OffscreenRenderer : public Renderer {
public:
    // How an offscreen renderer fills its surface: our rasteriser, or SDL's software
    // renderer through SDL_RenderGeometry, the batching, tiling and clipping a GPU
    // renderer gets (tests compare the two).
    enum class Drawing { Rasteriser, SdlGeometry };
    // A software surface of w x h pixels (default the design size) in an SDL pixel format
    // (0: RGBA32; the rasteriser also draws the B, G, R, A order of window surfaces).
    static OffscreenRenderer* create(int w = 1280, int h = 720, Drawing how = Drawing::Rasteriser,
                                     uint32_t pixelFormat = 0);
    ~OffscreenRenderer() override;
    bool savePNG(const std::string& path) const;
    // RGBA of one pixel (origin top left).
    Color4B pixel(int x, int y) const;
    SDL_Surface* surface() const { return surface_; }
private:
    OffscreenRenderer(SDL_Renderer* r, SDL_Surface* s, int w, int h) : Renderer(r, w, h), surface_(s) {}
    SDL_Surface* surface_;
};

} // namespace eng
