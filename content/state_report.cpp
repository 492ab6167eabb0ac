// The run report's game state: the hero's own snapshot (game/player) with what the scene adds
// about the body (standing, crouching, the animator's base state and the body's velocity), the
// active characters counted by behaviour, the main camera (where it is and its vertical field
// of view in degrees), the full-screen ads the run has shown and the rewards earned, and how
// many of the scene's objects belong to copies made during play.
#include <nlohmann/json.hpp>

#include "content/first_scene.h"
#include "content/police.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/runtime/runtime.h"
#include "game/ads/ads_controller.h"
#include "game/characters/enemy_subscribe.h"
#include "game/foundation/vocabulary.h"
#include "game/missions/mission_generic_system.h"
#include "game/player/hero_state.h"
#include "game/player/player_tps_controller.h"
#include "game/player/third_person_character.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/main_car_ai_script.h"

namespace content {

namespace {

// Active characters of the scene by behaviour.
nlohmann::json character_counts() {
    nlohmann::json c = {{"wander", 0}, {"fight", 0}, {"flee", 0}, {"sit", 0}, {"death", 0}};
    auto* eng = engine::Engine::current_or_null();
    if (!eng) return c;
    eng->active_scene().for_each_object([&](const engine::GameObject& go) {
        if (go.is_template() || !go.active_in_hierarchy()) return;
        const EnemySubscribe* b = go.get_component<EnemySubscribe>();
        if (!b) return;
        switch (b->ai_behaviour_action) {
            case AI_Behaviour_Actions::Wander: c["wander"] = c["wander"].get<int>() + 1; break;
            case AI_Behaviour_Actions::Melee_Fight_and_shooting: c["fight"] = c["fight"].get<int>() + 1; break;
            case AI_Behaviour_Actions::Fear_and_run: c["flee"] = c["flee"].get<int>() + 1; break;
            case AI_Behaviour_Actions::Sit_Car: c["sit"] = c["sit"].get<int>() + 1; break;
            case AI_Behaviour_Actions::Death: c["death"] = c["death"].get<int>() + 1; break;
        }
    });
    return c;
}

// The story: missions passed, and the current one with the distance to its destination
// (null when there is none, or when the story is done).
void add_missions(nlohmann::json& s) {
    auto* eng = engine::Engine::current_or_null();
    const Mission_Generic_System* sys = nullptr;
    if (eng)
        eng->active_scene().for_each_object([&](const engine::GameObject& go) {
            if (!sys && !go.is_template() && go.active_in_hierarchy()) sys = go.get_component<Mission_Generic_System>();
        });
    s["missions_passed"] = sys ? sys->missions_passed() : 0;
    const Missions* m = sys ? sys->current_mission() : nullptr;
    if (!m) {
        s["mission"] = nullptr;
        return;
    }
    nlohmann::json cur = {{"name", m->mission_name}, {"destination_distance", nullptr}};
    if (sys->destiny_point_selected) cur["destination_distance"] = sys->sqr_root_distance;
    s["mission"] = cur;
}

// Active members of the pools and the police cars on the streets.
nlohmann::json active_population() {
    auto active = [](const std::vector<engine::Ref<engine::GameObject>>& pool, const char* tag = nullptr) {
        int n = 0;
        for (const auto& r : pool)
            if (const engine::GameObject* g = r.get(); g && g->active_in_hierarchy() && (!tag || g->compare_tag(tag))) ++n;
        return n;
    };
    nlohmann::json a = {{"cars", 0}, {"pedestrians", 0}, {"officers", 0}, {"police_cars", 0}};
    if (AI_Manager* m = AI_Manager::ai_manager_singleton.get()) {
        a["cars"] = active(m->all_cars_spawned);
        a["pedestrians"] = active(m->all_ai_characters_spawned);
        a["officers"] = active(m->all_ai_police_characters_spawned);
    }
    a["police_cars"] = police_cars_on_streets();
    return a;
}

// Money lying in the city, waiting for the hero: where each pickup lies.
nlohmann::json money_pickups() {
    nlohmann::json list = nlohmann::json::array();
    for (engine::GameObject* go : engine::GameObject::find_objects_with_tag(tags::Money)) {
        if (go->is_template() || !go->active_in_hierarchy()) continue;
        const engine::Vec3 p = go->transform().position();
        list.push_back({{"position", {p.x, p.y, p.z}}});
    }
    return list;
}

// Objects in the copies the game makes during play (police cars with all they hold, money
// lying in the city): the part of the scene's object count that comes and goes with play.
int objects_in_play_copies() {
    auto* eng = engine::Engine::current_or_null();
    if (!eng) return 0;
    int n = 0;
    eng->active_scene().for_each_object([&](const engine::GameObject& go) {
        if (go.is_template() || go.transform().parent()) return;
        const bool police_car = go.compare_tag(tags::Five_Star) && go.get_component<main_car_ai_script>();
        if (!police_car && !go.compare_tag(tags::Money)) return;
        n += 1 + static_cast<int>(go.transform().descendants().size());
    });
    return n;
}

}  // namespace

void install_state_reporter() {
    engine::runtime::set_state_reporter([] {
        nlohmann::json s = ::hero_state();
        if (!s.is_object()) s = nlohmann::json::object();
        Player_Tps_Controller* c = Player_Tps_Controller::tps_controller.get();
        if (c && s.contains("hero") && s["hero"].is_object()) {
            nlohmann::json& h = s["hero"];
            if (auto* ch = c->get_component<ThirdPersonCharacter>()) {
                h["grounded"] = ch->m_IsGrounded;
                h["crouching"] = ch->m_Crouching;
            }
            if (auto* rb = c->rb.get()) {
                const engine::Vec3 v = rb->velocity();
                h["velocity"] = {v.x, v.y, v.z};
            }
            if (auto* a = c->m_Animator.get()) h["animator_state"] = a->current_state_name(0);
            const engine::GameObject* car = c->car.driving();
            h["driving"] = car ? nlohmann::json(car->name()) : nlohmann::json(nullptr);
        }
        s["characters"] = character_counts();
        add_missions(s);
        s["pickups"] = money_pickups();
        if (const engine::Camera* cam = engine::Camera::main()) {
            const engine::Vec3 p = cam->transform().position();
            s["camera"] = {{"position", {p.x, p.y, p.z}}, {"fov", cam->field_of_view}};
        }
        const AdsController::Tally& ads = AdsController::Instance().tally;
        s["ads"] = {{"interstitial", {{"shown", ads.interstitials_shown}}},
                    {"rewarded", {{"shown", ads.rewarded_shown}, {"earned", ads.rewarded_earned}}}};
        s["active"] = active_population();
        s["play_copies_objects"] = objects_in_play_copies();
        add_wanted_state(s);
        return s;
    });
}

}  // namespace content
