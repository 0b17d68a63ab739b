#pragma once
// Every asset is looked up by name under one asset root.
#include <string>

namespace eng {

class FileUtils {
public:
    static FileUtils& instance();
    void setAssetRoot(const std::string& dir);
    const std::string& assetRoot() const { return root_; }
    // root + "/" + name. Names are relative ("npc/enemys.plist"); names holding ".." or
    // starting with "/" are refused (empty result).
    std::string fullPath(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Whole file as bytes; false (and one log line) when missing.
    bool readFile(const std::string& name, std::string& out) const;
private:
    std::string root_ = "assets";
};

} // namespace eng
