// Scenario tests over the real scene "first", headless, with scripted input.
#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "content/city/city.h"
#include "engine/animation/animator.h"
#include "engine/animation/humanoid.h"
#include "engine/core/layers.h"
#include "engine/navigation/nav_mesh_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "first_scene_fixture.h"
#include "game/camera/free_look_cam.h"
#include "game/foundation/records.h"
#include "game/player/third_person_character.h"
#include "game/ads/ads_controller.h"
#include "support/template_copy_check.h"

using namespace content::testing;
using content::kFirstScene;
using engine::GameObject;
using engine::Vec3;

namespace {

Vec3 flat(Vec3 v) {
    v.y = 0;
    return v.normalized();
}

}  // namespace

TEST(FirstScene, LoadsAndTheHeroStandsOnTheGroundWithAValidReport) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(120);
    Player_Tps_Controller* c = s.controller();
    ASSERT_NE(c, nullptr);
    auto* ch = c->get_component<ThirdPersonCharacter>();
    ASSERT_NE(ch, nullptr);
    EXPECT_TRUE(ch->m_IsGrounded);
    const Vec3 start = content::first_city().hero_start;
    const Vec3 p = s.hero()->transform().position();
    // Standing on the plaza's surface: neither sunk in nor hovering, and not wandered off.
    EXPECT_NEAR(p.y, start.y, 0.1f);
    EXPECT_LT(std::hypot(p.x - start.x, p.z - start.z), 0.5f);
    EXPECT_TRUE(s.eng.active_scene().system<engine::NavMeshWorld>().is_baked());
    // The view looks level the way the hero faces, from behind him.
    const Vec3 look = c->aiming.main_cam->transform().forward();
    EXPECT_GT(engine::dot(look, s.hero()->transform().forward()), 0.99f);
    EXPECT_GT(engine::dot(p - c->aiming.main_cam->transform().position(), look), 2.0f);

    nlohmann::json state = engine::runtime::state_snapshot();
    ASSERT_TRUE(state["hero"].is_object()) << state.dump();
    EXPECT_NEAR(state["hero"]["position"][1].get<float>(), p.y, 1e-4f);
    EXPECT_TRUE(state["hero"]["grounded"].get<bool>());
    ASSERT_TRUE(state["weapons"].is_object());
    EXPECT_EQ(state["weapons"].size(), content::hero_weapons().size());
    const Vec3 cam = c->aiming.main_cam->transform().position();
    EXPECT_NEAR(state["camera"]["position"][2].get<float>(), cam.z, 1e-4f);
    EXPECT_EQ(state["camera"]["fov"].get<float>(), c->aiming.main_cam->field_of_view);
    EXPECT_EQ(state["ads"]["rewarded"]["earned"].get<int>(), AdsController::Instance().tally.rewarded_earned);
    // The whole report survives a round trip through text.
    EXPECT_EQ(nlohmann::json::parse(state.dump()), state);
    for (const engine::log::Line& l : engine::log::lines()) EXPECT_FALSE(l.warning) << l.text;
}

TEST(FirstScene, CityObjectsCarryTheirTagsBodiesAndPaths) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(1);
    const content::city::CityLayout& L = content::first_city();
    EXPECT_EQ(GameObject::find_objects_with_tag("Buildings").size(), L.buildings.size());

    std::size_t loose = 0;
    for (const auto& f : L.furniture) loose += f.prop ? 1 : 0;
    auto props = GameObject::find_objects_with_tag("props");
    ASSERT_EQ(props.size(), loose);
    ASSERT_GT(loose, 0u);
    for (GameObject* p : props) {
        auto* rb = p->get_component<engine::Rigidbody>();
        ASSERT_NE(rb, nullptr) << p->name();
        EXPECT_FALSE(rb->is_kinematic());
    }

    // Every loop is a path object whose children are its nodes, in order.
    GameObject* paths = GameObject::find("Paths");
    ASSERT_NE(paths, nullptr);
    ASSERT_EQ(paths->transform().child_count(), static_cast<int>(L.loops.size()));
    for (const auto& loop : L.loops) {
        engine::Transform* path = paths->transform().find(loop.name);
        ASSERT_NE(path, nullptr) << loop.name;
        ASSERT_EQ(path->child_count(), static_cast<int>(loop.nodes.size())) << loop.name;
        for (int i = 0; i < path->child_count(); ++i)
            ASSERT_TRUE(engine::approx_equal(path->child(i)->position(), loop.nodes[static_cast<std::size_t>(i)]))
                << loop.name << " node " << i;
    }

    // Road, sidewalk and ground are walkable with their own areas.
    auto& nav = s.eng.active_scene().system<engine::NavMeshWorld>();
    ASSERT_TRUE(nav.is_baked());
    auto area_at = [&](content::city::AreaType t) {
        for (const auto& a : L.areas)
            if (a.type == t) {
                engine::NavHit hit;
                Vec3 c = a.box.centre();
                c.y = a.box.max.y;
                if (nav.sample_position(c, 0.5f, engine::navigation::kAllAreas, &hit)) return hit.area;
            }
        return engine::NavArea::NotWalkable;
    };
    EXPECT_EQ(area_at(content::city::AreaType::Road), engine::NavArea::Road);
    EXPECT_EQ(area_at(content::city::AreaType::Sidewalk), engine::NavArea::Sidewalk);
    EXPECT_EQ(area_at(content::city::AreaType::Ground), engine::NavArea::Ground);
}

