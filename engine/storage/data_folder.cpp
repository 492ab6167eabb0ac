/*
 * Keeps the one folder path that storage works in, either set by the caller or made on first use.
 * Changing it first closes what was opened under the old path.
 */
#include "engine/storage/data_folder.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/storage/record_file.h"
#include "engine/storage/settings.h"

namespace engine::storage {
namespace {
std::string& folder() {
    static std::string f;
    return f;
}

// The size check keeps the root "/" intact, while "/a/b//" becomes "/a/b".
std::string strip_separator(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string make_temporary_folder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    // mkdtemp writes the final name over the X characters, so it needs a modifiable string of its
    // own.
    std::string pattern = (base / "nimbus-data-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) return made;
    log::warning("data folder: cannot create a temporary folder; using the working folder");
    return std::filesystem::current_path(ec).string();
}
}  // namespace

void set_data_folder(const std::string& path) {
    // The open store and the held records belong to the old folder.
    close_settings();
    forget_held_records();
    if (path.empty()) {
        // The next data_folder() call will then make a new temporary folder.
        folder().clear();
        return;
    }
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) p = path;
    std::filesystem::create_directories(p, ec);
    if (ec) log::warning("data folder: cannot create " + p.string() + ": " + ec.message());
    // Normalising turns "/x/../data/" into "/data/" and keeps the final slash, hence the strip
    // afterwards.
    folder() = strip_separator(p.lexically_normal().string());
}

const std::string& data_folder() {
    if (folder().empty()) folder() = strip_separator(make_temporary_folder());
    return folder();
}

std::string platform_data_folder(const std::string& organisation, const std::string& app) {
    char* p = SDL_GetPrefPath(organisation.c_str(), app.c_str());
    if (!p) return {};
    std::string s = strip_separator(p);
    // SDL allocated this buffer, so it goes back to SDL once copied.
    SDL_free(p);
    return s;
}

}  // namespace engine::storage
