#pragma once
// A fresh folder under the system's temporary folder for one test, removed with everything
// in it when the object goes. mkdtemp picks the name, so two test processes running at once
// (two builds, two people) never share a folder.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

struct TempDir {
    std::filesystem::path path;  // empty when the folder could not be made
    explicit TempDir(const std::string& tag = "test") {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / ("nimbus-" + tag + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempDir() {
        if (path.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    bool ok() const { return !path.empty(); }
    // The path of `name` in the folder; written with `text` when that is given.
    std::string file(const std::string& name, const std::string& text = {}) const {
        std::string p = (path / name).string();
        if (!text.empty()) std::ofstream(p) << text;
        return p;
    }
};

}  // namespace testsupport
