// The effects of the people's guns: the muzzle flash with its tracer that each shot copies at
// the muzzle, the blood burst that grows the hero's blood pool, and the sparks a shot strikes
// from a car. Copies clear themselves away after a moment.
#include "content/characters.h"
#include "engine/core/component.h"
#include "engine/render/effects.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/characters/ai_towards_target.h"

namespace content {

namespace {

using engine::GameObject;

// A one-off effect: destroys its own object `seconds` after it starts. Pooled effects (the
// blood bursts) carry none; the pool keeps them.
class Effect_lifetime : public engine::Behaviour {
    NIMBUS_COMPONENT(Effect_lifetime, engine::Behaviour)
public:
    float seconds = 1.0f;
    void start() override { engine::destroy(game_object(), seconds); }
};

// Tunable look of the effects.
struct EffectTuning {
    float tracer_speed;    // metres per second
    float tracer_length;   // metres
    float flash_seconds;   // how long a muzzle effect copy lives
    float sparks_seconds;
};
constexpr EffectTuning kEffects{.tracer_speed = 110, .tracer_length = 0.7f, .flash_seconds = 0.6f, .sparks_seconds = 1.2f};

GameObject* burst(GameObject* parent, const char* name, engine::ParticlePreset preset, int count) {
    GameObject* go = GameObject::create(name);
    if (parent) go->transform().set_parent(&parent->transform(), false);
    auto* ps = go->add_component<engine::ParticleSystem>();
    ps->apply_preset(preset);
    ps->settings.looping = false;
    ps->settings.rate = 0;
    ps->settings.burst = count;
    ps->settings.play_on_awake = true;
    return go;
}

GameObject* muzzle_template(const char* name, float flash_size) {
    GameObject* root = GameObject::create_template(name);
    root->add_component<Effect_lifetime>()->seconds = kEffects.flash_seconds;
    GameObject* flash = burst(root, "flash", engine::ParticlePreset::MuzzleFlash, 6);
    flash->get_component<engine::ParticleSystem>()->settings.size_start = flash_size;
    // The tracer: a thin bright streak flying at whoever was shot at.
    GameObject* tracer = GameObject::create("tracer");
    tracer->transform().set_parent(&root->transform(), false);
    tracer->add_component<AI_towards_target>()->speed = kEffects.tracer_speed;
    GameObject* streak = GameObject::create("streak");
    streak->transform().set_parent(&tracer->transform(), false);
    streak->transform().set_local_position({0, 0, -kEffects.tracer_length * 0.5f});
    streak->transform().set_local_scale({0.015f, 0.015f, kEffects.tracer_length});
    auto* mr = streak->add_component<engine::MeshRenderer>();
    mr->mesh = engine::meshes::unit_box();
    mr->material.color = {1.0f, 0.85f, 0.45f, 1};
    mr->material.unlit = true;
    return root;
}

}  // namespace

NIMBUS_REGISTER(Effect_lifetime) { t.field("seconds", &Effect_lifetime::seconds); }

CharacterEffects build_character_effects() {
    CharacterEffects fx;
    fx.pistol_muzzle = muzzle_template("AI_Pistol_muzzle", 0.12f);
    fx.rifle_muzzle = muzzle_template("AI_Rifle_muzzle", 0.18f);
    fx.blood_impact = GameObject::create_template("AI_blood_impact");
    burst(fx.blood_impact, "burst", engine::ParticlePreset::Blood, 14);
    fx.car_impact = GameObject::create_template("AI_car_blood_impact");
    fx.car_impact->add_component<Effect_lifetime>()->seconds = kEffects.sparks_seconds;
    burst(fx.car_impact, "sparks", engine::ParticlePreset::Sparks, 12);
    return fx;
}

}  // namespace content
