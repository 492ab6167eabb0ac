#pragma once
// The data folder a benchmark process plays in: made fresh (unique per process) on first use
// and removed when the process ends, so runs neither share saves nor leave folders behind.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/storage/data_folder.h"
#include "engine/storage/settings.h"

namespace bench_support {

inline const std::string& data_folder(const std::string& tag) {
    struct Folder {
        std::string path;
        explicit Folder(const std::string& t) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / ("nimbus-bench-" + t + "-XXXXXX")).string();
            if (mkdtemp(pattern.data()) == nullptr) return;
            path = pattern;
            // A returning player's folder: the first-run tutorial, which stops the world under
            // its panels, is finished.
            engine::storage::set_data_folder(path);
            engine::storage::settings().set_string("Tutorial_ingame", "1");
            engine::storage::set_data_folder("");
        }
        ~Folder() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder(tag);
    return folder.path;
}

}  // namespace bench_support
