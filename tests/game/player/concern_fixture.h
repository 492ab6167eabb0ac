#pragma once
// The fixture for one concern of the hero, without the hero: an engine with input, a fresh
// data folder, the shared state reset, and a bare "hero" object whose parts a test fills in
// as the concern needs them.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/storage/settings.h"
#include "game/frontend/touch_joystick_optimise.h"
#include "game/player/ref_helpers.h"
#include "support/shared_state.h"
#include "support/temp_data_folder.h"

namespace herotest {

class ConcernTest : public ::testing::Test {
  protected:
    ConcernTest() {
        engine::log::set_echo(false);
        engine::log::clear();
        testsupport::reset_shared_state();
        in_ = &eng_.system<engine::Input>();
        Touch_joystick_optimise::install();
        hero_ = engine::GameObject::create("hero");
        parts_.self = &hero_->transform();
    }
    ~ConcernTest() override {
        testsupport::reset_shared_state();
        engine::storage::close_settings();
    }
    void frames(int n) { eng_.run_frames(n, 1.0f / 60.0f); }
    // Holds this scripted state until the next call.
    void input(const engine::input::ScriptState& state) {
        engine::input::ScriptEntry e;
        e.state = state;
        in_->play({e});
    }
    template <class T>
    T* make(const char* name) {
        return engine::GameObject::create(name)->add_component<T>();
    }

    testsupport::TempDataFolder data_{"concern"};
    engine::Engine eng_;
    engine::Input* in_ = nullptr;
    engine::GameObject* hero_ = nullptr;
    Hero_Parts parts_;
};

}  // namespace herotest
