/*
 * Turns text and movement into quads for a Renderer. One label cuts glyphs out of a fixed-cell
 * picture at draw time. Another renders its string with SDL_ttf into a texture of its own whenever
 * text or size changes, going through font lookup, line splitting, wrapping and blitting. The
 * streak records positions as it is moved, ages them in its update and draws the surviving ones as
 * a fading ribbon. Textures are reference counted: an object retains what it stores and releases
 * it when done.
 */
#include "engine/scene/Labels.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <utility>

#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/sched/Scheduler.h"

namespace eng {

// ---------------- LabelAtlas ----------------
LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, char startChar) {
    // Both sizes must be positive because draw() divides the texture size by them.
    if (itemWidth <= 0 || itemHeight <= 0) {
        ENG_WARN("LabelAtlas: bad cell size %dx%d for %s", itemWidth, itemHeight, charMapFile.c_str());
        return nullptr;
    }
    Texture2D* t = TextureCache::instance().addImage(charMapFile); // logs when missing
    if (!t) return nullptr;
    LabelAtlas* l = new LabelAtlas();
    t->retain();
    l->texture_ = t;
    l->itemW_ = itemWidth;
    l->itemH_ = itemHeight;
    l->start_ = startChar;
    // Has to follow the cell size assignments, since setString() computes the content size from
    // them.
    l->setString(text);
    l->autorelease();
    return l;
}

LabelAtlas::~LabelAtlas() {
    if (texture_) texture_->release();
}

// Width counts bytes, not characters: a two-byte UTF-8 character takes two cells here, matching
// the byte loop in draw().
void LabelAtlas::setString(const std::string& s) {
    text_ = s;
    setContentSize({static_cast<float>(text_.size() * static_cast<std::size_t>(itemW_)), static_cast<float>(itemH_)});
}

void LabelAtlas::draw(Renderer& r, const Affine& world) {
    if (!texture_ || opacity_ == 0) return;
    // Whole cells only; a leftover strip at the right or bottom edge is ignored. A texture smaller
    // than one cell gives zero and draws nothing, which also keeps the modulo below from dividing
    // by zero.
    int cols = texture_->pixelsWide() / itemW_;
    int rows = texture_->pixelsHigh() / itemH_;
    if (cols <= 0 || rows <= 0) return;
    int cells = cols * rows;
    Color4B col{color_.r, color_.g, color_.b, opacity_};
    float w = static_cast<float>(itemW_), h = static_cast<float>(itemH_);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        // The casts keep bytes above 127 from turning negative. With start ' ' (32), 16 columns
        // and 8 x 8 cells, 'A' (65) gives index 33, so column 1, row 2, and texel origin (8, 16).
        int idx = static_cast<int>(static_cast<unsigned char>(text_[i])) - static_cast<int>(static_cast<unsigned char>(start_));
        if (idx < 0 || idx >= cells) continue; // outside the strip: blank, but still advances
        float u = static_cast<float>((idx % cols) * itemW_), v = static_cast<float>((idx / cols) * itemH_);
        float x = static_cast<float>(i) * w;
        Quad q;
        q.pos[0] = world.apply({x, 0});
        q.pos[1] = world.apply({x + w, 0});
        q.pos[2] = world.apply({x + w, h});
        q.pos[3] = world.apply({x, h});
        // Positions grow upwards but texture rows grow downwards, so the bottom corners take v +
        // h.
        q.uv[0] = {u, v + h};
        q.uv[1] = {u + w, v + h};
        q.uv[2] = {u + w, v};
        q.uv[3] = {u, v};
        r.drawQuad(texture_, q, col);
    }
}

// ---------------- LabelTTF ----------------
namespace {
// Fonts stay open for the life of the process, one per (file, size).
TTF_Font* openFont(const std::string& name, int size) {
    // Allocated once and never deleted, so no destructor touches the fonts at exit.
    static std::map<std::pair<std::string, int>, TTF_Font*>* fonts = new std::map<std::pair<std::string, int>, TTF_Font*>;
    static bool initFailed = false;
    if (!TTF_WasInit()) {
        // A failed start is remembered, so later labels neither retry it nor log it again.
        if (initFailed) return nullptr;
        if (TTF_Init() != 0) {
            initFailed = true;
            ENG_ERROR("font system failed to start: %s", TTF_GetError());
            return nullptr;
        }
    }
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string file = "fonts/" + lower + ".ttf";
    // Unknown names fall back before the key is built, so they share one cached font per size.
    if (lower.empty() || !FileUtils::instance().exists(file)) file = "fonts/helvetica.ttf";
    auto key = std::make_pair(file, size);
    auto it = fonts->find(key);
    if (it != fonts->end()) return it->second;
    TTF_Font* f = nullptr;
    std::string path = FileUtils::instance().fullPath(file);
    if (!path.empty()) f = TTF_OpenFont(path.c_str(), size);
    if (!f) ENG_ERROR("missing font: %s (%s)", file.c_str(), TTF_GetError());
    (*fonts)[key] = f; // a failure is remembered too: one log line per font and size
    return f;
}

// Yields one more piece than there are newlines, keeping empty ones: "a\n\nb" gives "a", "", "b".
// Even an empty string gives one empty line.
void splitLines(const std::string& s, std::vector<std::string>& out) {
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = s.find('\n', start);
        if (nl == std::string::npos) {
            out.push_back(s.substr(start));
            return;
        }
        out.push_back(s.substr(start, nl - start));
        start = nl + 1;
    }
}

