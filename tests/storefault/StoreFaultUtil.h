#pragma once
// Helpers for the store fault tests: scratch folders, whole-file I/O, reading a store
// file straight through SQLite, and running a scenario as an unprivileged user.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <sqlite3.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace storefault {

// A fresh folder under the temp directory, removed at the end.
class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "skyfront-qa-XXXXXX").string();
        char* p = ::mkdtemp(tmpl.data());
        path_ = p ? p : "";
    }
    ~ScratchDir() {
        std::error_code ec;
        namespace fs = std::filesystem;
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
private:
    std::string path_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// What another program sees in a store file: the result of PRAGMA integrity_check and
// every row. `error` is set when the file cannot be opened or read at all.
struct RawStore {
    std::string integrity;
    std::map<std::string, long long> rows;
    std::string error;
};

inline RawStore readRaw(const std::string& path, bool readOnly = false) {
    RawStore out;
    sqlite3* db = nullptr;
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        out.error = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            if (!out.integrity.empty()) out.integrity += "; ";
            out.integrity += t ? reinterpret_cast<const char*>(t) : "";
        }
    } else {
        out.error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    st = nullptr;
    if (out.error.empty()) {
        int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                out.rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int64(st, 1);
            if (rc != SQLITE_DONE) out.error = sqlite3_errmsg(db);
        } else if (std::string(sqlite3_errmsg(db)).find("no such table") == std::string::npos) {
            out.error = sqlite3_errmsg(db); // an empty database (no table yet) reads as no rows
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// Runs `scenario` (which returns what went wrong, empty when all is well) in a child
// process as user and group 65534, since root ignores file permissions. The folder
// `owned` is handed to that user first. Without root it simply runs here.
template <class F>
std::string runUnprivileged(const std::string& owned, F scenario) {
    if (::geteuid() != 0) return scenario();
    namespace fs = std::filesystem;
    std::error_code ec;
    if (::chown(owned.c_str(), 65534, 65534) != 0) return "cannot hand the folder over";
    for (auto& e : fs::recursive_directory_iterator(owned, ec))
        if (::lchown(e.path().c_str(), 65534, 65534) != 0) return "cannot hand " + e.path().string() + " over";
    // The parents must be passable for that user.
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(fds[0]);
        std::string err;
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            err = "cannot become an unprivileged user";
        else
            err = scenario();
        if (!err.empty() && ::write(fds[1], err.data(), err.size()) < 0) {}
        ::_exit(err.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    std::string err;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (err.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        err = "scenario process failed (status " + std::to_string(status) + ")";
    return err;
}

} // namespace storefault
