// The controller's spine: start-up from the settings store and the weapon records, the pause
// freeze, the singleton, the action-stick release, trigger routing and the report state.
#include <filesystem>
#include <map>

#include "engine/storage/settings.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/records.h"
#include "game/foundation/save_playerpref.h"
#include "game/player/hero_state.h"
#include "hero_fixture.h"

using namespace herotest;
using engine::Vec3;

using ControllerTest = HeroTest;

// Runs the hero's controller in a small scene and checks its fields, animator, buttons and stored
// data after a few frames. A typical test builds the scene, sets the parts of the controller it
// needs, holds a scripted input, advances frames and then reads the result. The singleton, the
// pause flag, `shoot_pressed` and similar values are static and outlive a scene, so tests that
// loop over cases call `reset_shared_state` at the end of each round. Settings and weapon records
// are storage outside the scene, which is how a second start-up can find what was saved before.
TEST_F(ControllerTest, PauseFreezesTheHeroAndTheFirstUnpausedFrameRestoresIt) {
    struct Case {
        bool drive;
        bool kinematic_after;  // in a car the body stays kinematic
    };
    for (Case k : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(k.drive ? "in a car" : "on foot");
        start_scene();
        s_.controller->car.Drive = k.drive;
        Pause_functionality::pause = true;
        // Taken before any paused frame, so the later comparison covers the whole pause.
        const Vec3 at = s_.hero->transform().position();
        // Run is held on purpose: a hero that was not frozen would have a reason to move and spend
        // stamina.
        input([](auto& st) { st.held = bit("Run"); });
        frames(3);
        EXPECT_FALSE(s_.animator->enabled());
        EXPECT_TRUE(s_.body->is_kinematic());
        // `pause_once` stays set during the pause and is cleared by the frame that restores the
        // hero, so it marks that a restore is still due.
        EXPECT_TRUE(s_.controller->pause_once);
        EXPECT_FLOAT_EQ(s_.controller->movement.player_stamina, 100.0f) << "no stamina spent while paused";
        EXPECT_LT((s_.hero->transform().position() - at).magnitude(), 1e-3f);

        Pause_functionality::pause = false;
        // A single frame has to be enough to bring back the animator and the body.
        frames(1);
        EXPECT_TRUE(s_.animator->enabled());
        // On foot the body goes back to being non-kinematic; with `Drive` set, ending the pause
        // must not hand it back to physics.
        EXPECT_EQ(s_.body->is_kinematic(), k.kinematic_after);
        EXPECT_FALSE(s_.controller->pause_once);
        reset_shared_state();
    }
}

TEST_F(ControllerTest, ASecondControllerDoesNotReplaceTheFirst) {
    start_scene();
    ASSERT_EQ(Player_Tps_Controller::tps_controller.get(), s_.controller);
    GameObject* other = GameObject::create("Hero2");
    // Added while the first controller is alive, then given a frame, so that both its creation and
    // its first update have had the chance to overwrite the singleton.
    other->add_component<Player_Tps_Controller>();
    frames(1);
    EXPECT_EQ(Player_Tps_Controller::tps_controller.get(), s_.controller);
    // The character singleton is checked too, since it must also stay with the first hero.
    EXPECT_EQ(ThirdPersonCharacter::tp_character.get(), s_.character);
}

