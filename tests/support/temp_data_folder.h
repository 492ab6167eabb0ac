#pragma once
// A fresh, empty data folder (a fresh installation) that is the engine's data folder while it
// lives; removed afterwards, even when a test made it read-only.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/storage/data_folder.h"

namespace testsupport {

class TempDataFolder {
public:
    explicit TempDataFolder(const std::string& tag) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("nimbus-" + tag + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        engine::storage::set_data_folder(path_);
    }
    ~TempDataFolder() {
        if (path_.empty()) return;
        engine::storage::set_data_folder("");
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace testsupport