TEST(FirstScene, TheHeroIsAPlayerBodyWithAFullSkeletonAndNamedNodes) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(1);
    GameObject* hero = s.hero();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->layer(), engine::layers::index_of("Player"));
    auto* rb = hero->get_component<engine::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_TRUE(rb->freeze_rotation());
    auto* sk = hero->get_component<engine::HumanoidSkeleton>();
    ASSERT_NE(sk, nullptr);
    for (int b = 0; b < engine::kHumanBoneCount; ++b) {
        auto bone = static_cast<engine::HumanBone>(b);
        if (bone == engine::HumanBone::UpperChest) continue;  // optional in the standard tree
        EXPECT_TRUE(sk->has_bone(bone)) << engine::human_bone_name(bone);
    }
    Player_Tps_Controller* c = s.controller();
    ASSERT_NE(c, nullptr);
    // Objects reached through a field carry the field's name (scripts and tests find them so).
    struct Named {
        const char* field;
        GameObject* object;
    };
    const Named named[] = {
        {"Left_hand", c->melee.Left_hand.get()},   {"Right_hand", c->melee.Right_hand.get()},
        {"Left_foot", c->melee.Left_foot.get()},   {"Right_foot", c->melee.Right_foot.get()},
        {"eye1_pos", c->firearms.eye1_pos.get()},     {"eye2_pos", c->firearms.eye2_pos.get()},
        {"flyon_btn", c->movement.flyon_btn.get()},   {"flyoff_btn", c->movement.flyoff_btn.get()},
        {"no_stamina_panel", c->movement.no_stamina_panel.get()}, {"jet_pack", c->movement.jet_pack.get()},
        {"fly_particle_lefthand", c->movement.fly_particle_lefthand.get()},
        {"fly_particle_rightfoot", c->movement.fly_particle_rightfoot.get()},
        {"camera_pivot", c->aiming.camera_pivot.get()}, {"lazer_object", c->firearms.lazer_object.get()},
        {"player_control_ui", c->car.player_control_ui.get()}, {"drive_car_ui", c->car.drive_car_ui.get()},
        {"lose_panel", c->health.lose_panel.get()}, {"kick_btn", c->melee.kick_btn.get()},
        {"near_bullet_sound", c->car.near_bullet_sound.get()},
        {"bullets_counter_object", c->firearms.bullets_counter_object.get()},
    };
    for (const Named& n : named) {
        ASSERT_NE(n.object, nullptr) << n.field;
        EXPECT_EQ(n.object->name(), n.field);
    }
    EXPECT_EQ(c->health.player_health_bar->game_object()->name(), "player_health_bar");
    EXPECT_EQ(c->health.total_score_gameplay->game_object()->name(), "total_score_gameplay");
    EXPECT_EQ(c->crosshair->name(), "CrossHair");
    EXPECT_TRUE(c->aiming.main_cam->game_object()->compare_tag("MainCamera"));
    EXPECT_EQ(c->aiming.spine.get(), sk->bone(engine::HumanBone::Spine)->game_object());
    // The guns hang under the right hand, a pistol named "Pistol" and two rifles.
    ASSERT_EQ(c->firearms.guns.size(), 3u);
    EXPECT_EQ(c->firearms.guns[0].Gun->name(), "Pistol");
    for (const Guns& g : c->firearms.guns) {
        ASSERT_TRUE(g.Gun);
        EXPECT_TRUE(g.Gun->transform().is_child_of(c->melee.Right_hand->transform())) << g.Gun->name();
        EXPECT_TRUE(c->m_Animator->has_parameter(g.Gun->name()));
    }
    // The flight visual has its own animator with its two parameters.
    auto* vexor = hero->get_component<ThirdPersonCharacter>()->vexor_fly.get();
    ASSERT_NE(vexor, nullptr);
    EXPECT_TRUE(vexor->has_parameter("vexor_fly"));
    EXPECT_TRUE(vexor->has_parameter("vexor_speed"));
}

