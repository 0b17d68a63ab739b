#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/assets/Texture.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

// Generations of the renderers alive now. A texture's upload handle may outlive its
// renderer (SDL frees the textures of a destroyed renderer itself), so releasing a
// handle only destroys the SDL texture while its renderer is still alive.
std::set<unsigned>& liveGenerations() {
    static auto* s = new std::set<unsigned>();
    return *s;
}
unsigned g_nextGeneration = 0;

struct TextureHandle {
    SDL_Texture* texture = nullptr;
    unsigned generation = 0;
};

void releaseTextureHandle(void* p) {
    auto* h = static_cast<TextureHandle*>(p);
    if (!h) return;
    if (h->texture && liveGenerations().count(h->generation)) SDL_DestroyTexture(h->texture);
    delete h;
}

} // namespace

// ---------------- Letterbox ----------------

Letterbox Letterbox::fit(int windowW, int windowH, float designW, float designH) {
    Letterbox b;
    b.designW = designW;
    b.designH = designH;
    if (windowW <= 0 || windowH <= 0 || designW <= 0 || designH <= 0) return b; // minimised: identity
    b.scale = std::min(static_cast<float>(windowW) / designW, static_cast<float>(windowH) / designH);
    b.offsetX = (static_cast<float>(windowW) - designW * b.scale) / 2;
    b.offsetY = (static_cast<float>(windowH) - designH * b.scale) / 2;
    return b;
}

Vec2 Letterbox::windowToDesign(float px, float py) const {
    return {(px - offsetX) / scale, designH - (py - offsetY) / scale};
}

Vec2 Letterbox::designToWindow(const Vec2& p) const {
    return {offsetX + p.x * scale, offsetY + (designH - p.y) * scale};
}

// ---------------- Renderer ----------------

struct Renderer::Impl {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    bool ownsRenderer = false;
    bool loggedGeometryError = false;
};

Renderer::Renderer(SDL_Renderer* r, int outputW, int outputH)
    : r_(r), box_(Letterbox::fit(outputW, outputH)), generation_(++g_nextGeneration), impl_(new Impl) {
    liveGenerations().insert(generation_);
    impl_->vertices.reserve(4 * 1024);
    impl_->indices.reserve(6 * 1024);
}

Renderer::~Renderer() {
    liveGenerations().erase(generation_);
    if (r_ && impl_->ownsRenderer) SDL_DestroyRenderer(r_);
    delete impl_;
}

void Renderer::resize(int outputW, int outputH) { box_ = Letterbox::fit(outputW, outputH, box_.designW, box_.designH); }

void Renderer::beginFrame(const Color3B& clear) {
    drawCalls_ = 0;
    quads_ = 0;
    impl_->vertices.clear();
    impl_->indices.clear();
    batchTex_ = nullptr;
    batchSolid_ = false;
    batchAdditive_ = false;
    if (!r_) return;
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255); // the bars
    SDL_RenderClear(r_);
    // The design area: everything drawn this frame stays inside it.
    SDL_Rect area;
    area.x = static_cast<int>(std::lround(box_.offsetX));
    area.y = static_cast<int>(std::lround(box_.offsetY));
    area.w = static_cast<int>(std::lround(box_.designW * box_.scale));
    area.h = static_cast<int>(std::lround(box_.designH * box_.scale));
    if (clear.r || clear.g || clear.b) {
        SDL_SetRenderDrawColor(r_, clear.r, clear.g, clear.b, 255);
        SDL_RenderFillRect(r_, &area);
    }
    SDL_RenderSetClipRect(r_, &area);
}

void Renderer::drawQuad(Texture2D* tex, const Quad& q, const Color4B& color, bool additive) {
    if (!tex) {
        drawSolid(q, color);
        return;
    }
    if (batchSolid_ || batchTex_ != tex || batchAdditive_ != additive) flush();
    batchTex_ = tex;
    batchAdditive_ = additive;
    batchSolid_ = false;
    const float iw = tex->pixelsWide() > 0 ? 1.0f / static_cast<float>(tex->pixelsWide()) : 0;
    const float ih = tex->pixelsHigh() > 0 ? 1.0f / static_cast<float>(tex->pixelsHigh()) : 0;
    const int base = static_cast<int>(impl_->vertices.size());
    for (int i = 0; i < 4; ++i) {
        Vec2 w = box_.designToWindow(q.pos[i]);
        SDL_Vertex v;
        v.position = {w.x, w.y};
        v.color = {color.r, color.g, color.b, color.a};
        v.tex_coord = {q.uv[i].x * iw, q.uv[i].y * ih};
        impl_->vertices.push_back(v);
    }
    // SDL's software renderer turns an axis-aligned textured quad into a rectangle copy,
    // which can mirror but not turn: a quad turned by 90 or 270 degrees comes out
    // mirrored. Moving one corner by a sixteenth of a pixel keeps it on the triangle path.
    SDL_Vertex* v = &impl_->vertices[static_cast<std::size_t>(base)];
    if (v[0].position.x == v[1].position.x && v[1].position.y == v[2].position.y) v[0].position.x += 1.0f / 16;
    for (int i : {0, 1, 2, 0, 2, 3}) impl_->indices.push_back(base + i);
    ++quads_;
}