// Health and stamina maxima: a stored value wins; a stored 0 reads as none, and the scene's
// start value is truncated (80.6 gives 80).
TEST_F(ControllerTest, StoredMaximaOrTheTruncatedSceneValues) {
    struct Case {
        int stored;          // 0: nothing stored, or a stored 0
        bool write_zero;
        float scene_value;
        int maximum;
        // The current value can differ from the maximum: with nothing stored, 80.6 stays as it is
        // while the maximum becomes 80.
        float current;
        const char* shown;
    };
    // The first two rows differ only in whether a 0 is written, and expect the same result. In the
    // third, the stored 120 replaces the scene's 80.6 as maximum and as current value.
    const Case cases[] = {{0, false, 80.6f, 80, 80.6f, "80%"},
                          {0, true, 80.6f, 80, 80.6f, "80%"},
                          {120, true, 80.6f, 120, 120.0f, "120%"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown);
        make_engine();
        // The first row skips this block, so the keys do not exist at all; the second writes a
        // real 0 to both.
        if (k.write_zero || k.stored) {
            Save_Playerpref::Save_int("health", k.stored);
            Save_Playerpref::Save_int("stamina", k.stored);
        }
        GameObject* texts = GameObject::create("texts");
        auto* health_text = texts->add_component<engine::Text>();
        auto* stamina_text = GameObject::create("t2")->add_component<engine::Text>();
        // The callback puts the start values and texts into the controller while the scene is
        // being built, ahead of the frame whose results are checked.
        s_ = build_hero_scene([&](Player_Tps_Controller& c) {
            c.health.player_health = k.scene_value;
            c.movement.player_stamina = k.scene_value;
            c.health.total_health_text_show = health_text;
            c.movement.total_stamina_text_show = stamina_text;
        });
        frames(1);
        EXPECT_EQ(s_.controller->health.default_saved_health, k.maximum);
        EXPECT_FLOAT_EQ(s_.controller->health.player_health, k.current);
        EXPECT_EQ(health_text->text, k.shown);
        EXPECT_EQ(s_.controller->movement.default_saved_stamina, k.maximum);
        EXPECT_EQ(stamina_text->text, k.shown);
        eng_.reset();
        // The settings outlive the engine, so both keys are removed to keep one row's stored value
        // out of the next.
        engine::storage::settings().remove("health");
        engine::storage::settings().remove("stamina");
        reset_shared_state();
    }
}

// Releasing the action stick clears the combo bools and "Melee_attack" in the same frame,
// and, only when armed, "has_gun" and the weapon's own bool.
TEST_F(ControllerTest, ReleasingTheActionStickClearsTheAttackBools) {
    for (bool armed : {true, false}) {
        SCOPED_TRACE(armed ? "armed" : "unarmed");
        start_scene();
        // A selected gun name is all this test changes to make the hero armed.
        if (armed) s_.controller->firearms.gun_name_selected = "Pistol";
        // Combo 2 is chosen so that pressing the stick has a specific animator bool to raise when
        // unarmed.
        s_.controller->melee.melee_combo_selected = Melee_Combos_Selection::melee_combo2;
        input([](auto& st) { st.action_stick = true; });
        frames(2);
        EXPECT_TRUE(s_.controller->aiming.action_joystick_pressed);
        EXPECT_EQ(Player_Tps_Controller::shoot_pressed, armed);
        // Armed with melee_attack clear: no melee scan, no combo.
        EXPECT_EQ(s_.animator->get_bool(anim::Melee_Combo2), !armed);
        // Raised by hand, because pressing the stick does not set all of them; each one cleared
        // later is then the work of the release.
        for (const char* b : {anim::Melee_Combo1, anim::Melee_Combo2, anim::Melee_Combo3,
                              anim::Melee_Combo4, anim::Melee_attack, anim::has_gun, "Pistol"})
            s_.animator->set_bool(b, true);
        s_.controller->melee.melee_attack = true;

        release();
        frames(1);
        for (const char* b : {anim::Melee_Combo1, anim::Melee_Combo2, anim::Melee_Combo3,
                              anim::Melee_Combo4, anim::Melee_attack})
            EXPECT_FALSE(s_.animator->get_bool(b)) << b;
        EXPECT_FALSE(s_.controller->melee.melee_attack);
        // Armed, both gun bools are cleared and read false. Unarmed, they keep the true set above,
        // which shows that the release left them alone.
        EXPECT_EQ(s_.animator->get_bool(anim::has_gun), !armed);
        EXPECT_EQ(s_.animator->get_bool("Pistol"), !armed);
        EXPECT_FALSE(Player_Tps_Controller::shoot_pressed);
        reset_shared_state();
    }
}