// Empty text and measuring errors both count as width 0.
int textWidth(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Breaks a line into pieces no wider than maxW, at spaces where possible.
void wrapLine(TTF_Font* f, const std::string& line, int maxW, std::vector<std::string>& out) {
    // A limit of zero or less means no wrapping.
    if (maxW <= 0 || textWidth(f, line) <= maxW) {
        out.push_back(line);
        return;
    }
    std::string cur;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t sp = line.find(' ', i);
        std::string word = line.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
        std::string trial = cur.empty() ? word : cur + " " + word;
        // Greedy fill: with 10-pixel characters and maxW 50, "aa bb cc" becomes "aa bb" (50) and
        // "cc". The empty check lets a single word wider than maxW stay whole on its own line
        // instead of pushing out a blank one.
        if (!cur.empty() && textWidth(f, trial) > maxW) {
            out.push_back(cur);
            cur = word;
        } else {
            cur = trial;
        }
        if (sp == std::string::npos) break;
        i = sp + 1;
    }
    out.push_back(cur);
}
} // namespace

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), 1);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, int hAlignment) {
    LabelTTF* l = new LabelTTF();
    l->init();
    l->text_ = text;
    l->fontName_ = fontName;
    l->fontSize_ = fontSize;
    l->dimensions_ = dimensions;
    l->hAlign_ = hAlignment;
    // Needs all the fields above. If the font cannot be opened the label is still returned, just
    // without a texture.
    l->render();
    l->autorelease();
    return l;
}

void LabelTTF::setString(const std::string& s) {
    // The same text is rendered again only if there is no texture, so an earlier failure gets
    // another try.
    if (s == text_ && texture_) return;
    text_ = s;
    render();
}

void LabelTTF::setFontSize(float s) {
    if (s == fontSize_) return;
    fontSize_ = s;
    render();
}

// Rebuilds the texture from the current fields. The old one is dropped first, so every early
// return leaves the label without a picture rather than with a stale one.
void LabelTTF::render() {
    // SDL_ttf takes whole sizes: 17.5 becomes 18, and anything that rounds below 1 becomes 1.
    int pt = std::max(1, static_cast<int>(std::lround(fontSize_)));
    TTF_Font* font = openFont(fontName_, pt);
    Texture2D* old = texture_;
    texture_ = nullptr;
    if (old) old->release();
    texRect_ = Rect();
    if (!font) {
        setContentSize({dimensions_.width, dimensions_.height});
        return;
    }
    std::vector<std::string> raw, lines;
    splitLines(text_, raw);
    int maxW = static_cast<int>(dimensions_.width);
    for (const std::string& l : raw) wrapLine(font, l, maxW, lines);
    int lineH = TTF_FontLineSkip(font);
    int w = 0;
    for (const std::string& l : lines) w = std::max(w, textWidth(font, l));
    int h = lineH * static_cast<int>(lines.size());
    // A given dimension overrides the measured one; text that does not fit is cut off by the blit.
    if (dimensions_.width > 0) w = static_cast<int>(dimensions_.width);
    if (dimensions_.height > 0) h = static_cast<int>(dimensions_.height);
    // Empty text without a fixed width ends here: no texture, but still at least one line high for
    // layout.
    if (w <= 0 || h <= 0) {
        setContentSize({static_cast<float>(std::max(w, 0)), static_cast<float>(std::max(h, lineH))});
        return;
    }
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surf) {
        ENG_ERROR("label surface failed: %s", SDL_GetError());
        return;
    }
    SDL_FillRect(surf, nullptr, SDL_MapRGBA(surf->format, 255, 255, 255, 0));
    int y = 0;
    for (const std::string& l : lines) {
        if (!l.empty()) {
            // Glyphs are white so that the colour a quad is drawn with becomes the text colour.
            SDL_Surface* line = TTF_RenderUTF8_Blended(font, l.c_str(), SDL_Color{255, 255, 255, 255});
            if (line) {
                int x = 0;
                // In a 200-pixel box a 120-pixel line starts at 40 when centred and at 80 when
                // right-aligned; other alignment values mean left. The offset goes negative for a
                // line wider than the box.
                if (hAlign_ == 1) x = (w - line->w) / 2;
                else if (hAlign_ == 2) x = w - line->w;
                // Copies the glyph pixels with their alpha instead of blending them onto the
                // transparent background.
                SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_NONE);
                // Built anew for each line because SDL_BlitSurface writes the clipped rectangle
                // back into it.
                SDL_Rect dst{x, y, line->w, line->h};
                SDL_BlitSurface(line, nullptr, surf, &dst);
                SDL_FreeSurface(line);
            }
        }
        y += lineH;
    }
    Texture2D* t = Texture2D::createWithSurface(surf, "label:" + text_);
    if (!t) return;
    t->retain();
    texture_ = t;
    frameOffset_ = {};
    setTextureRect(Rect(0, 0, static_cast<float>(w), static_cast<float>(h)));
}

