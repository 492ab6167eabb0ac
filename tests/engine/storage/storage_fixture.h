#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/storage/settings.h"
#include "support/reference_records.h"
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

using testsupport::from_hex;

}  // namespace storagetest