// Unarmed with combo 1 the stick fires the eye laser for 0.2 stamina per frame, and the nearest character on layer "Enemy" becomes
// the melee target.
TEST_F(ControllerTest, LaserSpendsStaminaAndTheScanFindsTheNearestCharacter) {
    start_scene();
    // The three objects share the "Enemy" layer and differ in tag and place, so the scan has to
    // use both to choose.
    auto make_enemy = [](const char* name, const char* tag, Vec3 at) {
        GameObject* e = GameObject::create(name);
        e->set_tag(tag);
        e->set_layer(layer_slots::Enemy);
        e->transform().set_position(at);
        auto* box = e->add_component<engine::BoxCollider>();
        box->set_trigger(true);
        return e;
    };
    const Vec3 here = s_.hero->transform().position();
    make_enemy("far", tags::Enemy_Civilian, here + Vec3{2.5f, 0.5f, 0});
    GameObject* near = make_enemy("near", tags::Enemy_Police, here + Vec3{0, 0.5f, 1.5f});
    // The car is the closest at about 1.12 units, against 1.58 for "near" and 2.55 for "far".
    // Choosing by distance alone would pick it.
    make_enemy("car", tags::AI_Cars, here + Vec3{0, 0.5f, 1.0f});  // not a character
    GameObject* laser = GameObject::create("lazer");
    laser->set_active(false);
    s_.controller->firearms.lazer_object = laser;

    input([](auto& st) { st.action_stick = true; });
    // Three frames at a net cost of 0.19 bring the stamina from 100 to 99.43.
    frames(3);
    EXPECT_EQ(Player_Tps_Controller::nearest_enemy_target_melee.get(), near);
    EXPECT_TRUE(laser->active_self());
    // Standing still, the run section regains 0.01 in the same frames.
    EXPECT_NEAR(s_.controller->movement.player_stamina, 100.0f - 3 * (0.2f - 0.01f), 1e-4f);

    release();
    frames(1);
    EXPECT_FALSE(Player_Tps_Controller::nearest_enemy_target_melee);
    EXPECT_FALSE(laser->active_self());
    // Infinity is the empty state of the nearest distance: in the next scan any character at a
    // finite distance counts as nearer.
    EXPECT_EQ(s_.controller->melee.distance_near_enemy_melee,
              std::numeric_limits<float>::infinity());
}

