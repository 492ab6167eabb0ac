#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/storage/settings.h"
#include "support/temp_data_folder.h"

namespace storagetest {

// Each test gets a fresh data folder, removed afterwards.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = std::make_unique<testsupport::TempDataFolder>("storage-test");
        ASSERT_TRUE(data_->ok());
        folder_ = data_->path();
        engine::log::set_echo(false);
        engine::log::clear();
    }
    void TearDown() override { data_.reset(); }
    static int warnings() {
        int n = 0;
        for (const auto& l : engine::log::lines()) n += l.warning ? 1 : 0;
        return n;
    }
    std::unique_ptr<testsupport::TempDataFolder> data_;
    std::string folder_;
};

inline std::vector<std::uint8_t> from_hex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

}  // namespace storagetest
