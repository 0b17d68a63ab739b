#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/render/PngWriter.h"
#include "engine/render/SoftwareRaster.h"

namespace eng {

namespace {

// Keeps the part of a convex polygon on one side of an axis-aligned line (axis 0: x,
// 1: y; keep values >= lim, or <= lim when `keepBelow`), interpolating texture
// coordinates. SDL 2.26's software renderer can read outside a large texture when it
// clips a textured triangle that reaches far beyond the drawing area itself, so quads
// that leave the design area are cut to it here first.
int clipPolygon(const SDL_Vertex* in, int n, SDL_Vertex* out, int axis, float lim, bool keepBelow) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const SDL_Vertex& a = in[i];
        const SDL_Vertex& b = in[(i + 1) % n];
        float da = (axis ? a.position.y : a.position.x) - lim;
        float db = (axis ? b.position.y : b.position.x) - lim;
        if (keepBelow) {
            da = -da;
            db = -db;
        }
        if (da >= 0) out[m++] = a;
        if ((da >= 0) != (db >= 0)) {
            const float t = da / (da - db);
            SDL_Vertex v = a;
            v.position.x = a.position.x + (b.position.x - a.position.x) * t;
            v.position.y = a.position.y + (b.position.y - a.position.y) * t;
            v.tex_coord.x = a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t;
            v.tex_coord.y = a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t;
            out[m++] = v;
        }
    }
    return m;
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
    bool software = false; // SDL's software renderer (see appendQuad)
    bool followOutputSize = false; // a window renderer refits its letterbox when the window changes
    bool loggedGeometryError = false;
    // The offscreen renderer draws with our own rasteriser straight into its surface
    // (SDL's software triangle filler overflows on large triangles and is slow); quads
    // are drawn as they come, batches only being counted.
    bool rasterise = false;
    raster::Target target;
    const raster::Image* batchImage = nullptr;
    int rasterPending = 0; // quads in the open batch

    // The design area is cleared row by row as drawing first reaches a row, so rows that
    // an opaque picture (the battle's background) covers whole are never cleared.
    std::vector<uint8_t> rowCleared; // per target row: cleared, or covered, this frame
    int rowsToClear = 0;
    Color3B clearColour;

    void startClear(const Color3B& colour) {
        clearColour = colour;
        rowCleared.assign(static_cast<std::size_t>(std::max(target.h, 0)), 1);
        for (int y = target.clipY0; y < target.clipY1; ++y) rowCleared[static_cast<std::size_t>(y)] = 0;
        rowsToClear = target.clipY1 - target.clipY0;
    }
    // Clears the rows of [y0, y1) not cleared yet.
    void clearRows(int y0, int y1) {
        y0 = std::max(y0, target.clipY0);
        y1 = std::min(y1, target.clipY1);
        for (int y = y0; y < y1 && rowsToClear > 0;) {
            if (rowCleared[static_cast<std::size_t>(y)]) {
                ++y;
                continue;
            }
            const int from = y;
            for (; y < y1 && !rowCleared[static_cast<std::size_t>(y)]; ++y) rowCleared[static_cast<std::size_t>(y)] = 1;
            rowsToClear -= y - from;
            raster::fillRect(target, target.clipX0, from, target.clipX1, y, clearColour);
        }
    }
    // Before a quad is drawn: the rows it may touch are cleared, unless it covers them.
    void clearUnder(const raster::Vertex v[4], const raster::Image* img, const Color4B& colour, bool additive,
                    float top, float bottom) {
        if (rowsToClear == 0) return;
        int y0 = 0, y1 = 0;
        if (raster::opaqueRows(target, v, img, colour, additive ? raster::Blend::Additive : raster::Blend::Normal, y0,
                               y1)) {
            for (int y = y0; y < y1; ++y) {
                uint8_t& done = rowCleared[static_cast<std::size_t>(y)];
                rowsToClear -= !done;
                done = 1;
            }
            return;
        }
        // Every row whose centre the quad's bounds reach, with a row to spare each side.
        const auto clampRow = [](float f) { return static_cast<int>(std::clamp(f, -1.0f, 1.0e6f)); };
        clearRows(clampRow(std::floor(top)) - 1, clampRow(std::ceil(bottom)) + 1);
    }

