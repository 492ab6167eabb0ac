// The market room: a small lit shop (floor, walls, posters, a counter) with the hero's preview
// figure on a turntable, and the room's own camera framing the figure on the left of the
// screen so the market pages fill the right.
#include <cstdint>
#include <string>
#include <vector>

#include "content/hero_figure.h"
#include "content/market.h"
#include "engine/animation/animator.h"
#include "engine/animation/clip.h"
#include "engine/animation/humanoid.h"
#include "engine/render/mesh.h"
#include "game/effects/turners.h"
#include "game/foundation/vocabulary.h"
#include "game/market/market_clothes_start_texture_selection.h"
#include "game/market/melee_combat_system_market_ui.h"

using engine::Color;
using engine::GameObject;
using engine::HumanBone;
using engine::Quat;
using engine::Vec3;

namespace content {

namespace {

constexpr float kFigureHeight = 1.8f;

GameObject* child(GameObject* parent, const std::string& name, Vec3 local) {
    GameObject* go = GameObject::create(name);
    go->transform().set_parent(&parent->transform(), false);
    go->transform().set_local_position(local);
    return go;
}

engine::MeshRenderer* block(GameObject* parent, const std::string& name, Vec3 centre, Vec3 size,
                            Color c, const std::string& texture = "") {
    GameObject* go = child(parent, name, centre);
    go->transform().set_local_scale(size);
    auto* mr = go->add_component<engine::MeshRenderer>();
    mr->mesh = engine::meshes::unit_box();
    mr->material.color = c;
    if (!texture.empty()) mr->material.set_main_texture(texture);
    return mr;
}

// A poster: a bold diagonal stripe and a frame over a base colour.
void make_poster_texture(const std::string& name, Color base, Color stripe) {
    if (engine::textures::find(name)) return;
    constexpr int kSize = 64;
    std::vector<std::uint8_t> px(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Color c = base;
            if (std::abs(x - y) < 8 || std::abs(x + y - kSize) < 4) c = stripe;
            if (x < 3 || y < 3 || x >= kSize - 3 || y >= kSize - 3) c = {0.95f, 0.95f, 0.9f, 1};
            const std::size_t i =
                (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
            px[i] = static_cast<std::uint8_t>(c.r * 255);
            px[i + 1] = static_cast<std::uint8_t>(c.g * 255);
            px[i + 2] = static_cast<std::uint8_t>(c.b * 255);
            px[i + 3] = 255;
        }
    engine::textures::add(name, kSize, kSize, std::move(px));
}

const engine::StateDef& hero_state(const char* name) {
    const engine::LayerDef& base = hero_controller()->layers().front();
    return base.states[static_cast<std::size_t>(base.find_state(name))];
}

// The hero's standing clip: the child of his ground blend at rest.
engine::ClipPtr hero_idle_clip() {
    for (const engine::BlendChild& c : hero_state(anim::Grounded).motion.children)
        if (c.position.x == 0 && c.position.y == 0) return c.clip;
    return hero_state(anim::Grounded).motion.children.front().clip;
}

// Combo 1 is the eye laser: a wide stance, fists at the hips, the head leaning into the beam.
engine::ClipPtr laser_stance_clip() {
    using B = HumanBone;
    engine::ClipBuilder b("market_laser_stance", 1.0f);
    b.loop(true);
    for (float t : {0.0f, 1.0f})
        b.pose(t, {{B::Spine, {0, 0, 0}},
                   {B::Head, {0, 0, 0}},
                   {B::LeftUpperArm, {0, 0, 75}},
                   {B::RightUpperArm, {0, 0, -75}}});
    b.pose(0.5f, {{B::Spine, {12, 0, 0}},
                  {B::Head, {14, 0, 0}},
                  {B::LeftUpperArm, {-10, 0, 35}},
                  {B::RightUpperArm, {-10, 0, -35}},
                  {B::LeftLowerArm, {-100, 0, 0}},
                  {B::RightLowerArm, {-100, 0, 0}},
                  {B::LeftUpperLeg, {-10, 0, 12}},
                  {B::RightUpperLeg, {-10, 0, -12}}});
    return b.build();
}

}  // namespace

engine::ControllerPtr market_preview_controller() {
    static const engine::ControllerPtr c = [] {
        engine::ControllerBuilder b("Market_preview");
        const char* combos[] = {"Combo1", "Combo2", "Combo3"};
        for (const char* p : combos) b.add_bool(p);
        auto& base = b.base_layer();
        base.state("Idle").clip(hero_idle_clip());
        const engine::ClipPtr clips[] = {laser_stance_clip(),
                                         hero_state(anim::Melee_Combo2).motion.clip,
                                         hero_state(anim::Melee_Combo3).motion.clip};
        for (int i = 0; i < 3; ++i) {
            base.state(combos[i]).clip(clips[i]);
            base.transition("Idle", combos[i]).if_true(combos[i]).duration(0.1f);
            base.transition(combos[i], "Idle").if_false(combos[i]).duration(0.15f);
        }
        return b.build();
    }();
    return c;
}

MarketRoomObjects build_market_room() {
    MarketRoomObjects m;
    m.root = GameObject::create("market_room_with_cam");
    m.root->transform().set_position(kMarketRoomPosition);
    GameObject* room = m.root;

    // The shell: 8 m wide, 7 m deep, 4.5 m high; the camera stands near the open front.
    engine::textures::checker("market_floor", {0.32f, 0.3f, 0.34f, 1}, {0.42f, 0.4f, 0.44f, 1}, 8);
    engine::textures::noise("market_wall", {0.86f, 0.8f, 0.7f, 1}, 0.06f, 64, 7);
    block(room, "Floor", {0, -0.05f, 0}, {8, 0.1f, 7}, Color::white(), "market_floor");
    block(room, "Ceiling", {0, 4.55f, 0}, {8, 0.1f, 7}, {0.9f, 0.9f, 0.92f, 1});
    block(room, "Back_wall", {0, 2.25f, -3.5f}, {8, 4.5f, 0.2f}, Color::white(), "market_wall");
    block(room, "Left_wall", {-4, 2.25f, 0}, {0.2f, 4.5f, 7}, Color::white(), "market_wall");
    block(room, "Right_wall", {4, 2.25f, 0}, {0.2f, 4.5f, 7}, Color::white(), "market_wall");
    block(room, "Front_wall", {0, 2.25f, 3.6f}, {8, 4.5f, 0.2f}, Color::white(), "market_wall");
    block(room, "Skirting", {0, 0.1f, -3.38f}, {8, 0.2f, 0.05f}, {0.25f, 0.2f, 0.18f, 1});

    // Posters on the back and right walls.
    make_poster_texture("market_poster_guns", {0.15f, 0.2f, 0.35f, 1}, {0.95f, 0.7f, 0.2f, 1});
    make_poster_texture("market_poster_fight", {0.5f, 0.1f, 0.12f, 1}, {0.95f, 0.95f, 0.95f, 1});
    make_poster_texture("market_poster_style", {0.1f, 0.4f, 0.3f, 1}, {0.9f, 0.4f, 0.7f, 1});
    block(room, "Poster_guns", {2.2f, 2.6f, -3.38f}, {1.3f, 1.8f, 0.03f}, Color::white(),
          "market_poster_guns");
    block(room, "Poster_fight", {-0.2f, 2.6f, -3.38f}, {1.3f, 1.8f, 0.03f}, Color::white(),
          "market_poster_fight");
    block(room, "Poster_style", {3.88f, 2.5f, -1.2f}, {0.03f, 1.8f, 1.3f}, Color::white(),
          "market_poster_style");

    // The counter along the left, with a till and a glass top.
    block(room, "Counter", {-2.6f, 0.55f, -1.2f}, {1.4f, 1.1f, 3.2f}, {0.45f, 0.28f, 0.16f, 1});
    block(room, "Counter_top", {-2.6f, 1.13f, -1.2f}, {1.5f, 0.06f, 3.3f}, {0.75f, 0.85f, 0.9f, 1});
    block(room, "Till", {-2.5f, 1.3f, -0.3f}, {0.4f, 0.3f, 0.35f}, {0.2f, 0.2f, 0.22f, 1});
    block(room, "Shelf", {-2.6f, 2.4f, -3.25f}, {1.6f, 0.08f, 0.4f}, {0.45f, 0.28f, 0.16f, 1});
    for (int i = 0; i < 3; ++i)
        block(
            room, "Shelf_box_" + std::to_string(i),
            {-3.1f + 0.5f * static_cast<float>(i), 2.6f, -3.2f}, {0.3f, 0.32f, 0.25f},
            {0.3f + 0.25f * static_cast<float>(i), 0.35f, 0.6f - 0.15f * static_cast<float>(i), 1});

    // The turntable with the preview figure on it, turning slowly.
    GameObject* turntable = child(room, "Turntable", {1.2f, 0, -1.0f});
    turntable->add_component<rotation_script>();
    {
        GameObject* disc = child(turntable, "Turntable_disc", {0, 0.06f, 0});
        disc->transform().set_local_scale({1.4f, 0.06f, 1.4f});
        auto* mr = disc->add_component<engine::MeshRenderer>();
        mr->mesh = engine::meshes::unit_cylinder();
        mr->material.color = {0.2f, 0.22f, 0.28f, 1};
    }
    m.figure = child(turntable, "market_player_clone", {0, 0.12f, 0});
    engine::HumanoidSkeleton* sk = engine::HumanoidSkeleton::build(
        *m.figure, engine::HumanoidProportions::of_height(kFigureHeight));
    m.figure_outfit = build_hero_figure(*sk);
    auto* animator = m.figure->add_component<engine::Animator>(market_preview_controller());
    animator->set_apply_root_motion(false);
    m.figure->add_component<Melee_combat_system_market_ui>()->dummy_player_anim = animator;
    m.figure->add_component<market_clothes_start_texture_selection>()->player_clone =
        m.figure_outfit;

    // Lights: a warm one over the figure and a cool fill from the counter.
    auto light = [&](const std::string& name, Vec3 at, Color c, float intensity, float range) {
        auto* l = child(room, name, at)->add_component<engine::Light>();
        l->light_type = engine::LightType::Point;
        l->color = c;
        l->intensity = intensity;
        l->range = range;
    };
    light("Light_figure", {1.0f, 3.6f, 0.6f}, {1, 0.92f, 0.8f, 1}, 2.2f, 8);
    light("Light_counter", {-2.2f, 3.4f, 0.5f}, {0.8f, 0.88f, 1, 1}, 1.4f, 7);
    light("Light_back", {0, 2.5f, -2.0f}, {1, 0.95f, 0.9f, 1}, 1.0f, 6);

    // The camera: in front of the turntable and to its left (seen from the figure), looking at the
    // back wall, so the figure stands in the left third of the screen, two thirds of its height.
    GameObject* cam = child(room, "market_camera", {-0.9f, 1.55f, 2.7f});
    cam->transform().set_local_euler_angles({9, 180, 0});
    m.camera = cam->add_component<engine::Camera>();
    m.camera->field_of_view = 50;
    m.camera->near_clip_plane = 0.1f;
    m.camera->far_clip_plane = 30;
    m.camera->depth = 1;
    m.camera->background = {0.12f, 0.1f, 0.1f, 1};

    m.root->set_active(false);
    return m;
}

}  // namespace content
