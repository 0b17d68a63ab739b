#include "engine/assets/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>
#include <set>

#include <pugixml.hpp>

#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

// ---- property-list helpers ----

// No sheet is anywhere near this big; larger numbers are treated as unreadable.
constexpr double kMaxCoordinate = 1e7;

// Children of a <dict>: alternating <key> and value elements.
struct DictView {
    pugi::xml_node dict;
    pugi::xml_node find(const char* key) const {
        for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
            if (std::string(k.child_value()) == key) {
                // Whitespace or comments may sit between a key and its value, so siblings are
                // skipped until an element turns up. A key with nothing after it yields a null
                // node, the same result as a key that is absent.
                pugi::xml_node v = k.next_sibling();
                while (v && v.type() != pugi::node_element) v = v.next_sibling();
                return v;
            }
        }
        return {};
    }
};

// Reads the numbers of a "{{x,y},{w,h}}" / "{x,y}" string in order. Returns false on
// anything that is not a list of finite numbers separated by braces, commas and spaces.
bool readNumbers(const std::string& s, float* out, int want) {
    int n = 0;
    const char* p = s.c_str();
    while (*p) {
        char c = *p;
        if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++p;
            continue;
        }
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // The n >= want test comes before the write, so surplus numbers fail instead of running
        // past out. "{{2,4},{30,40}}" with want 4 fills 2, 4, 30, 40; "{1,2,3}" with want 2 fails
        // at the 3. isfinite is needed because strtod also accepts "inf" and "nan".
        if (end == p || !std::isfinite(v) || std::fabs(v) > kMaxCoordinate || n >= want) return false;
        out[n++] = static_cast<float>(v);
        p = end;
    }
    return n == want;
}

// Leaves out untouched on failure, so a caller's default survives. Only the start of the text has
// to be a number: "12px" reads as 12.
bool readNumber(pugi::xml_node v, float& out) {
    if (!v) return false;
    std::string name = v.name();
    if (name != "integer" && name != "real" && name != "string") return false;
    std::string text = v.child_value();
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(d) || std::fabs(d) > kMaxCoordinate) return false;
    out = static_cast<float>(d);
    return true;
}

bool readBool(pugi::xml_node v, bool& out) {
    if (!v) return false;
    std::string name = v.name();
    // Property lists write booleans as empty <true/> and <false/> elements, so the element name is
    // the value. In integer or string elements, text that is not recognised means false, not
    // failure.
    if (name == "true") { out = true; return true; }
    if (name == "false") { out = false; return true; }
    if (name == "integer" || name == "string") {
        std::string t = v.child_value();
        out = t == "1" || t == "true" || t == "YES";
        return true;
    }
    return false;
}

bool readString(pugi::xml_node v, std::string& out) {
    if (!v || std::string(v.name()) != "string") return false;
    out = v.child_value();
    return true;
}