    // What this renderer made of a texture: an SDL texture, or the rasteriser's view.
    struct Upload {
        SDL_Texture* texture = nullptr;
        std::unique_ptr<raster::Image> image;
    };
    std::unordered_map<const Texture2D*, Upload> uploads;

    // The rasteriser's picture of `t`, made on first use; nullptr when it has no pixels
    // (warned once).
    const raster::Image* imageOf(Texture2D* t) {
        auto [it, added] = uploads.try_emplace(t);
        if (added) {
            it->second.image.reset(raster::Image::viewOf(t->surface()));
            if (!it->second.image) {
                if (!t->pixelsFailed()) ENG_WARN("cannot read picture %s for drawing: %s", t->name().c_str(), SDL_GetError());
                it->second.image = std::make_unique<raster::Image>(); // empty: draws nothing
            }
        }
        const raster::Image* img = it->second.image.get();
        return img->w > 0 && img->h > 0 ? img : nullptr;
    }

    // The SDL texture of `t` on renderer `r`, uploaded on first use (straight alpha, as
    // SDL blends); nullptr when the upload failed (warned once).
    SDL_Texture* textureOf(SDL_Renderer* r, Texture2D* t) {
        auto [it, added] = uploads.try_emplace(t);
        if (added) {
            SDL_Texture* tex = t->surface() ? SDL_CreateTextureFromSurface(r, t->surface()) : nullptr;
            if (!tex && !t->pixelsFailed()) ENG_WARN("cannot upload picture %s: %s", t->name().c_str(), SDL_GetError());
            // Smooth scaling on the GPU; the software renderer keeps nearest texels.
            else if (tex && !software) SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
            it->second.texture = tex;
        }
        return it->second.texture;
    }
};

Renderer::Renderer(SDL_Renderer* r, int outputW, int outputH)
    : r_(r), box_(Letterbox::fit(outputW, outputH)), impl_(new Impl) {
    Texture2D::addObserver(this);
    SDL_RendererInfo info{};
    if (r_ && SDL_GetRendererInfo(r_, &info) == 0) impl_->software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    impl_->vertices.reserve(4 * 1024);
    impl_->indices.reserve(6 * 1024);
}

Renderer::~Renderer() {
    Texture2D::removeObserver(this);
    dropUploads();
    if (r_ && impl_->ownsRenderer) SDL_DestroyRenderer(r_);
    delete impl_;
}

void Renderer::dropUploads() {
    for (auto& [tex, up] : impl_->uploads)
        if (up.texture && r_) SDL_DestroyTexture(up.texture);
    impl_->uploads.clear();
    impl_->batchImage = nullptr;
}

std::size_t Renderer::uploadsHeld() const { return impl_->uploads.size(); }

void Renderer::textureGone(const Texture2D* t) {
    if (batchTex_ == t) {
        flush(); // the open batch still draws with it
        batchTex_ = nullptr;
        impl_->batchImage = nullptr;
    }
    auto it = impl_->uploads.find(t);
    if (it == impl_->uploads.end()) return;
    if (it->second.texture && r_) SDL_DestroyTexture(it->second.texture);
    impl_->uploads.erase(it);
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
    if (impl_->rasterise) {
        impl_->rasterPending = 0;
        impl_->batchImage = nullptr;
        // Black bars around the design area in the clear colour; drawing stays inside it.
        raster::Target& t = impl_->target;
        const int ax = static_cast<int>(std::lround(box_.offsetX)), ay = static_cast<int>(std::lround(box_.offsetY));
        const int ax1 = ax + static_cast<int>(std::lround(box_.designW * box_.scale));
        const int ay1 = ay + static_cast<int>(std::lround(box_.designH * box_.scale));
        raster::fillRect(t, 0, 0, t.w, ay, {0, 0, 0});
        raster::fillRect(t, 0, ay1, t.w, t.h, {0, 0, 0});
        raster::fillRect(t, 0, ay, ax, ay1, {0, 0, 0});
        raster::fillRect(t, ax1, ay, t.w, ay1, {0, 0, 0});
        t.setClip(ax, ay, ax1, ay1);
        impl_->startClear(clear);
        return;
    }
    if (!r_) return;
    if (impl_->followOutputSize) {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(r_, &w, &h) == 0 && w > 0 && h > 0) {
            Letterbox fitted = Letterbox::fit(w, h, box_.designW, box_.designH);
            if (fitted.scale != box_.scale || fitted.offsetX != box_.offsetX || fitted.offsetY != box_.offsetY)
                box_ = fitted;
        }
    }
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

