/*
 * Settles on one asset folder by trying sources in turn. The public entry point only gathers the
 * environment variable and the running program's path; the decision depends on its arguments and
 * which folders exist.
 */
#include "engine/assets/AssetRoot.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace eng {

std::string findAssetRootFrom(const std::string& given, const char* env, const std::string& exePath) {
    if (!given.empty()) return given;
    if (env && *env) return env;
    if (!exePath.empty()) {
        const fs::path dir = fs::path(exePath).parent_path();
        for (const fs::path& candidate : {dir / ".." / "share" / "games" / "skyfront", dir / ".." / ".." / "assets"}) {
            std::error_code ec;
            if (fs::is_directory(candidate, ec)) {
                // If canonicalising fails, the candidate still wins, tidied textually:
                // /opt/games/../share/games/skyfront becomes /opt/share/games/skyfront.
                const fs::path clean = fs::weakly_canonical(candidate, ec);
                return ec ? candidate.lexically_normal().string() : clean.string();
            }
        }
    }
    return "assets";
}

std::string findAssetRoot(const std::string& given) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return findAssetRootFrom(given, std::getenv("SKYFRONT_ASSETS"), ec ? std::string() : exe.string());
}

} // namespace eng