// One entry of the `frames` dictionary, in either the modern form (frame / offset /
// rotated / sourceSize, or textureRect / spriteOffset / textureRotated / spriteSourceSize)
// or the older integer form (x / y / width / height / offsetX / offsetY /
// originalWidth / originalHeight).
bool readFrame(const DictView& d, PlistFrame& f, std::string& why) {
    // One buffer serves the rectangle, offset and source size in turn, so each result is copied
    // into f before the next read overwrites it.
    float n[4];
    std::string s;
    pugi::xml_node rectNode = d.find("frame");
    if (!rectNode) rectNode = d.find("textureRect");
    // The presence of a rectangle key selects the modern form for good: if its text is unreadable
    // the frame is rejected, without trying x / y / width / height.
    if (rectNode) {
        if (!readString(rectNode, s) || !readNumbers(s, n, 4)) { why = "unreadable frame rectangle"; return false; }
        f.rect = Rect(n[0], n[1], n[2], n[3]);
        pugi::xml_node off = d.find("offset");
        if (!off) off = d.find("spriteOffset");
        if (off) {
            if (!readString(off, s) || !readNumbers(s, n, 2)) { why = "unreadable offset"; return false; }
            f.offset = Vec2(n[0], n[1]);
        }
        pugi::xml_node rot = d.find("rotated");
        if (!rot) rot = d.find("textureRotated");
        if (rot && !readBool(rot, f.rotated)) { why = "unreadable rotated flag"; return false; }
        pugi::xml_node src = d.find("sourceSize");
        if (!src) src = d.find("spriteSourceSize");
        if (src) {
            if (!readString(src, s) || !readNumbers(s, n, 2)) { why = "unreadable source size"; return false; }
            f.sourceSize = Size(n[0], n[1]);
        } else {
            f.sourceSize = f.rect.size;
        }
        return true;
    }
    float x, y, w, h;
    if (!readNumber(d.find("x"), x) || !readNumber(d.find("y"), y) || !readNumber(d.find("width"), w) ||
        !readNumber(d.find("height"), h)) {
        why = "no frame rectangle";
        return false;
    }
    f.rect = Rect(x, y, w, h);
    // Defaults for the optional keys: no offset, and a source size equal to the frame's own. An
    // absent key keeps its default, while a key that is present but unreadable rejects the whole
    // frame.
    float ox = 0, oy = 0, sw = w, sh = h;
    if (pugi::xml_node v = d.find("offsetX"); v && !readNumber(v, ox)) { why = "unreadable offsetX"; return false; }
    if (pugi::xml_node v = d.find("offsetY"); v && !readNumber(v, oy)) { why = "unreadable offsetY"; return false; }
    if (pugi::xml_node v = d.find("originalWidth"); v && !readNumber(v, sw)) { why = "unreadable originalWidth"; return false; }
    if (pugi::xml_node v = d.find("originalHeight"); v && !readNumber(v, sh)) { why = "unreadable originalHeight"; return false; }
    f.offset = Vec2(ox, oy);
    // Source sizes may carry a negative sign in this form; only the magnitude is kept, so -64
    // becomes 64.
    f.sourceSize = Size(std::fabs(sw), std::fabs(sh));
    return true;
}

// Keeps the trailing slash so that a file name can be appended directly: "npc/a.plist" gives
// "npc/", and "a.plist" gives an empty string.
std::string folderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

bool parseSpriteSheetPlist(const std::string& text, PlistSheet& out, std::string* error) {
    out = PlistSheet{};
    // Every failing exit goes through here, so a caller that gets false also gets an empty sheet
    // and, if it passed a pointer, the reason.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        out = PlistSheet{};
        return false;
    };
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!res) return fail(std::string("malformed XML: ") + res.description() + " at offset " +
                          std::to_string(res.offset));
    pugi::xml_node root = doc.document_element();
    // A bare <dict> as the document element is accepted as well as one wrapped in <plist>.
    if (std::string(root.name()) == "plist") {
        root = root.child("dict");
    }
    if (!root || std::string(root.name()) != "dict") return fail("no top-level dictionary");
    DictView top{root};
    pugi::xml_node frames = top.find("frames");
    if (!frames || std::string(frames.name()) != "dict") return fail("no frames dictionary");

    // A bad entry is skipped without failing the sheet, so the result can be true with few or no
    // frames. Duplicate names are all kept in document order; the cache lets the last usable one
    // win.
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        std::string name = k.child_value();
        pugi::xml_node v = k.next_sibling();
        while (v && v.type() != pugi::node_element) v = v.next_sibling();
        PlistFrame f;
        f.name = name;
        std::string why;
        if (!v || std::string(v.name()) != "dict") {
            ENG_WARN("sprite sheet: frame %s skipped (not a dictionary)", name.c_str());
            continue;
        }
        if (name.empty()) {
            ENG_WARN("sprite sheet: frame with an empty name skipped");
            continue;
        }
        if (!readFrame(DictView{v}, f, why)) {
            ENG_WARN("sprite sheet: frame %s skipped (%s)", name.c_str(), why.c_str());
            continue;
        }
        out.frames.push_back(f);
    }
    if (pugi::xml_node meta = top.find("metadata"); meta && std::string(meta.name()) == "dict") {
        // The result is ignored on purpose: without a readable name textureFileName stays empty,
        // which tells the loader to derive one from the plist name.
        readString(DictView{meta}.find("textureFileName"), out.textureFileName);
    }
    return true;
}