void Renderer::drawSolid(const Quad& q, const Color4B& color) {
    if (!batchSolid_) flush();
    batchSolid_ = true;
    batchTex_ = nullptr;
    batchAdditive_ = false;
    const int base = static_cast<int>(impl_->vertices.size());
    for (int i = 0; i < 4; ++i) {
        Vec2 w = box_.designToWindow(q.pos[i]);
        SDL_Vertex v;
        v.position = {w.x, w.y};
        v.color = {color.r, color.g, color.b, color.a};
        v.tex_coord = {0, 0};
        impl_->vertices.push_back(v);
    }
    for (int i : {0, 1, 2, 0, 2, 3}) impl_->indices.push_back(base + i);
    ++quads_;
}

void Renderer::flush() {
    if (impl_->indices.empty()) return;
    if (r_) {
        SDL_Texture* sdlTex = nullptr;
        if (!batchSolid_ && batchTex_) {
            Texture2D* t = batchTex_;
            auto* h = static_cast<TextureHandle*>(t->rendererHandle);
            if (!h || t->rendererGeneration != generation_) {
                // Upload for this renderer; a handle of another renderer is dropped.
                if (t->rendererHandle && t->releaseHandle) t->releaseHandle(t->rendererHandle);
                t->rendererHandle = nullptr;
                h = new TextureHandle;
                h->generation = generation_;
                if (t->surface()) h->texture = SDL_CreateTextureFromSurface(r_, t->surface());
                if (!h->texture) ENG_WARN("cannot upload picture %s: %s", t->name().c_str(), SDL_GetError());
                t->rendererHandle = h;
                t->rendererGeneration = generation_;
                t->releaseHandle = &releaseTextureHandle;
            }
            sdlTex = h->texture;
            if (!sdlTex) { // nothing to draw with
                impl_->vertices.clear();
                impl_->indices.clear();
                return;
            }
            SDL_SetTextureBlendMode(sdlTex, batchAdditive_ ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        } else {
            SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        }
        if (SDL_RenderGeometry(r_, sdlTex, impl_->vertices.data(), static_cast<int>(impl_->vertices.size()),
                               impl_->indices.data(), static_cast<int>(impl_->indices.size())) != 0 &&
            !impl_->loggedGeometryError) {
            impl_->loggedGeometryError = true;
            ENG_WARN("drawing failed: %s", SDL_GetError());
        }
    }
    ++drawCalls_;
    impl_->vertices.clear();
    impl_->indices.clear();
}

void Renderer::endFrame() {
    flush();
    lastDrawCalls_ = drawCalls_;
    lastQuads_ = quads_;
    drawCalls_ = 0;
    quads_ = 0;
    batchTex_ = nullptr;
    batchSolid_ = false;
    if (r_) SDL_RenderFlush(r_);
}

// ---------------- WindowRenderer ----------------

WindowRenderer* WindowRenderer::create(SDL_Window* w) {
    if (!w) return nullptr;
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
    if (!r) {
        ENG_WARN("no accelerated renderer (%s); using the software renderer", SDL_GetError());
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) {
        ENG_ERROR("cannot create a renderer: %s", SDL_GetError());
        return nullptr;
    }
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(r, &ow, &oh) != 0) SDL_GetWindowSize(w, &ow, &oh);
    auto* wr = new WindowRenderer(r, ow, oh, w);
    wr->impl_->ownsRenderer = true;
    return wr;
}

void WindowRenderer::endFrame() {
    Renderer::endFrame();
    if (r_) SDL_RenderPresent(r_);
}

// ---------------- OffscreenRenderer ----------------

OffscreenRenderer* OffscreenRenderer::create(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        ENG_ERROR("cannot create an offscreen surface %dx%d: %s", w, h, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        ENG_ERROR("cannot create the software renderer: %s", SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    auto* o = new OffscreenRenderer(r, s, w, h);
    o->impl_->ownsRenderer = true;
    return o;
}

OffscreenRenderer::~OffscreenRenderer() {
    // The renderer draws into the surface: it goes first.
    liveGenerations().erase(generation_);
    if (r_ && impl_->ownsRenderer) SDL_DestroyRenderer(r_);
    r_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

bool OffscreenRenderer::savePNG(const std::string& path) const {
    if (!surface_) return false;
    if (r_) SDL_RenderFlush(r_);
    if (IMG_SavePNG(surface_, path.c_str()) != 0) {
        ENG_WARN("cannot write screenshot %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

Color4B OffscreenRenderer::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    if (r_) SDL_RenderFlush(r_);
    const bool lock = SDL_MUSTLOCK(surface_);
    if (lock) SDL_LockSurface(surface_);
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    Uint32 v = 0;
    SDL_memcpy(&v, row + x * 4, 4);
    if (lock) SDL_UnlockSurface(surface_);
    Color4B c;
    SDL_GetRGBA(v, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

} // namespace eng
