#pragma once
// The fixture over the hero's hand-built scene (hero_scene.h). Each test gets a fresh data
// folder (a fresh installation) and fresh shared flags; input goes through the input layer's
// scripted source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/animation/animator.h"
#include "engine/animation/clip.h"
#include "engine/animation/controller.h"
#include "engine/animation/humanoid.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/settings.h"
#include "game/camera/free_look_cam.h"
#include "game/characters/ragdoll_helper.h"
#include "game/foundation/vocabulary.h"
#include "game/frontend/pause_functionality.h"
#include "game/frontend/touch_joystick_optimise.h"
#include "game/frontend/tutorial_ingame.h"
#include "game/player/player_tps_controller.h"
#include "game/player/third_person_character.h"
#include "game/player/third_person_user_control.h"
#include "hero_scene.h"

namespace herotest {

using engine::GameObject;
using engine::Vec3;

class HeroTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "nimbus-hero-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        engine::storage::set_data_folder(folder_);
        engine::log::set_echo(false);
        engine::log::clear();
        reset_shared_state();
    }
    void TearDown() override {
        eng_.reset();
        reset_shared_state();
        engine::storage::close_settings();
        engine::storage::set_data_folder("");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // A fresh engine with input and the stick flags installed.
    void make_engine() {
        eng_ = std::make_unique<engine::Engine>();
        in_ = &eng_->system<engine::Input>();
        Touch_joystick_optimise::install();
    }
    void start_scene(const std::function<void(Player_Tps_Controller&)>& configure = {}) {
        make_engine();
        s_ = build_hero_scene(configure);
        frames(1);  // start-up
        settle();
    }
    // Lets the hero come to rest on the ground.
    void settle() { frames(20); }
    void frames(int n) { eng_->run_frames(n, 1.0f / 60.0f); }
    // Holds this scripted state until the next call.
    void input(const std::function<void(engine::input::ScriptState&)>& fill) {
        engine::input::ScriptEntry e;
        e.at = 0;
        if (fill) fill(e.state);
        in_->play({e});
    }
    void release() { input({}); }

    std::string folder_;
    std::unique_ptr<engine::Engine> eng_;
    engine::Input* in_ = nullptr;
    HeroScene s_;
};

}  // namespace herotest