SpriteFrameCache& SpriteFrameCache::instance() {
    static auto* c = new SpriteFrameCache();
    return *c;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (sheets_.count(plist)) return true;
    // A sheet that failed once is not retried: screens load their sheets every time they
    // are built, and the fault has been reported already.
    if (failedSheets_.count(plist)) return false;
    std::string text;
    if (!FileUtils::instance().readFile(plist, text)) { // readFile logged it
        failedSheets_.insert(plist);
        return false;
    }
    PlistSheet sheet;
    std::string error;
    if (!parseSpriteSheetPlist(text, sheet, &error)) {
        failedSheets_.insert(plist);
        ENG_WARN("sprite sheet %s not loaded: %s", plist.c_str(), error.c_str());
        return false;
    }
    std::string texName = sheet.textureFileName;
    if (texName.empty()) {
        texName = plist;
        std::size_t dot = texName.find_last_of('.');
        std::size_t slash = texName.find_last_of('/');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) texName.erase(dot);
        texName += ".png";
    } else {
        texName = folderOf(plist) + texName;
    }
    Texture2D* tex = TextureCache::instance().addImage(texName);
    if (!tex) {
        // The texture cache has just said which picture is missing or unreadable (or said
        // so before): that is the one line for this fault. The frames still register at
        // their full size without a texture, so that what is built from them keeps its
        // size and the game its rules; they draw nothing.
        for (const PlistFrame& pf : sheet.frames) {
            if (!(pf.rect.size.width > 0) || !(pf.rect.size.height > 0)) continue;
            addSpriteFrame(SpriteFrame::create(nullptr, pf.rect, pf.rotated, pf.offset, pf.sourceSize), pf.name);
        }
        sheets_[plist] = true;
        return true;
    }
    const float tw = static_cast<float>(tex->pixelsWide()), th = static_cast<float>(tex->pixelsHigh());
    for (const PlistFrame& pf : sheet.frames) {
        const Rect& r = pf.rect;
        // A rotated frame covers height x width pixels of the texture.
        float cw = pf.rotated ? r.size.height : r.size.width;
        float ch = pf.rotated ? r.size.width : r.size.height;
        if (!(r.size.width > 0) || !(r.size.height > 0) || r.origin.x < 0 || r.origin.y < 0 ||
            r.origin.x + cw > tw || r.origin.y + ch > th) {
            ENG_WARN("sprite sheet %s: frame %s skipped (rectangle {{%g,%g},{%g,%g}}%s outside the %gx%g texture "
                     "or empty)",
                     plist.c_str(), pf.name.c_str(), r.origin.x, r.origin.y, r.size.width, r.size.height,
                     pf.rotated ? " rotated" : "", tw, th);
            if (!frames_.count(pf.name)) missingLogged_.insert(pf.name); // reported: not again on use
            continue;
        }
        SpriteFrame* f = SpriteFrame::create(tex, r, pf.rotated, pf.offset, pf.sourceSize);
        addSpriteFrame(f, pf.name);
    }
    sheets_[plist] = true;
    return true;
}

bool SpriteFrameCache::isSheetLoaded(const std::string& plist) const { return sheets_.count(plist) != 0; }

void SpriteFrameCache::addSpriteFrame(SpriteFrame* f, const std::string& name) {
    if (!f) return;
    // The new reference is taken before the old one is dropped, so adding the same frame again
    // under its name cannot destroy it.
    f->retain();
    // A frame that already has a name keeps it, so one frame can be cached under several names.
    if (f->name().empty()) f->setName(name);
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = f;
    } else {
        frames_[name] = f;
    }
    // The name resolves now, so wasReportedMissing must no longer hold for it.
    missingLogged_.erase(name);
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second;
    // While a sheet could not be loaded, its frames (which cannot be told apart from
    // others without it) are not reported one by one: the sheet's line said so.
    if (missingLogged_.insert(name).second && failedSheets_.empty()) ENG_WARN("missing frame: %s", name.c_str());
    return nullptr;
}

bool SpriteFrameCache::hasFrame(const std::string& name) const { return frames_.count(name) != 0; }

void SpriteFrameCache::removeAll() {
    std::map<std::string, SpriteFrame*> old;
    old.swap(frames_);
    for (auto& kv : old) kv.second->release();
    // Forgetting the loaded and failed sheets along with the frames lets every sheet be read
    // afresh, including ones that failed before.
    sheets_.clear();
    failedSheets_.clear();
    missingLogged_.clear();
}

} // namespace eng