// ---------------- MotionStreak ----------------
MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& textureFile) {
    MotionStreak* m = new MotionStreak();
    // draw() divides by the fade time, so it must stay above zero.
    m->fade_ = fade > 0 ? fade : 0.01f;
    m->minSeg_ = minSeg;
    m->stroke_ = stroke;
    m->color_ = color;
    if (!textureFile.empty()) {
        Texture2D* t = TextureCache::instance().addImage(textureFile);
        if (t) {
            t->retain();
            m->texture_ = t;
        }
    }
    m->points_.reserve(64);
    m->scheduleUpdate();
    m->autorelease();
    return m;
}

MotionStreak::~MotionStreak() {
    if (texture_) texture_->release();
}

// Adds a point only once the node is minSeg_ away from the last one. With minSeg_ 10, steps of 4
// along a line record the start and then 12. Points are therefore ordered oldest first.
void MotionStreak::setPosition(const Vec2& p) {
    Node::setPosition(p);
    if (points_.empty() || points_.back().p.distance(p) >= minSeg_) points_.push_back({p, 0});
}

// Forgets the trail, so a jump to a new place is not joined to the old one by a segment.
void MotionStreak::reset() { points_.clear(); }

// Ages the points and compacts the survivors in place; keep never passes i, so nothing unread is
// overwritten and the order holds.
void MotionStreak::update(float dt) {
    std::size_t keep = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        points_[i].age += dt;
        if (points_[i].age < fade_) points_[keep++] = points_[i];
    }
    points_.resize(keep);
}

void MotionStreak::draw(Renderer& r, const Affine&) {
    if (points_.size() < 2 || opacity_ == 0) return;
    // Points are kept in the parent's space; the streak ignores its own transform.
    Affine pw = parent_ ? parent_->nodeToWorldTransform() : Affine{};
    float half = stroke_ * 0.5f;
    float tw = texture_ ? static_cast<float>(texture_->pixelsWide()) : 0;
    float th = texture_ ? static_cast<float>(texture_->pixelsHigh()) : 0;
    std::size_t n = points_.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        Vec2 a = points_[i].p, b = points_[i + 1].p;
        Vec2 d = b - a;
        float len = d.length();
        // Coinciding points have no direction, and normalising would divide by zero.
        if (len <= 0) continue;
        // Perpendicular to the segment, half a stroke long: d = (3, 4) with stroke 10 gives (-4,
        // 3).
        Vec2 nrm{-d.y / len * half, d.x / len * half};
        float age = (points_[i].age + points_[i + 1].age) * 0.5f;
        // Ages 0.1 and 0.3 with a fade of 0.5 average 0.2, so alpha is 0.6, or 153 at full
        // opacity.
        float alpha = std::clamp(1.0f - age / fade_, 0.0f, 1.0f) * (static_cast<float>(opacity_) / 255.0f);
        Color4B col{color_.r, color_.g, color_.b, static_cast<uint8_t>(std::lround(alpha * 255.0f))};
        Quad q;
        q.pos[0] = pw.apply(a - nrm);
        q.pos[1] = pw.apply(b - nrm);
        q.pos[2] = pw.apply(b + nrm);
        q.pos[3] = pw.apply(a + nrm);
        if (texture_) {
            // The texture is stretched once over the whole trail, oldest point at its left edge:
            // with 5 points and 64 texels, segment 1 covers 16 to 32.
            float u0 = tw * static_cast<float>(i) / static_cast<float>(n - 1);
            float u1 = tw * static_cast<float>(i + 1) / static_cast<float>(n - 1);
            q.uv[0] = {u0, th};
            q.uv[1] = {u1, th};
            q.uv[2] = {u1, 0};
            q.uv[3] = {u0, 0};
            r.drawQuad(texture_, q, col);
        } else {
            r.drawSolid(q, col);
        }
    }
}

} // namespace eng
