#pragma once
// A fresh folder under the system's temporary folder for one test, removed with everything
// in it when the object goes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& tag = "test") {
        static int counter = 0;
        path = std::filesystem::temp_directory_path() /
               ("nimbus-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The path of `name` in the folder; written with `text` when that is given.
    std::string file(const std::string& name, const std::string& text = {}) const {
        std::string p = (path / name).string();
        if (!text.empty()) std::ofstream(p) << text;
        return p;
    }
};

}  // namespace testsupport