// A fresh data folder: one record per weapon written from the scene values; the next
// start-up loads the records instead of the scene values.
TEST_F(ControllerTest, WeaponRecordsWrittenOnFirstStartAndLoadedOnTheNext) {
    // Used for both starts, so the scene values are identical each time and a difference in the
    // second start must come from the records.
    auto arm = [](Player_Tps_Controller& c) {
        auto gun = [](const char* name, int prize, int bullets, int clip, int damage, int range,
                      bool owned) {
            Guns g;
            // The object's name matters: it is the name of the record, so this weapon's file is
            // "Pistol.dat" or "Rifle.dat".
            g.Gun = GameObject::create(name);
            g.gun_prize = prize;
            g.total_bullets = bullets;
            g.clip_size = clip;
            g.damage = damage;
            g.gun_Range = range;
            g.equipped_gun_bool = owned;
            return g;
        };
        // The order counts, since the rifle is read back below as index 1.
        c.firearms.guns = {gun("Pistol", 0, 60, 12, 20, 50, true), gun("Rifle", 1500, 120, 30, 35, 90, false)};
    };

    start_scene(arm);
    for (const char* name : {"Pistol", "Rifle"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder_) / (std::string(name) + ".dat")));
    auto pistol = records::read_weapon_record("Pistol");
    ASSERT_TRUE(pistol);
    // The record holds price, total bullets, clip size, damage, range and ownership, in the same
    // order as the arguments of `gun`.
    EXPECT_EQ(*pistol, (serialized_objects{0, 60, 12, 20, 50, true}));
    auto rifle = records::read_weapon_record("Rifle");
    ASSERT_TRUE(rifle);
    EXPECT_EQ(*rifle, (serialized_objects{1500, 120, 30, 35, 90, false}));
    EXPECT_TRUE(s_.controller->records.loaded);

    // The state report keys the weapons by name rather than by their place in the list.
    const nlohmann::json st = hero_state();
    EXPECT_EQ(st["weapons"]["Rifle"]["gun_Range"], 90);
    EXPECT_EQ(st["weapons"]["Pistol"]["equipped_gun_bool"], true);

    // Progress made later (bought the rifle, used ammunition) is in the record, not the scene.
    records::save_weapon_record("Rifle", 1500, 7, 30, 40, 90, true);
    // Ends the first session but leaves the data folder in place, so the next scene starts with
    // the records already there.
    eng_.reset();
    reset_shared_state();
    start_scene(arm);
    const Guns& g = s_.controller->firearms.guns[1];
    // The scene again offers 120 bullets, damage 35 and a rifle not owned, so 7, 40 and true can
    // only have been loaded.
    EXPECT_EQ(g.total_bullets, 7);
    EXPECT_EQ(g.damage, 40);
    EXPECT_TRUE(g.equipped_gun_bool);
    // Start-up must also leave the file as it was, and not write the scene values over the saved
    // progress.
    EXPECT_EQ(*records::read_weapon_record("Rifle"), (serialized_objects{1500, 7, 30, 40, 90, true}));
}

TEST_F(ControllerTest, TriggerRoutingShowsTheButtons) {
    start_scene();
    GameObject* drive_btn = GameObject::create("car_drive_btn");
    GameObject* kick = GameObject::create("kick_btn");
    // Both buttons start hidden, so seeing them active means that the trigger contact showed them.
    drive_btn->set_active(false);
    kick->set_active(false);
    s_.controller->car.car_drive_btn = drive_btn;
    s_.controller->melee.kick_btn = kick;

    const Vec3 here = s_.hero->transform().position();
    GameObject* seat = GameObject::create("seat");
    seat->set_tag(tags::car_sit_trigger);
    // Placed one unit above the hero's origin, so that the box overlaps his body without him
    // moving.
    seat->transform().set_position(here + Vec3{0, 1, 0});
    seat->add_component<engine::BoxCollider>()->set_trigger(true);
    GameObject* car = GameObject::create("car");
    car->set_tag(tags::AI_Cars);
    car->transform().set_position(here + Vec3{0, 1, 0});
    car->add_component<engine::BoxCollider>()->set_trigger(true);
    frames(2);
    EXPECT_TRUE(drive_btn->active_self());
    // The tag decides the route: the seat shows the drive button and is kept in `object_that_hit`,
    // while the car shows the kick button and is kept in `trigger_object_hitting_car`.
    EXPECT_EQ(s_.controller->car.object_that_hit.get(), seat);
    EXPECT_TRUE(kick->active_self());
    EXPECT_EQ(s_.controller->melee.trigger_object_hitting_car.get(), car);

    // Leaving hides the drive button; the kick button stays until a kick or a car entry.
    seat->transform().set_position(here + Vec3{0, 50, 0});
    // Moving both 50 units up ends the overlap, so the kick button stays although its car has left
    // as well.
    car->transform().set_position(here + Vec3{0, 50, 0});
    frames(2);
    EXPECT_FALSE(drive_btn->active_self());
    EXPECT_TRUE(kick->active_self());
}