// SDL 2.26's software triangle filler works in 32-bit fixed point: it overflows, drawing
// the wrong texels or reading outside the texture, once (twice the triangle's area in
// pixels) x (the texture's larger side) passes about 2^29. Software renderers therefore
// get large quads cut into a grid of smaller ones, with a 4x margin.
constexpr double kSoftwareTriangleLimit = 134217728.0; // 2^27

namespace {

// An axis-aligned quad whose picture runs across its sides (turned by 90 or 270
// degrees, on screen or in the texture as rotated sheet frames are).
bool isTransposedRectangle(const SDL_Vertex* v) {
    const bool horizontal = v[0].position.y == v[1].position.y, vertical = v[0].position.x == v[1].position.x;
    const bool alongU = v[0].tex_coord.y == v[1].tex_coord.y, alongV = v[0].tex_coord.x == v[1].tex_coord.x;
    return (horizontal && alongV && !alongU) || (vertical && alongU && !alongV);
}

SDL_Vertex lerpVertex(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
    SDL_Vertex v = a;
    v.position.x = a.position.x + (b.position.x - a.position.x) * t;
    v.position.y = a.position.y + (b.position.y - a.position.y) * t;
    v.tex_coord.x = a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t;
    v.tex_coord.y = a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t;
    return v;
}

} // namespace

// Adds one quad (window coordinates; corners in the order bottom-left, bottom-right,
// top-right, top-left of the design quad) to the pending batch.
void Renderer::appendQuad(SDL_Vertex* q, int textureSide) {
    if (impl_->software) {
        const float ax = q[1].position.x - q[0].position.x, ay = q[1].position.y - q[0].position.y;
        const float bx = q[3].position.x - q[0].position.x, by = q[3].position.y - q[0].position.y;
        const double twiceArea = std::fabs(static_cast<double>(ax) * by - static_cast<double>(ay) * bx);
        const double load = twiceArea * std::max(textureSide, 256);
        if (load > kSoftwareTriangleLimit) {
            const int n = std::min(64, static_cast<int>(std::ceil(std::sqrt(load / kSoftwareTriangleLimit))));
            // Cut parameters. For an upright rectangle the cuts go on whole pixels: the
            // filler leaves a one-pixel seam where two cells meet between pixel centres.
            std::vector<float> us(n + 1), vs(n + 1);
            const bool upright = q[0].position.y == q[1].position.y && q[0].position.x == q[3].position.x;
            for (int k = 0; k <= n; ++k) {
                us[k] = vs[k] = static_cast<float>(k) / static_cast<float>(n);
                if (upright && k > 0 && k < n) {
                    if (ax != 0) us[k] = (std::round(q[0].position.x + ax * us[k]) - q[0].position.x) / ax;
                    if (by != 0) vs[k] = (std::round(q[0].position.y + by * vs[k]) - q[0].position.y) / by;
                }
            }
            // Bilinear over the corners; exact for the parallelograms affine transforms give.
            auto at = [&](int i, int j) {
                return lerpVertex(lerpVertex(q[0], q[1], us[i]), lerpVertex(q[3], q[2], us[i]), vs[j]);
            };
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    SDL_Vertex cell[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                    appendCell(cell);
                }
            return;
        }
    }
    appendCell(q);
}

