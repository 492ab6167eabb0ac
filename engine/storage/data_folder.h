#pragma once
// The app's private data folder: the settings database and the record files live here.
// The runner sets it (from --data-dir, or the platform's preference path) before anything is
// stored. When nothing set it, the first use makes a fresh temporary folder, so tests and
// tools never write into a player's folder by accident.
#include <string>

namespace engine::storage {

// Creates the folder (and parents) when missing. An empty path resets to "unset".
void set_data_folder(const std::string& path);
// Absolute path without a trailing separator.
const std::string& data_folder();
// The platform's per-user folder for this app (SDL's pref path), without a trailing
// separator; empty when the platform has none.
std::string platform_data_folder(const std::string& organisation, const std::string& app);

}  // namespace engine::storage
