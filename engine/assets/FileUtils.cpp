/*
 * Turns asset names into paths under one root and reads them whole. Each lookup passes the same
 * name check before the root is prepended, so callers deal only in relative names. The shared
 * instance takes its root from the asset search on first use, and setAssetRoot can replace it
 * later.
 */
#include "engine/assets/FileUtils.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "engine/assets/AssetRoot.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

// A name is safe when it is relative and none of its components is "..", so the
// joined path always stays under the asset root.
bool isSafeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    // c_str() ends at a NUL, so the path opened would otherwise differ from the name checked.
    if (name.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        // Only a whole component counts: "a/../b" is refused, "a..b/c" passes.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

} // namespace

FileUtils& FileUtils::instance() {
    static FileUtils* fu = [] {
        auto* f = new FileUtils();
        f->setAssetRoot(findAssetRoot());
        return f;
    }();
    return *fu;
}

void FileUtils::setAssetRoot(const std::string& dir) {
    root_ = dir.empty() ? std::string("assets") : dir;
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

std::string FileUtils::fullPath(const std::string& name) const {
    if (!isSafeName(name)) {
        ENG_WARN("refused asset name outside the asset root: \"%s\"", name.c_str());
        return {};
    }
    return root_ + "/" + name;
}

bool FileUtils::exists(const std::string& name) const {
    // Tested here rather than through fullPath, so probing a refused name logs nothing.
    if (!isSafeName(name)) return false;
    struct stat st {};
    std::string p = root_ + "/" + name;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileUtils::readFile(const std::string& name, std::string& out) const {
    out.clear();
    std::string p = fullPath(name);
    if (p.empty()) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        ENG_WARN("missing file: %s", name.c_str());
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        ENG_WARN("cannot read file: %s", name.c_str());
        return false;
    }
    out = ss.str();
    // An empty file also gets here, giving true with an empty `out`.
    return true;
}

} // namespace eng
