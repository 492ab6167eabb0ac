#pragma once
// The data folder a benchmark process plays in: made fresh (unique per process) on first use
// and removed when the process ends, so runs neither share saves nor leave folders behind.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace bench_support {

inline const std::string& data_folder(const std::string& tag) {
    struct Folder {
        std::string path;
        explicit Folder(const std::string& t) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / ("nimbus-bench-" + t + "-XXXXXX")).string();
            if (mkdtemp(pattern.data()) != nullptr) path = pattern;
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
