#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"

namespace foundationtest {

// A fresh, empty data folder per test: a fresh installation.
class FreshInstall : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "nimbus-foundation-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        engine::storage::set_data_folder(folder_);
        engine::log::set_echo(false);
        engine::log::clear();
    }
    void TearDown() override {
        engine::storage::set_data_folder("");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    int warnings() const {
        int n = 0;
        for (const auto& l : engine::log::lines()) n += l.warning;
        return n;
    }
    std::string folder_;
};

}  // namespace foundationtest