// Thumb-sized targets, all on screen, none inside a stick's area, on the reference screen and
// on a long phone held sideways.
TEST(FirstScene, HudControlsAreThumbSizedAndClearOfTheSticks) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(1);
    auto rect_of = [](const char* name) {
        GameObject* go = GameObject::find(name);
        if (!go) return engine::Rect{};
        auto* rt = go->get_component<engine::RectTransform>();
        return rt ? rt->screen_rect() : engine::Rect{};
    };
    auto overlap = [](engine::Rect a, engine::Rect b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2340, 1080}}) {
        engine::render::set_screen_size(w, h);
        const float scale = engine::ui::scale_factor();
        const engine::Rect sticks[] = {rect_of("Move"), rect_of("Camera_Rotate_Action")};
        for (const char* name : {"Run", "Flash", "Jump", "flyon_btn"}) {
            const engine::Rect r = rect_of(name);
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(w) + "x" + std::to_string(h));
            EXPECT_GE(std::min(r.w, r.h), 110 * scale - 0.5f);
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h);
            for (const engine::Rect& st : sticks) EXPECT_FALSE(overlap(r, st));
        }
        EXPECT_FALSE(overlap(sticks[0], sticks[1]));
    }
    engine::render::set_screen_size(1280, 720);
}

TEST(FirstScene, RunHeldSpendsStaminaAndGoesAlongTheCameraWithoutTheStick) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    // Turn the view first, so that "along the camera" differs from the way the hero faces.
    engine::input::ScriptEntry turn = at(0);
    turn.state.axes[2] = 1.0f;  // "Mouse X"
    s.in->play({turn, at(1.5)});
    s.frames(120);
    Player_Tps_Controller* c = s.controller();
    ASSERT_NE(c, nullptr);
    const float before = c->movement.player_stamina;
    ASSERT_GT(before, 300 * 0.05f);
    const Vec3 cam_forward = flat(c->aiming.main_cam->transform().forward());
    const Vec3 p0 = s.hero()->transform().position();

    s.in->play({at(0, bit("Run"))});
    s.frames(300);
    float expected = before;
    for (int i = 0; i < 300; ++i) expected -= 0.05f;
    EXPECT_FLOAT_EQ(c->movement.player_stamina, expected);

    const Vec3 moved = s.hero()->transform().position() - p0;
    const float along = engine::dot(flat(moved) * std::hypot(moved.x, moved.z), cam_forward);
    EXPECT_GT(along, 25.0f) << "a 5 s run covers well over 25 m";
    EXPECT_GT(engine::dot(flat(moved), cam_forward), 0.95f);
}

TEST(FirstScene, FlyingWithRunHeldGoes24MetresASecondTowardTheAimPoint) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(30);
    Player_Tps_Controller* c = s.controller();
    ASSERT_NE(c, nullptr);
    // Take off with the button by name, tilt the view up over the rooftops, then fly.
    engine::input::ScriptEntry tilt = at(0, 0, 0, 0, {"flyon_btn"});
    tilt.state.axes[3] = 1.0f;  // "Mouse Y"
    s.in->play({tilt, at(0.3, bit("Run"))});
    s.frames(40);
    ASSERT_TRUE(Player_Tps_Controller::isflying);
    EXPECT_FALSE(c->movement.flyon_btn->active_self());
    EXPECT_TRUE(c->movement.flyoff_btn->active_self());

    const Vec3 p0 = s.hero()->transform().position();
    const Vec3 aim = c->crosshair->transform().position();
    const double t0 = engine::time::game_time();
    s.frames(60);
    const Vec3 moved = s.hero()->transform().position() - p0;
    const float seconds = static_cast<float>(engine::time::game_time() - t0);
    EXPECT_NEAR(moved.magnitude() / seconds, 24.0f, 1.0f);
    EXPECT_GT(engine::dot(moved.normalized(), (aim - p0).normalized()), 0.98f);
    // The rig found its pivot, so the tilt (27 degrees up after 0.3 s) raised the view and the
    // flight climbs with it.
    EXPECT_GT(c->aiming.main_cam->transform().forward().y, 0.4f);
    EXPECT_GT(moved.normalized().y, 0.3f);
}