TEST_F(ControllerTest, MoneyDisplaysFollowTheStoredBalanceEveryFrame) {
    start_scene();
    auto* play_text = GameObject::create("money")->add_component<engine::Text>();
    s_.controller->health.total_score_gameplay = play_text;
    // The balance is changed in the store without telling the controller, so the new text has to
    // come from the next frame reading it.
    Save_Playerpref::Save_int(Enum_save_var::score, 1234);
    frames(1);
    EXPECT_EQ(play_text->text, "$1234");
    const nlohmann::json st = hero_state();
    // The report gives the plain number; the "$" belongs to the on-screen text.
    EXPECT_EQ(st["hero"]["money"], 1234);
    EXPECT_EQ(st["hero"]["flags"]["isflying"], false);
    EXPECT_FLOAT_EQ(st["time_scale"].get<float>(), 1.0f);
}

// In the car sequence the movement stick abandons the walk to the door, but not once seated.
TEST_F(ControllerTest, MovementStickAbandonsTheCarApproachOnlyBeforeSeating) {
    for (bool seated : {false, true}) {
        SCOPED_TRACE(seated ? "seated" : "walking to the door");
        start_scene();
        GameObject* car = GameObject::create("car");
        // Being a child of the car is part of the sequence that abandoning it has to undo.
        s_.hero->transform().set_parent(&car->transform());
        auto* rig = s_.rig->get_component<FreeLookCam>();
        // Set to `LateUpdate` so that a return to `FixedUpdate` can be seen when the approach is
        // abandoned.
        rig->m_UpdateType = AbstractTargetFollower::UpdateType::LateUpdate;
        Player_Tps_Controller& c = *s_.controller;
        c.car.Drive = true;
        c.car.go_towards_car_door = true;
        c.car.target = GameObject::create("door_point");
        // The sole difference between the two rounds: when this static flag is set, the hero
        // counts as seated and the stick is ignored.
        Player_Tps_Controller::not_allowed_to_walk = seated;

        input([](auto& st) { st.move_stick = true; });
        frames(1);
        EXPECT_EQ(c.car.Drive, seated);
        if (!seated) {
            EXPECT_FALSE(c.car.go_towards_car_door);
        }
        // Abandoning clears the door target, detaches the hero and ends `Drive`; when seated, each
        // of these keeps the value set above, so they can be compared with `seated`.
        EXPECT_EQ(static_cast<bool>(c.car.target), seated);
        EXPECT_EQ(s_.hero->transform().parent() != nullptr, seated);
        EXPECT_EQ(rig->m_UpdateType, seated ? AbstractTargetFollower::UpdateType::LateUpdate
                                            : AbstractTargetFollower::UpdateType::FixedUpdate);
        reset_shared_state();
    }
}

// The registration is the scene contract: flat names, each once, whichever concern holds the
// field, and the hero's references among them.
TEST_F(ControllerTest, RegisteredFieldNamesAreFlatAndUnique) {
    const engine::TypeInfo& t = Player_Tps_Controller::static_type();
    std::map<std::string, int> seen;
    // Counts occurrences per name, so a field registered by two concerns would show up as 2.
    t.for_each_field([&](const engine::FieldInfo& f) { ++seen[f.name]; });
    for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name;
    // `count` on a map gives 0 or 1, so this proves presence; duplicates are caught by the loop
    // before it.
    for (const char* n : {"player_stamina", "main_cam", "guns", "Drive", "clothes_system",
                          "player_health", "loaded", "melee_combo_selected", "crosshair", "rb"})
        EXPECT_EQ(seen.count(n), 1u) << n;
    // The names of the parts themselves must not appear, since a field is registered as "Drive"
    // and not under "car".
    for (const char* concern : {"movement", "aiming", "melee", "firearms", "car", "store", "health",
                                "records"})
        EXPECT_EQ(seen.count(concern), 0u) << concern;
    // Methods are looked up by name as well, so renaming one in the registration would break this
    // check.
    EXPECT_NE(t.find_method("fly_click"), nullptr);
    EXPECT_NE(t.find_method("Load"), nullptr);
}