void Renderer::appendCell(SDL_Vertex* q) {
    const int base = static_cast<int>(impl_->vertices.size());
    // A quad that reaches outside the design area is cut to it (see clipPolygon).
    const float x0 = box_.offsetX, y0 = box_.offsetY;
    const float x1 = x0 + box_.designW * box_.scale, y1 = y0 + box_.designH * box_.scale;
    bool outside = false;
    for (int i = 0; i < 4; ++i)
        if (q[i].position.x < x0 || q[i].position.x > x1 || q[i].position.y < y0 || q[i].position.y > y1)
            outside = true;
    if (outside) {
        SDL_Vertex a[12], b[12];
        int n = clipPolygon(q, 4, a, 0, x0, false);
        n = clipPolygon(a, n, b, 0, x1, true);
        n = clipPolygon(b, n, a, 1, y0, false);
        n = clipPolygon(a, n, b, 1, y1, true);
        if (n < 3) return; // nothing of it is inside
        // A clipped rectangle has texture coordinates between texels, which the software
        // renderer's rectangle copy would round: the nudge below keeps it on the triangle path.
        if (n == 4) b[0].position.x += 1.0f / 16;
        for (int i = 0; i < n; ++i) impl_->vertices.push_back(b[i]);
        for (int i = 1; i + 1 < n; ++i)
            for (int k : {0, i, i + 1}) impl_->indices.push_back(base + k);
        return;
    }
    // SDL's software renderer turns an axis-aligned textured quad into a rectangle copy,
    // which can mirror but not turn: a quad turned by 90 or 270 degrees would come out
    // mirrored. Moving one corner by a sixteenth of a pixel keeps it on the triangle path.
    if (isTransposedRectangle(q)) q[0].position.x += 1.0f / 16;
    for (int i = 0; i < 4; ++i) impl_->vertices.push_back(q[i]);
    // Split along top-left / bottom-right: that is the pair of triangles the software
    // renderer recognises as an upright rectangle and copies exactly.
    for (int i : {0, 1, 3, 1, 2, 3}) impl_->indices.push_back(base + i);
}

// Draws one design-space quad with the rasteriser (`img` null: solid); false when it lies
// wholly outside the clip, so that, as on the SDL path, it opens no draw call.
bool Renderer::rasterDraw(const raster::Image* img, const Quad& q, const Color4B& color, bool additive) {
    const raster::Target& t = impl_->target;
    const Letterbox& box = box_;
    raster::Vertex v[4];
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec2 w = box.designToWindow(q.pos[i]);
        v[i] = {w.x, w.y, img ? q.uv[i].x : 0, img ? q.uv[i].y : 0};
        x0 = i ? std::min(x0, w.x) : w.x;
        x1 = i ? std::max(x1, w.x) : w.x;
        y0 = i ? std::min(y0, w.y) : w.y;
        y1 = i ? std::max(y1, w.y) : w.y;
    }
    if (!(x1 >= static_cast<float>(t.clipX0) && x0 <= static_cast<float>(t.clipX1) &&
          y1 >= static_cast<float>(t.clipY0) && y0 <= static_cast<float>(t.clipY1)))
        return false;
    impl_->clearUnder(v, img, color, additive, y0, y1);
    raster::drawQuad(t, v, img, color, additive ? raster::Blend::Additive : raster::Blend::Normal);
    return true;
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
    if (impl_->rasterise) {
        if (!impl_->rasterPending) impl_->batchImage = impl_->imageOf(tex);
        if (impl_->batchImage && rasterDraw(impl_->batchImage, q, color, additive))
            ++impl_->rasterPending;
        ++quads_;
        return;
    }
    const float iw = tex->pixelsWide() > 0 ? 1.0f / static_cast<float>(tex->pixelsWide()) : 0;
    const float ih = tex->pixelsHigh() > 0 ? 1.0f / static_cast<float>(tex->pixelsHigh()) : 0;
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 w = box_.designToWindow(q.pos[i]);
        v[i].position = {w.x, w.y};
        v[i].color = {color.r, color.g, color.b, color.a};
        v[i].tex_coord = {q.uv[i].x * iw, q.uv[i].y * ih};
    }
    appendQuad(v, std::max(tex->pixelsWide(), tex->pixelsHigh()));
    ++quads_;
}

