// libFuzzer target: the sprite-sheet property-list parser. Any bytes parse or are refused
// with a reason; nothing crashes, and every frame that comes back has a name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setLogQuiet(true), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::PlistSheet sheet;
    std::string error;
    if (!eng::parseSpriteSheetPlist(text, sheet, &error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const eng::PlistFrame& f : sheet.frames)
        if (f.name.empty()) std::abort();
    eng::clearLogHistory();
    return 0;
}