TEST(FirstScene, FirstStartWritesARecordPerWeaponAndTheSecondLoadsThem) {
    const std::string folder = fresh_folder("records");
    {
        FirstScene first(folder);
        ASSERT_TRUE(first.loaded);
        first.frames(2);
        for (const content::WeaponStats& w : content::hero_weapons()) {
            ASSERT_TRUE(std::filesystem::exists(folder + "/" + w.name + ".dat")) << w.name;
            auto r = records::read_weapon_record(w.name);
            ASSERT_TRUE(r.has_value()) << w.name;
            EXPECT_EQ(r->gun_prize_data, w.price);
            EXPECT_EQ(r->total_bullets_data, w.bullets);
            EXPECT_EQ(r->clip_size_data, w.clip);
            EXPECT_EQ(r->damage_data, w.damage);
            EXPECT_EQ(r->gun_range_data, w.range);
            EXPECT_EQ(r->equipped_or_not, w.owned);
        }
        // Progress made between the runs: the rifle bought and upgraded.
        ASSERT_TRUE(records::save_weapon_record("Rifle", 15000, 999, 40, 41, 99, true));
    }
    FirstScene second(folder);
    ASSERT_TRUE(second.loaded);
    second.frames(2);
    Player_Tps_Controller* c = second.controller();
    ASSERT_NE(c, nullptr);
    const Guns* rifle = nullptr;
    for (const Guns& g : c->firearms.guns)
        if (g.Gun && g.Gun->name() == "Rifle") rifle = &g;
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->total_bullets, 999);
    EXPECT_EQ(rifle->clip_size, 40);
    EXPECT_TRUE(rifle->equipped_gun_bool);
    nlohmann::json w = engine::runtime::state_snapshot()["weapons"];
    EXPECT_EQ(w["Rifle"]["total_bullets"], 999);
    EXPECT_EQ(w["Rifle"]["equipped_gun_bool"], true);
    EXPECT_EQ(w["Pistol"]["clip_size"], content::hero_weapons()[0].clip);
}

// Every template the scene copies, and the hero's own pieces: each registered reference of a
// copy points into the copy where the original pointed into the original, else stays, and no
// reference escaped the registration.
TEST(FirstScene, CopiesOfTheHeroAndItsTemplatesKeepTheirReferencesInside) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(2);
    Player_Tps_Controller* c = s.controller();
    ASSERT_NE(c, nullptr);
    std::vector<GameObject*> originals = {s.hero(), c->firearms.blood_impact.get(),
                                          c->firearms.Muzzle_Flashes1.get(),
                                          c->firearms.car_collide_particle.get()};
    for (const Guns& g : c->firearms.guns) originals.push_back(g.Gun.get());
    for (GameObject* o : originals) {
        ASSERT_NE(o, nullptr);
        SCOPED_TRACE(o->name());
        for (const std::string& fault : testsupport::template_copy_faults(*o)) ADD_FAILURE() << fault;
    }
    s.frames(1);
    EXPECT_EQ(Player_Tps_Controller::tps_controller.get(), c) << "the copies replaced nothing";
}

namespace {

// Frames until `done` holds, at most `limit`; the frames it took (limit + 1 when it never did).
template <class Done>
int frames_until(FirstScene& s, Done done, int limit) {
    for (int i = 0; i <= limit; ++i) {
        if (done()) return i;
        s.frames(1);
    }
    return limit + 1;
}

engine::input::ScriptEntry action_stick(double t, std::uint32_t held = 0) {
    engine::input::ScriptEntry e = at(t, held);
    e.state.action_stick = true;
    return e;
}

}  // namespace

