#pragma once
// A fresh installation (empty data folder and settings) with the pieces the missions talk to:
// the main camera, a HUD with the dialogue text, the "next" button, the distance text and the
// marker, the pass panel, and a mission system over three missions whose content groups are
// plain objects. A "run" (GameRun) is one mission system's creation; `next_run` makes a new one
// over new content, as the next start of the game does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/storage/data_folder.h"
#include "engine/ui/widgets.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/records.h"
#include "game/foundation/save_playerpref.h"
#include "game/frontend/pause_functionality.h"
#include "game/missions/mission_generic_system.h"
#include "game/missions/missions_shared.h"
#include "support/shared_state.h"
#include "support/temp_data_folder.h"

namespace missiontest {

using engine::GameObject;
using engine::Vec3;

struct GameRun {
    Mission_Generic_System* system = nullptr;
    std::vector<GameObject*> content;  // one group per mission
};

class MissionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_echo(false);
        engine::log::clear();
        testsupport::reset_shared_state();
        reset_missions_shared();
        data_ = std::make_unique<testsupport::TempDataFolder>("missions");
        ASSERT_TRUE(data_->ok());
        engine::render::set_screen_size(1280, 720);
        GameObject* cam = GameObject::create("Main Camera");
        cam->set_tag("MainCamera");
        camera = cam->add_component<engine::Camera>();
        GameObject* canvas = GameObject::create("canvas");
        canvas->add_component<engine::Canvas>();
        dialogue_text = widget<engine::Text>("dialogue_text", canvas);
        distance_text = widget<engine::Text>("distance", canvas);
        pass_text = widget<engine::Text>("pass_text", canvas);
        next_btn = widget<engine::Button>("next", canvas);
        next_btn->game_object()->set_active(false);
        marker = widget<engine::RectTransform>("marker", canvas);
        marker->anchor_min = marker->anchor_max = {0, 0};
        pass_panel = GameObject::create("mission_pass_panel");
        pass_panel->set_active(false);
    }
    void TearDown() override {
        testsupport::reset_shared_state();
        reset_missions_shared();
    }

    template <class W>
    W* widget(const char* name, GameObject* canvas) {
        GameObject* go = GameObject::create(name);
        go->transform().set_parent(&canvas->transform());
        if constexpr (std::is_same_v<W, engine::RectTransform>)
            return go->add_component<W>();
        else {
            go->add_component<engine::RectTransform>();
            return go->add_component<W>();
        }
    }

    // A run of the game over missions named m1..m3 with these rewards; every group starts
    // switched off except the first, as the scene is saved.
    GameRun next_run(std::vector<int> rewards = {100, 200, 300}) {
        GameRun r;
        GameObject* go = GameObject::create("mission_system");
        go->set_active(false);
        r.system = go->add_component<Mission_Generic_System>();
        for (std::size_t i = 0; i < rewards.size(); ++i) {
            GameObject* g = GameObject::create("mission" + std::to_string(i + 1));
            g->set_active(i == 0);
            r.content.push_back(g);
        }
        for (std::size_t i = 0; i < rewards.size(); ++i) {
            Missions m;
            m.mission_name = "m" + std::to_string(i + 1);
            m.mission_clear_reward = rewards[i];
            m.current_misssion_gameobject = r.content[i];
            if (i + 1 < rewards.size()) m.Next_misssion_gameobject = r.content[i + 1];
            r.system->missions.push_back(m);
        }
        r.system->mission_pass_panel = pass_panel;
        r.system->mission_pass_things_text = pass_text;
        r.system->textmesh_display = dialogue_text;
        r.system->distance_to_destination = distance_text;
        r.system->myRectTransform = marker;
        go->set_active(true);  // creation: every record loaded or written
        return r;
    }

    static std::string record_path(const std::string& name) {
        return engine::storage::data_folder() + "/" + name + ".dat";
    }
    static int balance() { return Save_Playerpref::Get_Save_int(Enum_save_var::score); }
    void frames(int n) { eng.run_frames(n, 1.0f / 60); }
    // A fresh run and the hero (tagged "Player") with the collider that enters trigger volumes.
    void start_run_with_player() {
        run = next_run();
        player = GameObject::create("hero");
        player->set_tag("Player");
        player_collider = player->add_component<engine::BoxCollider>();
    }

    engine::Engine eng;
    std::unique_ptr<testsupport::TempDataFolder> data_;
    engine::Camera* camera = nullptr;
    engine::Text* dialogue_text = nullptr;
    engine::Text* distance_text = nullptr;
    engine::Text* pass_text = nullptr;
    engine::Button* next_btn = nullptr;
    engine::RectTransform* marker = nullptr;
    GameObject* pass_panel = nullptr;
    GameRun run;
    GameObject* player = nullptr;
    engine::Collider* player_collider = nullptr;
};

}  // namespace missiontest
