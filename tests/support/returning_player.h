#pragma once
// A data folder as a returning player's: the first-run tutorial finished, so no step panel
// stops the city under a scripted run.
#include <string>

#include "engine/storage/data_folder.h"
#include "engine/storage/settings.h"

namespace testsupport {

inline void finish_first_run(const std::string& folder) {
    engine::storage::set_data_folder(folder);
    engine::storage::settings().set_string("Tutorial_ingame", "1");
    engine::storage::set_data_folder("");
}

}  // namespace testsupport
