#pragma once
// Global cache of named frames read from ".plist" sprite sheets.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"

namespace eng {

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();
    // Reads an XML property list with a `frames` dictionary (frame, offset, rotated,
    // sourceSize, sourceColorRect; also the older `x/y/width/height` form) and its texture
    // (metadata.textureFileName, else the plist name with ".png"), relative to the plist's
    // folder. Loading the same sheet twice is a no-op. Returns false with one log line on
    // failure (a sheet that failed is not retried). When its picture is missing, that
    // picture's line is the one and the frames still register at full size without a
    // texture (sprites of them keep their size and draw nothing). Frames with a bad
    // rectangle are skipped with a log line and not reported again on use.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool isSheetLoaded(const std::string& plist) const;
    void addSpriteFrame(SpriteFrame* f, const std::string& name);
    // Null with one log line ("missing frame: NAME") when unknown (no line while a sheet
    // has failed to load: its frames are among the missing ones).
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    SpriteFrame* getSpriteFrameByName(const std::string& name) const { return spriteFrameByName(name); }
    bool hasFrame(const std::string& name) const;
    // The frame, or null without a log line (for callers that check hasFrame first).
    SpriteFrame* findFrame(const std::string& name) const {
        auto it = frames_.find(name);
        return it == frames_.end() ? nullptr : it->second;
    }
    // True once a lookup of `name` failed or its sheet entry was skipped: the fault is
    // reported, and a fallback load of a picture file by that name stays quiet.
    bool wasReportedMissing(const std::string& name) const { return missingLogged_.count(name) != 0; }
    // True while a sheet could not be loaded: any frame name may have been one of its.
    bool anySheetFailed() const { return !failedSheets_.empty(); }
    void removeAll();
    std::size_t count() const { return frames_.size(); }
private:
    std::map<std::string, SpriteFrame*> frames_; // retained
    std::map<std::string, bool> sheets_;
    mutable std::set<std::string> missingLogged_; // each missing name is logged once
    std::set<std::string> failedSheets_; // sheets that could not be loaded (reported once)
};

// Parses property-list text (used by the cache; public for tests and fuzzing).
// Returns false on malformed XML or a missing `frames` dictionary.
struct PlistFrame {
    std::string name;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size sourceSize;
};
struct PlistSheet {
    std::string textureFileName;
    std::vector<PlistFrame> frames;
};
bool parseSpriteSheetPlist(const std::string& text, PlistSheet& out, std::string* error = nullptr);

} // namespace eng
