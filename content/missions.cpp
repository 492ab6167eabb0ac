// The story's objects in the scene "first": the widgets the missions talk through, the mission
// system over the story's missions, and each mission's content group (dialogue points, the
// men to beat and their judge). The first mission's group starts on; the records switch the
// groups of passed missions when the mission system is created.
#include "content/missions.h"

#include <cmath>

#include "content/character_figure.h"
#include "content/characters.h"
#include "content/missions_kit.h"
#include "content/ui_builders.h"
#include "engine/animation/humanoid.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/generic_health_system.h"
#include "game/effects/false_object.h"
#include "game/missions/delegate_creator_mission_based.h"
#include "game/missions/generic_dialogues.h"
#include "game/missions/give_target_to_enemy_mission_based_generic.h"
#include "game/missions/give_player_target_to_enemy_mission_based.h"
#include "game/missions/mission_generic_system.h"
#include "game/missions/mission_guide_panel.h"
#include "game/missions/multiple_enemy_death_judge_mission_based.h"

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace content {

const std::vector<MissionData>& story_missions() {
    static const std::vector<MissionData> missions{
        {.name = "Mission_meet_the_fixer", .reward = 500, .ahead = 5},
        {.name = "Mission_three_men", .reward = 1500, .ahead = 10},
        {.name = "Mission_steal_five_cars", .reward = 2000},
        {.name = "Mission_deliver_the_car", .reward = 2500},
        {.name = "Mission_pick_up_the_gun", .reward = 1500},
        {.name = "Mission_the_soldier", .reward = 3000},
        {.name = "Mission_gangster_bro", .reward = 5000},
    };
    return missions;
}

namespace {

// On a mission's content group: when the group comes on (at the start, or when the mission
// before is passed) its first dialogue point becomes the HUD's destination, so the hero can
// find the man he is to meet. A frame later, since the pass that switches the group on clears
// the destination after it.
class Mission_first_destination : public engine::Behaviour {
    NIMBUS_COMPONENT(Mission_first_destination, engine::Behaviour)
  public:
    engine::Ref<Mission_Generic_System> missions_system;
    engine::Ref<GameObject> point;
    void on_enable() override { invoke("point_at", 0); }
    void on_disable() override {
        Mission_Generic_System* m = missions_system.get();
        if (m && point && m->destiny_point_selected.get() == point.get()) m->clear_destination();
    }
    void point_at() {
        Mission_Generic_System* m = missions_system.get();
        GameObject* p = point.get();
        if (!m || !p || !p->active_in_hierarchy()) return;
        m->destiny_point_selected = p;
        m->show_marker(true);
    }
};

// On the destination marker: its distance sits under it, or over it in the lower half of the
// screen, so the edge placement never pushes the number off the bottom; and the marker is not
// drawn while the play camera is off (the market room has the screen then).
class Destination_marker_view : public engine::Behaviour {
    NIMBUS_COMPONENT(Destination_marker_view, engine::Behaviour)
  public:
    engine::Ref<Mission_Generic_System> missions_system;
    engine::Ref<GameObject> distance;  // the distance text's widget
    float spacing = 22;                // reference pixels from the marker's centre to the text's

    void late_update() override {
        auto* own = get_component<engine::RectTransform>();
        GameObject* d = distance.get();
        auto* drt = d ? d->get_component<engine::RectTransform>() : nullptr;
        if (!own || !drt) return;
        const engine::Rect r = own->screen_rect();
        const engine::Rect screen = own->parent_screen_rect();
        const bool low = r.center().y < screen.y + screen.h * 0.5f;
        drt->anchor_min = drt->anchor_max = {0.5f, low ? 1.0f : 0.0f};
        drt->anchored_position = {0, low ? spacing : -spacing};
        const Mission_Generic_System* m = missions_system.get();
        const engine::Camera* cam = m ? m->mainCamera.get() : nullptr;
        const bool seen = cam == nullptr || (cam->enabled() && cam->game_object()->active_in_hierarchy());
        if (auto* img = get_component<engine::Image>(); img && img->enabled() != seen) img->set_enabled(seen);
        if (auto* t = d->get_component<engine::Text>(); t && t->enabled() != seen) t->set_enabled(seen);
    }
};

}  // namespace

NIMBUS_REGISTER(Destination_marker_view) {
    t.field("missions_system", &Destination_marker_view::missions_system)
        .field("distance", &Destination_marker_view::distance)
        .field("spacing", &Destination_marker_view::spacing);
}

NIMBUS_REGISTER(Mission_first_destination) {
    t.field("missions_system", &Mission_first_destination::missions_system)
        .field("point", &Mission_first_destination::point);
    t.method("point_at", &Mission_first_destination::point_at);
}

namespace {

constexpr float kMenAhead = 16;  // where the three men wait, metres from the start

using ui::widget;

engine::Text* text(GameObject* go, const std::string& s, float size, engine::TextAlign align) {
    auto* t = go->add_component<engine::Text>();
    t->text = s;
    t->font_size = size;
    t->alignment = align;
    t->shadow = true;
    return t;
}

// A panel-coloured button with its label, calling `method` on `target`.
engine::Button* button(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos,
                       const std::string& label, GameObject* target, const std::string& method) {
    GameObject* go = widget(name, parent, anchor, pos, {200, 110});
    go->add_component<engine::Image>()->color = Color{0.95f, 0.72f, 0.18f, 1};
    auto* b = go->add_component<engine::Button>();
    if (target) b->add_handler(target, method);
    GameObject* l = widget(name + "_label", go, {0.5f, 0.5f}, {0, 0}, {200, 110});
    text(l, label, 30, engine::TextAlign::MiddleCenter)->color = Color{0.1f, 0.08f, 0.05f, 1};
    return b;
}

// The story's first street runs from the hero's start back over his left shoulder, where the
// ground is open and out of the way of a first run straight ahead.
Vec3 story_direction(const content::city::CityLayout& L) {
    const float yaw = L.hero_start_yaw_degrees * static_cast<float>(M_PI) / 180.0f;
    const Vec3 forward{std::sin(yaw), 0, std::cos(yaw)}, right{std::cos(yaw), 0, -std::sin(yaw)};
    return Vec3{-forward.x - right.x, 0, -forward.z - right.z}.normalized();
}

Vec3 along_story(const content::city::CityLayout& L, float metres) {
    return L.hero_start + story_direction(L) * metres;
}

}  // namespace

namespace story {

Vec3 Kit::at(float east, float north) const { return layout->hero_start + Vec3{east, 0, north}; }

GameObject* place(const std::string& name, GameObject* parent, Vec3 at, bool active) {
    GameObject* go = GameObject::create(name);
    if (parent) go->transform().set_parent(&parent->transform(), false);
    go->transform().set_position(at);
    go->set_active(active);
    return go;
}

GameObject* volume(const std::string& name, GameObject* parent, Vec3 at, Vec3 size, bool active) {
    GameObject* go = place(name, parent, at + Vec3{0, size.y * 0.5f, 0}, active);
    auto* box = go->add_component<engine::BoxCollider>();
    box->set_size(size);
    box->set_trigger(true);
    return go;
}

Generic_Dialogues* dialogue_point(const Kit& kit, const DialogueScript& script, GameObject* group,
                                  Vec3 at, GameObject* next) {
    GameObject* go = place(script.speaker, group, at + Vec3{0, 1, 0});
    auto* sphere = go->add_component<engine::SphereCollider>();
    sphere->set_radius(kPointRadius);
    sphere->set_trigger(true);
    // A ring of light where the man waits and a thin light pin over his head, seen from
    // across the plaza; they go with the point.
    auto light = [&](const std::string& name, float radius, float height, float centre_y) {
        GameObject* b = GameObject::create(name);
        b->transform().set_parent(&go->transform(), false);
        b->transform().set_local_position({0, centre_y - 1, 0});
        auto* mr = b->add_component<engine::MeshRenderer>();
        mr->mesh = engine::meshes::cylinder(radius, height, 20);
        mr->material.color = {1.0f, 0.82f, 0.2f, 0.55f};
        mr->material.unlit = true;
    };
    light(script.speaker + "_beacon", 0.75f, 0.04f, 0.02f);
    light(script.speaker + "_pin", 0.12f, 2.8f, 3.6f);
    // The man himself, standing on the ring and facing the plaza's middle; he goes with the
    // point once he has had his say.
    {
        const auto& looks = character_looks(CharacterKind::Civilian);
        const bool marco = script.speaker.rfind("Buyer", 0) == 0;
        GameObject* man = GameObject::create(script.speaker + "_figure");
        man->transform().set_parent(&go->transform(), false);
        man->transform().set_local_position({0, -1, 0});
        const Vec3 to_start = kit.layout->hero_start - at;
        man->transform().set_euler_angles(
            {0, std::atan2(to_start.x, to_start.z) * 180.0f / static_cast<float>(M_PI), 0});
        if (engine::HumanoidSkeleton* sk = engine::HumanoidSkeleton::build(*man)) {
            build_figure(*sk, looks[(marco ? 7u : 2u) % looks.size()]);
            // Arms at his sides, as the car pose has them.
            using HB = engine::HumanBone;
            if (engine::Transform* arm = sk->bone(HB::LeftUpperArm)) arm->set_local_euler_angles({0, 0, 80});
            if (engine::Transform* arm = sk->bone(HB::RightUpperArm)) arm->set_local_euler_angles({0, 0, -80});
        }
    }
    auto* d = go->add_component<Generic_Dialogues>();
    d->dialogue_destination.push_back({.dialogues = script.lines, .Next_Destination = next});
    d->missions_system = kit.system;
    d->btn = kit.next_btn;
    d->dialogues_bg_img = kit.dialogue_bg;
    return d;
}

GameObject* mission_man(const Kit& kit, CharacterKind kind, int look, const std::string& name,
                        GameObject* parent, Vec3 at, float yaw_degrees, bool broadcast) {
    const auto& looks = character_looks(kind);
    GameObject* t = build_character_template(
        kind, looks[static_cast<std::size_t>(look) % looks.size()], name + "_template", kit.money);
    GameObject* man = engine::instantiate(*t, at + Vec3{0, 0.02f, 0},
                                          engine::Quat::euler(0, yaw_degrees, 0),
                                          &parent->transform());
    man->set_name(name);
    man->get_component<EnemySubscribe>()->mission_enemy = true;
    man->add_component<Give_Target_to_enemy_mission_based_generic>();
    if (broadcast) man->add_component<Delegate_Creator_mission_based>();
    return man;
}

}  // namespace story

MissionObjects build_missions(const content::city::CityLayout& L, GameObject* canvas) {
    MissionObjects out;
    const auto& story = story_missions();

    // ---- the widgets
    GameObject* ui = widget("Mission_ui", canvas, {0.5f, 0.5f}, {0, 0}, {1280, 720});
    // Over the HUD's controls, under its full-screen panels (defeat, pause, quick selection,
    // market), which then cover the goal text and the marker as they cover the rest.
    if (engine::Transform* driving = canvas->transform().find("drive_car_ui"))
        ui->transform().set_sibling_index(driving->sibling_index() + 1);
    GameObject* bg = widget("Dialogue_bg", ui, {0.5f, 0}, {0, 150}, {1000, 200});
    bg->add_component<engine::Image>()->color = Color{0.05f, 0.06f, 0.09f, 0.85f};
    engine::Text* line = text(widget("Dialogue_text", bg, {0.5f, 0.5f}, {-110, 0}, {740, 170}), "",
                              28, engine::TextAlign::MiddleLeft);
    engine::Button* next = button("Dialogue_next", bg, {1, 0.5f}, {-120, 0}, "Next", nullptr, "");
    next->game_object()->set_active(false);
    bg->set_active(false);

    GameObject* guide = widget("Mission_guide", ui, {0.5f, 0.5f}, {0, 40}, {760, 300});
    guide->add_component<engine::Image>()->color = Color{0.07f, 0.1f, 0.16f, 0.92f};
    auto* guide_panel = guide->add_component<Mission_Guide_panel>();
    guide_panel->guide_show_text =
        text(widget("Guide_text", guide, {0.5f, 0.5f}, {0, 40}, {700, 190}), "", 30,
             engine::TextAlign::MiddleCenter);
    button("Guide_continue", guide, {0.5f, 0}, {0, 70}, "Continue", guide, "continue_btn");
    guide->set_active(false);

    // Right of the middle, and above the bottom: the native ad it opens with stands at the
    // screen's left edge, the review card it asks for along the bottom.
    GameObject* pass = widget("Mission_pass_panel", ui, {0.5f, 0.5f}, {100, 60}, {560, 430});
    pass->add_component<engine::Image>()->color = Color{0.06f, 0.12f, 0.08f, 0.93f};
    auto* freeze = pass->add_component<False_object>();
    freeze->mission_pass_panel = pass;
    engine::Text* pass_text =
        text(widget("Mission_pass_text", pass, {0.5f, 0.5f}, {0, 70}, {520, 300}), "", 28,
             engine::TextAlign::MiddleCenter);
    button("Mission_pass_continue", pass, {0.5f, 0}, {0, 70}, "Continue", pass, "Continue_btn");
    pass->set_active(false);

    GameObject* marker = widget("Destination_marker", ui, {0, 0}, {0, 0}, {44, 44});
    marker->add_component<engine::Image>()->color = Color{0.98f, 0.8f, 0.15f, 0.95f};
    engine::Text* distance =
        text(widget("Destination_distance", marker, {0.5f, 0}, {0, -22}, {120, 34}), "", 24,
             engine::TextAlign::MiddleCenter);
    marker->set_active(false);
    marker->transform().set_as_first_sibling();  // under the dialogue, guide and pass panels
    {
        auto* view = marker->add_component<Destination_marker_view>();
        view->distance = distance->game_object();
    }

    GameObject* kill_goal = widget("Kill_people_text", ui, {0.5f, 1}, {0, -120}, {500, 50});
    engine::Text* kill_text = text(kill_goal, "", 32, engine::TextAlign::MiddleCenter);
    kill_goal->set_active(false);

    // ---- the mission system, made live once its list is filled
    out.system_object = GameObject::create("Mission_Generic_System");
    out.system_object->set_active(false);
    Mission_Generic_System* sys = out.system =
        out.system_object->add_component<Mission_Generic_System>();
    sys->mission_pass_panel = pass;
    sys->mission_pass_things_text = pass_text;
    sys->textmesh_display = line;
    sys->distance_to_destination = distance;
    sys->myRectTransform = marker->get_component<engine::RectTransform>();
    sys->offset = Vec3{0, 2, 0};  // over a man's head
    marker->get_component<Destination_marker_view>()->missions_system = sys;

    for (const MissionData& m : story) {
        GameObject* g = GameObject::create(m.name);
        g->set_active(false);
        out.content.push_back(g);
    }

    GameObject* money = build_money_template();
    const story::Kit kit{.layout = &L, .system = sys, .next_btn = next, .dialogue_bg = bg,
                         .guide = guide, .money = money, .hud = ui};

    // 1: Dario meets the hero; the last press passes the mission.
    GameObject* complete =
        story::place(Generic_Dialogues::kCompleteName, out.content[0], {}, false);
    Generic_Dialogues* meeting = story::dialogue_point(
        kit, fixer_meeting(), out.content[0], along_story(L, story[0].ahead), complete);

    // 2: Dario's tip sends the hero to three men; beating all three passes it.
    GameObject* men = GameObject::create("Three_men");
    men->transform().set_parent(&out.content[1]->transform(), false);
    men->transform().set_position(along_story(L, kMenAhead));
    men->set_active(false);
    Generic_Dialogues* tip = story::dialogue_point(kit, fixer_tip(), out.content[1],
                                                   along_story(L, story[1].ahead), men);
    GameObject* judge_go = GameObject::create("Kill_three_judge");
    judge_go->transform().set_parent(&men->transform(), false);
    auto* judge = judge_go->add_component<multiple_enemy_death_judge_mission_based>();
    judge->mission = sys;
    judge->win_text = pass_text;
    judge->kill_people_text_off = kill_goal;
    const auto& looks = character_looks(CharacterKind::Thug);
    for (int i = 0; i < 3; ++i) {
        GameObject* t = build_character_template(
            CharacterKind::Thug, looks[static_cast<std::size_t>(i) % looks.size()],
            "Thug_mission_template_" + std::to_string(i), money);
        const Vec3 d = story_direction(L);
        const Vec3 side{d.z, 0, -d.x};
        const Vec3 at = along_story(L, kMenAhead + static_cast<float>(i % 2)) +
                        side * (static_cast<float>(i) - 1.0f) * 2.0f;
        GameObject* man = engine::instantiate(
            *t, at + Vec3{0, 0.02f, 0},
            engine::Quat::euler(0, std::atan2(-d.x, -d.z) * 180.0f / static_cast<float>(M_PI), 0),
            &men->transform());
        man->set_name("Thug_mission_" + std::to_string(i + 1));
        man->get_component<EnemySubscribe>()->mission_enemy = true;
        auto* giver = man->add_component<Give_player_target_to_enemy_mission_based>();
        giver->multi_enemy_count_judge = judge_go;
        giver->kill_people_text = kill_text;
        judge->enemy_health.push_back(man->get_component<Generic_Health_System>());
    }

    for (std::size_t i = 0; i < story.size(); ++i) {
        Missions m;
        m.mission_name = story[i].name;
        m.mission_clear_reward = story[i].reward;
        m.current_misssion_gameobject = out.content[i];
        if (i + 1 < story.size()) m.Next_misssion_gameobject = out.content[i + 1];
        sys->missions.push_back(m);
    }
    // 3 to 7, each in its own group.
    using Builder = story::MissionStart (*)(const story::Kit&, GameObject*);
    const Builder later[] = {story::build_steal_five_cars, story::build_deliver_the_car,
                             story::build_pick_up_the_gun, story::build_the_soldier,
                             story::build_gangster_bro};
    std::vector<GameObject*> first_points{meeting->game_object(), tip->game_object()};
    for (std::size_t i = 0; i < std::size(later); ++i)
        first_points.push_back(later[i](kit, out.content[i + 2]).first_point);
    for (std::size_t i = 0; i < out.content.size(); ++i) {
        auto* f = out.content[i]->add_component<Mission_first_destination>();
        f->missions_system = sys;
        f->point = first_points[i];
    }
    // The dialogue, guide and pass panels over every goal text the missions add.
    for (GameObject* panel : {bg, guide, pass}) panel->transform().set_as_last_sibling();
    // As the scene is saved: the first group on; the records then switch passed ones.
    out.content[0]->set_active(true);
    out.system_object->set_active(true);
    return out;
}

}  // namespace content