void Renderer::drawSolid(const Quad& q, const Color4B& color) {
    if (!batchSolid_) flush();
    batchSolid_ = true;
    batchTex_ = nullptr;
    batchAdditive_ = false;
    if (impl_->rasterise) {
        if (rasterDraw(nullptr, q, color, false)) ++impl_->rasterPending;
        ++quads_;
        return;
    }
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 w = box_.designToWindow(q.pos[i]);
        v[i].position = {w.x, w.y};
        v[i].color = {color.r, color.g, color.b, color.a};
        v[i].tex_coord = {0, 0};
    }
    appendQuad(v, 0);
    ++quads_;
}

void Renderer::flush() {
    if (impl_->rasterise) { // already drawn: only the batch is counted
        if (impl_->rasterPending) ++drawCalls_;
        impl_->rasterPending = 0;
        return;
    }
    if (impl_->indices.empty()) return;
    if (r_) {
        SDL_Texture* sdlTex = nullptr;
        if (!batchSolid_ && batchTex_) {
            sdlTex = impl_->textureOf(r_, batchTex_);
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
    if (impl_->rasterise) impl_->clearRows(0, impl_->target.h); // rows nothing reached
    lastDrawCalls_ = drawCalls_;
    lastQuads_ = quads_;
    drawCalls_ = 0;
    quads_ = 0;
    batchTex_ = nullptr;
    batchSolid_ = false;
    if (r_) SDL_RenderFlush(r_);
}

// ---------------- WindowRenderer ----------------

namespace {

// True for a renderer that draws on the CPU: SDL's software renderer, or OpenGL served by
// a software rasteriser (Mesa's llvmpipe / softpipe, as on a machine without a GPU).
bool drawsOnTheCpu(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    if (!info.name || SDL_strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const auto* name = reinterpret_cast<const char*>(getString(0x1F01 /* GL_RENDERER */));
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (SDL_strstr(name, soft)) return true;
    return false;
}

} // namespace

WindowRenderer* WindowRenderer::create(SDL_Window* w) {
    if (!w) return nullptr;
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    const char* want = SDL_getenv("SKYFRONT_RENDERER");
    const bool forceGpu = want && SDL_strcmp(want, "gpu") == 0;
    const bool forceRaster = want && SDL_strcmp(want, "raster") == 0;
    // No GPU device node at all (Linux): OpenGL could only run in software, and starting it
    // just to find that out costs a tenth of a second of start-up.
    const bool noGpuDevice = access("/dev/dri", F_OK) != 0 && access("/dev/nvidia0", F_OK) != 0;
    SDL_Renderer* r =
        forceRaster || (noGpuDevice && !forceGpu) ? nullptr : SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
    if (!r && noGpuDevice && !forceGpu) ENG_LOG("renderer: no graphics device; drawing with our own rasteriser");
    if (r && !forceGpu && drawsOnTheCpu(r)) {
        ENG_LOG("renderer: no graphics hardware; drawing with our own rasteriser");
        SDL_DestroyRenderer(r);
        r = nullptr;
    }
    if (!r && !forceGpu) {
        // Our rasteriser into the window's own surface (shared-memory X image or the
        // like), never a GL framebuffer emulated in software.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        int ww = 0, wh = 0;
        SDL_GetWindowSizeInPixels(w, &ww, &wh);
        auto* wr = new WindowRenderer(nullptr, ww, wh, w);
        if (SDL_Surface* ws = SDL_GetWindowSurface(w); ws && wr->makeFrame(ws)) return wr;
        ENG_WARN("cannot draw into the window surface (%s); trying SDL's renderers", SDL_GetError());
        delete wr;
    }
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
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
    wr->impl_->followOutputSize = true;
    return wr;
}

bool WindowRenderer::makeFrame(SDL_Surface* ws) {
    const int w = ws->w, h = ws->h;
    if (w <= 0 || h <= 0) return false;
    // The rasteriser draws straight into the window's surface when it can (the usual
    // 32-bit X11 surface), else into a picture of its own that is converted into it.
    const bool direct = raster::Target::drawsInto(ws->format->format) && !SDL_MUSTLOCK(ws);
    SDL_Surface* s = direct ? SDL_CreateRGBSurfaceWithFormatFrom(ws->pixels, w, h, 32, ws->pitch, ws->format->format)
                            : SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    // An SDL renderer over the picture, so that sdl() still answers output-size queries.
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!impl_->rasterise) dropUploads(); // SDL textures of the renderer that goes
    if (r_ && impl_->ownsRenderer) SDL_DestroyRenderer(r_);
    if (frame_) SDL_FreeSurface(frame_);
    frame_ = s;
    direct_ = direct;
    windowSurface_ = ws;
    windowPixels_ = ws->pixels;
    r_ = r;
    impl_->ownsRenderer = true;
    impl_->rasterise = true;
    impl_->target = raster::Target::of(s);
    box_ = Letterbox::fit(w, h, box_.designW, box_.designH);
    return true;
}

WindowRenderer::~WindowRenderer() {
    // The SDL renderer draws into the picture: it goes first, after its textures.
    dropUploads();
    if (r_ && impl_->ownsRenderer) SDL_DestroyRenderer(r_);
    r_ = nullptr;
    if (frame_) SDL_FreeSurface(frame_);
    frame_ = nullptr;
}

void WindowRenderer::endFrame() {
    Renderer::endFrame();
    if (!frame_) {
        if (r_) SDL_RenderPresent(r_);
        return;
    }
    if (direct_) {
        SDL_UpdateWindowSurface(window_); // fails, drawing nothing, once the window changed size
    } else if (SDL_Surface* ws = SDL_GetWindowSurface(window_)) {
        SDL_BlitSurface(frame_, nullptr, ws, nullptr);
        SDL_UpdateWindowSurface(window_);
    }
    // The window changed size (its surface is replaced): the next frame is drawn at the new size.
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (ws && (ws != windowSurface_ || ws->pixels != windowPixels_ || ws->w != frame_->w || ws->h != frame_->h))
        makeFrame(ws);
}

// ---------------- OffscreenRenderer ----------------

OffscreenRenderer* OffscreenRenderer::create(int w, int h, Drawing how, uint32_t pixelFormat) {
    if (w <= 0 || h <= 0) return nullptr;
    if (!pixelFormat) pixelFormat = SDL_PIXELFORMAT_RGBA32;
    if (how == Drawing::Rasteriser && !raster::Target::drawsInto(pixelFormat)) {
        ENG_ERROR("the rasteriser cannot draw into %s", SDL_GetPixelFormatName(pixelFormat));
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, pixelFormat);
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
    if (how == Drawing::SdlGeometry) return o;
    // Drawn by our rasteriser (the surface needs no locking); the SDL renderer stays for
    // callers of sdl() but draws nothing.
    o->impl_->rasterise = true;
    o->impl_->target = raster::Target::of(s);
    return o;
}

OffscreenRenderer::~OffscreenRenderer() {
    // The renderer draws into the surface: it goes first, after its textures.
    dropUploads();
    if (r_ && impl_->ownsRenderer) SDL_DestroyRenderer(r_);
    r_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

bool OffscreenRenderer::savePNG(const std::string& path) const {
    if (!surface_) return false;
    if (r_) SDL_RenderFlush(r_);
    std::string why;
    if (!writePngFile(surface_, path, why)) {
        ENG_WARN("cannot write screenshot %s: %s", path.c_str(), why.c_str());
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
