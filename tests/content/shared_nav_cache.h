#pragma once
// One navigation cache for every test process of a build, so the city is baked once rather
// than once per test. The scene caches its mesh in its data folder; each test's data folder is
// fresh, so the cache lives beside the test binary instead: it lends its meshes to a data
// folder (as links) before the scene loads and keeps what a scene baked there. The folder is
// emptied whenever the binary is rebuilt (each build bakes once, with its own code) and held
// under a lock from before the load until the mesh is there, so one process bakes while the
// others wait and then load what it wrote.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace content::testing {

class SharedNavCache {
public:
    SharedNavCache() {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (ec) return;  // no shared folder: every scene bakes for itself
        const fs::path dir = exe.string() + ".nav-cache";
        fs::create_directories(dir, ec);
        lock_ = ::open((dir / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) return;
        const std::string stamp = std::to_string(fs::last_write_time(exe, ec).time_since_epoch().count());
        std::string seen;
        std::ifstream(dir / "stamp") >> seen;
        if (seen != stamp) {
            for (const fs::path& p : meshes(dir, false)) fs::remove(p, ec);
            std::ofstream(dir / "stamp") << stamp;
        }
        folder_ = dir;
    }
    ~SharedNavCache() {
        if (lock_ >= 0) ::close(lock_);  // releases the lock
    }
    SharedNavCache(const SharedNavCache&) = delete;
    SharedNavCache& operator=(const SharedNavCache&) = delete;

    // Links every cached mesh into `data_folder`, where the scene looks for its own.
    void lend_to(const std::string& data_folder) const {
        if (folder_.empty() || data_folder.empty()) return;
        std::error_code ec;
        for (const std::filesystem::path& p : meshes(folder_, false))
            std::filesystem::create_symlink(p, std::filesystem::path(data_folder) / p.filename(), ec);
    }
    // Keeps the meshes a scene baked into `data_folder`: it bakes only when the cache had
    // none or an unreadable one, so its own replaces what was kept (whole files only: copied,
    // then renamed into place).
    void keep_from(const std::string& data_folder) const {
        namespace fs = std::filesystem;
        if (folder_.empty() || data_folder.empty()) return;
        std::error_code ec;
        for (const fs::path& p : meshes(data_folder, true)) {
            const fs::path kept = folder_ / p.filename();
            const fs::path part = kept.string() + ".part";
            if (fs::copy_file(p, part, fs::copy_options::overwrite_existing, ec)) fs::rename(part, kept, ec);
            if (ec) fs::remove(part, ec);
        }
    }

private:
    // The cached meshes in `dir`; only the scene's own files when `own_only` (not lent links).
    static std::vector<std::filesystem::path> meshes(const std::filesystem::path& dir, bool own_only) {
        std::vector<std::filesystem::path> out;
        std::error_code ec;
        for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir, ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("navmesh-", 0) != 0 || e.path().extension() != ".bin") continue;
            if (own_only && (e.is_symlink(ec) || !e.is_regular_file(ec))) continue;
            out.push_back(e.path());
        }
        return out;
    }

    int lock_ = -1;
    std::filesystem::path folder_;
};

}  // namespace content::testing
