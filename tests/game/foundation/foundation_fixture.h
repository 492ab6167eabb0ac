/*
 * Gives each test derived from it an empty data folder of its own and a cleared log, so that
 * stored values and warning counts start from nothing.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "support/temp_data_folder.h"

namespace foundationtest {

// A fresh, empty data folder per test: a fresh installation.
class FreshInstall : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = std::make_unique<testsupport::TempDataFolder>("foundation");
        // A failed assertion here makes GoogleTest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(data_->ok());
        folder_ = data_->path();
        engine::log::set_echo(false);
        engine::log::clear();
    }
    void TearDown() override { data_.reset(); }
    int warnings() const {
        int n = 0;
        for (const auto& l : engine::log::lines()) n += l.warning;
        return n;
    }
    std::unique_ptr<testsupport::TempDataFolder> data_;
    std::string folder_;
};

}  // namespace foundationtest
