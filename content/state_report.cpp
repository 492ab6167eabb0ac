// The run report's game state: the hero's own snapshot (game/player) with what the scene adds
// about the body: standing, crouching, the animator's base state and the body's velocity.
#include <nlohmann/json.hpp>

#include "content/first_scene.h"
#include "engine/runtime/runtime.h"
#include "game/player/hero_state.h"
#include "game/player/player_tps_controller.h"
#include "game/player/third_person_character.h"

namespace content {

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
        }
        return s;
    });
}

}  // namespace content