// Once the view is back at rest after a run, and after the action stick, nothing keeps
// undoing them: an aim narrows all the way, a flight pitches toward the aim point, and a
// slow-down set afterwards lasts.
TEST(FirstScene, AfterARunAndTheActionStickTheViewComesBackToRestAndStaysOutOfTheWay) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(30);
    Player_Tps_Controller* c = s.controller();
    ASSERT_NE(c, nullptr);
    engine::Camera* view = c->aiming.main_cam.get();
    ASSERT_NE(view, nullptr);
    const float rest = view->field_of_view;

    // Run, stop, and wait until the view is back.
    s.in->play({at(0, bit("Run")), at(1.0)});
    s.frames(60);
    ASSERT_GT(view->field_of_view, rest + 3.0f) << "the run widened the view";
    EXPECT_LT(frames_until(s, [&] { return !c->movement.camer_zoom_back_optimized; }, 300), 300);
    EXPECT_EQ(view->field_of_view, rest);

    // A slow-down set now lasts.
    engine::time::set_time_scale(0.5f);
    s.frames(30);
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 0.5f);
    engine::time::set_time_scale(1.0f);
    engine::time::set_fixed_delta_time(0.02f);

    // Armed, the stick narrows the view to 38 degrees.
    c->firearms.gun_name_selected = "Pistol";
    s.in->play({action_stick(0)});
    s.frames(180);
    EXPECT_NEAR(view->field_of_view, 38.0f, 0.01f);
    // Released, the view settles back to rest and the release step stops.
    s.in->play({at(0)});
    EXPECT_LT(frames_until(s, [&] { return !c->aiming.action_joystick_pressed; }, 300), 300);
    EXPECT_EQ(view->field_of_view, rest);
    c->firearms.gun_name_selected.clear();

    // Unarmed, the stick fires the laser; afterwards a run widens the view all the way to 72.
    s.in->play({action_stick(0), at(1.0)});
    s.frames(60);
    EXPECT_LT(frames_until(s, [&] { return !c->aiming.action_joystick_pressed; }, 300), 300);
    s.in->play({at(0, bit("Run"))});
    s.frames(150);
    EXPECT_EQ(view->field_of_view, static_cast<float>(c->movement.zoom));
    s.in->play({at(0)});
    EXPECT_LT(frames_until(s, [&] { return !c->movement.camer_zoom_back_optimized; }, 300), 300);

    // Flying with "Run" toward an aim point high above: the hero pitches up toward it.
    engine::input::ScriptEntry tilt = at(0, 0, 0, 0, {"flyon_btn"});
    tilt.state.axes[3] = 1.0f;  // "Mouse Y": look up
    s.in->play({tilt, at(0.4, bit("Run"))});
    s.frames(60);
    ASSERT_TRUE(Player_Tps_Controller::isflying);
    const Vec3 to_aim = (c->crosshair->transform().position() - s.hero()->transform().position()).normalized();
    ASSERT_GT(to_aim.y, 0.3f);
    const Vec3 facing = s.hero()->transform().forward();
    EXPECT_GT(facing.y, 0.3f) << "pitched toward the aim point, not levelled";
    EXPECT_GT(engine::dot(facing, to_aim), 0.98f);
}

// The seat, car-camera, revival and car-sequence flags mean something within one visit only:
// leaving the scene in a car or during a revival does not carry them into the next start.
TEST(FirstScene, PerVisitFlagsAreClearAtTheNextStartOfTheScene) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(2);
    for (const char* left : {"in a car", "during a defeat"}) {
        SCOPED_TRACE(left);
        Player_Tps_Controller* c = s.controller();
        ASSERT_NE(c, nullptr);
        if (std::string(left) == "in a car") {
            c->car.Drive = true;
            Player_Tps_Controller::not_allowed_to_walk = true;
            Player_Tps_Controller::switch_camera_towards_car = true;
        } else {
            Player_Tps_Controller::retrieve_now = true;
        }
        s.frames(1);
        ASSERT_TRUE(engine::scenes::load_now(kFirstScene));
        s.frames(2);
        Player_Tps_Controller* next = s.controller();
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, c);
        EXPECT_FALSE(next->car.Drive);
        EXPECT_FALSE(Player_Tps_Controller::not_allowed_to_walk);
        EXPECT_FALSE(Player_Tps_Controller::switch_camera_towards_car);
        EXPECT_FALSE(Player_Tps_Controller::retrieve_now);
        // On foot again: the movement stick walks instead of abandoning a car.
        const Vec3 p0 = s.hero()->transform().position();
        s.in->play({at(0, 0, 0, 1), at(1.0)});
        s.frames(60);
        EXPECT_GT((s.hero()->transform().position() - p0).magnitude(), 0.5f);
    }
}
