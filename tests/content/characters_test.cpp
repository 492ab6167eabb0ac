// The people of the city: their templates, their animator controller, and the street of the
// scene "first" walking, alarmed, fleeing and chasing.
#include <cmath>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "content/characters.h"
#include "content/traffic.h"
#include "engine/animation/animator.h"
#include "engine/animation/humanoid.h"
#include "engine/audio/audio.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/runtime.h"
#include "first_scene_fixture.h"
#include "game/characters/character_shared_state.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/generic_health_system.h"
#include "game/characters/ragdoll_helper.h"
#include "game/traffic/ai_manager.h"
#include "support/template_copy_check.h"

using namespace content::testing;
using content::CharacterKind;
using engine::GameObject;
using engine::HumanBone;
using engine::Vec3;

namespace {

// Statics outlive a test's engine, so the tests that load the whole scene call this first, before
// the scene is built, to keep an earlier test's values out of their counts.
void reset_people_statics() {
    reset_character_shared_state();
    testsupport::reset_shared_state();
}

// Collects the characters in play, leaving out templates and inactive objects, which would
// otherwise be counted as people on the street. Seated drivers are included, so callers filter by
// action or type. The pointers are not owned and last no longer than the scene's objects.
std::vector<EnemySubscribe*> active_people(engine::Engine& eng) {
    std::vector<EnemySubscribe*> out;
    eng.active_scene().for_each_object([&](GameObject& go) {
        if (go.is_template() || !go.active_in_hierarchy()) return;
        if (auto* b = go.get_component<EnemySubscribe>()) out.push_back(b);
    });
    return out;
}

// Builds one template per kind and checks the parts that the brain, health and ragdoll code look
// for, then copies it to see that inner references follow the copy. Pointers that are used
// afterwards are checked with ASSERT, which ends the test before a null could be dereferenced.
TEST(People, EveryKindsTemplateCarriesWhatACharacterNeeds) {
    engine::Engine eng;
    define_game_layers();
    GameObject* money = content::build_money_template();
    EXPECT_EQ(money->tag(), tags::Money);
    ASSERT_NE(money->get_component<engine::SphereCollider>(), nullptr);
    EXPECT_TRUE(money->get_component<engine::SphereCollider>()->is_trigger());

    struct Row {
        CharacterKind kind;
        const char* tag;
        AI_Types ai;
        std::size_t guns;
    };
    // A driver shares the civilian's tag and is told apart by its AI type alone. The last column
    // is an exact number of guns, so an extra gun fails as surely as a missing one.
    const Row rows[] = {{CharacterKind::Civilian, tags::Enemy_Civilian, AI_Types::Civilian_AI, 0},
                        {CharacterKind::Police, tags::Enemy_Police, AI_Types::Police_AI, 1},
                        {CharacterKind::Gangster, tags::Enemy_Gangster, AI_Types::Gangster_AI, 1},
                        {CharacterKind::Thug, tags::Enemy, AI_Types::Thugs_AI, 2},
                        {CharacterKind::Soldier, tags::Enemy_Army, AI_Types::Army_AI, 1},
                        {CharacterKind::Driver, tags::Enemy_Civilian, AI_Types::Sit_in_car, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(content::character_kind_name(r.kind));
        // Uses the first look of the kind and passes no effects, so the parts checked below,
        // including the muzzle places, have to exist without them.
        GameObject* t = content::build_character_template(r.kind, content::character_looks(r.kind)[0], "t", money);
        EXPECT_EQ(t->tag(), r.tag);
        EXPECT_TRUE(is_character_tag(t->tag()));
        EXPECT_EQ(t->layer(), layer_slots::Enemy);
        auto* brain = t->get_component<EnemySubscribe>();
        ASSERT_NE(brain, nullptr);
        EXPECT_EQ(brain->types_of_ai, r.ai);
        EXPECT_GT(brain->how_much_it_can_pay, 0);
        ASSERT_NE(t->get_component<Generic_Health_System>(), nullptr);
        EXPECT_EQ(t->get_component<Generic_Health_System>()->money_pay_off.get(), money);
        EXPECT_NE(t->get_component<RagdollHelper>(), nullptr);
        EXPECT_NE(t->get_component<engine::NavMeshAgent>(), nullptr);
        EXPECT_NE(t->get_component<engine::Rigidbody>(), nullptr);
        EXPECT_NE(t->get_component<engine::CapsuleCollider>(), nullptr);
        EXPECT_NE(t->get_component<engine::AudioSource>(), nullptr);
        EXPECT_NE(t->get_component<engine::Animator>(), nullptr);
        auto* sk = t->get_component<engine::HumanoidSkeleton>();
        ASSERT_NE(sk, nullptr);
        for (HumanBone b : {HumanBone::Hips, HumanBone::Spine, HumanBone::Chest, HumanBone::Head, HumanBone::LeftHand,
                            HumanBone::RightHand, HumanBone::LeftFoot, HumanBone::RightFoot, HumanBone::LeftToes,
                            HumanBone::RightToes})
            EXPECT_TRUE(sk->has_bone(b)) << engine::human_bone_name(b);
        EXPECT_EQ(t->transform().child(0), sk->bone(HumanBone::Hips)) << "the ragdoll's limbs hang under the first child";
        // Stops here on a wrong count, because the gun loops below would pass without checking
        // anything if the list were empty by mistake. For the kinds with no guns they are meant to
        // do nothing.
        ASSERT_EQ(brain->ai_shooting.size(), r.guns);
        for (const ShootingAI& g : brain->ai_shooting) {
            ASSERT_TRUE(g.Gun_object);
            EXPECT_TRUE(g.Gun_object->transform().is_child_of(*sk->bone(HumanBone::RightHand))) << "in the hand";
            EXPECT_FALSE(g.Gun_object->active_self()) << "hidden until drawn";
            // The gun object's name doubles as the name of an animator parameter, so renaming one
            // without the other fails here. A lookup gives an index from 0 up when the name is
            // found.
            EXPECT_GE(content::character_controller()->find_parameter(g.Gun_object->name()), 0);
        }
        // A copy's references point into the copy.
        GameObject* copy = engine::instantiate(*t);
        auto* cb = copy->get_component<EnemySubscribe>();
        ASSERT_NE(cb, nullptr);
        // A reference still pointing at the template would make a character act on the template's
        // hand or effects instead of its own, so these must lie under the copy's root.
        EXPECT_TRUE(cb->Left_hand->transform().is_child_of(copy->transform()));
        EXPECT_TRUE(cb->melee_blood->transform().is_child_of(copy->transform()));
        for (const ShootingAI& g : cb->ai_shooting) {
            EXPECT_TRUE(g.Gun_object->transform().is_child_of(copy->transform()));
            EXPECT_TRUE(g.muzzle_effect_place->transform().is_child_of(copy->transform()));
        }
        // The money template lies outside the copied hierarchy, so the copy must keep pointing at
        // the same object rather than at a duplicate.
        EXPECT_EQ(copy->get_component<Generic_Health_System>()->money_pay_off.get(), money) << "outside: kept";
    }
}

TEST(People, EveryKindHasItsOwnLooksAndCiviliansVary) {
    const auto& civilians = content::character_looks(CharacterKind::Civilian);
    EXPECT_GE(civilians.size(), 10u);
    // One entry holds the red, green and blue of the top and then of the bottom. A set drops
    // duplicates, so two civilians in the same colours would leave it smaller than the list of
    // looks.
    std::set<std::tuple<float, float, float, float, float, float>> outfits;
    std::set<int> heights, hair;
    for (const content::CharacterLook& l : civilians) {
        outfits.insert({l.top.r, l.top.g, l.top.b, l.bottom.r, l.bottom.g, l.bottom.b});
        // Heights are compared in whole hundredths, so 1.751 and 1.758 both become 175 and count
        // as one height.
        heights.insert(static_cast<int>(l.height * 100));
        // Packs hair style and headwear into one number, so style 2 with headwear 3 becomes 23.
        // Different pairs stay distinct as long as the headwear values are below 10.
        hair.insert(static_cast<int>(l.hair_style) * 10 + static_cast<int>(l.headwear));
    }
    EXPECT_EQ(outfits.size(), civilians.size()) << "no two civilians dressed alike";
    EXPECT_GE(heights.size(), 8u);
    EXPECT_GE(hair.size(), 5u);
    for (const content::CharacterLook& l : content::character_looks(CharacterKind::Police))
        EXPECT_EQ(l.headwear, content::Headwear::PoliceCap);
    for (const content::CharacterLook& l : content::character_looks(CharacterKind::Soldier))
        EXPECT_EQ(l.headwear, content::Headwear::Helmet);
}

// Checks by name the states and parameters that the game code drives, then measures the movement
// clips themselves, so a renamed state or a clip of the wrong speed shows up here and not as a
// character that slides or freezes.
TEST(People, TheControllerCarriesTheStatesAndFootsteps) {
    engine::ControllerPtr c = content::character_controller();
    // Layers 0 and 1 are indexed below, so too few layers must end the test here.
    ASSERT_GE(c->layers().size(), 3u) << "base and the upper-body layers 1 and 2";
    const engine::LayerDef& base = c->layers()[0];
    for (const char* s : {anim::Grounded, anim::Down_Back_KO, anim::Death, anim::Sit_Idle_In_Car, anim::Hit_Front_Weak,
                          anim::Hit_Mid_Kick_Right_Weak, anim::Melee_Combo1, anim::Melee_Combo4, anim::GetUpFromBack})
        EXPECT_GE(base.find_state(s), 0) << s;
    EXPECT_GE(c->layers()[1].find_state("Reload"), 0);
    for (const char* p : {anim::Death, anim::Melee_attack, anim::Reloading, anim::has_short_guns, anim::has_big_guns,
                          anim::Forward, anim::Turn, anim::Health})
        EXPECT_GE(c->find_parameter(p), 0) << p;
    // Every hit reaction clears its bool as it ends; the reload hook sits on the reload state.
    EXPECT_FALSE(base.states[static_cast<std::size_t>(base.find_state(anim::Hit_MidLeft_Stagger))].hooks.empty());
    EXPECT_FALSE(c->layers()[1].states[static_cast<std::size_t>(c->layers()[1].find_state("Reload"))].hooks.empty());

    // The brain's walk, chase and flight speeds land on clips that walk, jog and run, with a
    // footstep for each foot.
    const engine::StateDef& grounded = base.states[static_cast<std::size_t>(base.find_state(anim::Grounded))];
    // Maps the vertical blend position to the clip's forward speed. The float keys are looked up
    // with the same literals below, and a missing key reads as a speed of 0, which cannot pass the
    // running check.
    std::map<float, float> speed_at;
    for (const engine::BlendChild& ch : grounded.motion.children) {
        // Children off the centre line are skipped, since one at the same height would overwrite
        // the straight-ahead speed in the map.
        if (ch.position.x != 0) continue;
        speed_at[ch.position.y] = ch.clip->average_velocity().z;
        if (ch.position.y > 0) {
            // A multiset keeps repeats, so a clip that fires the same footstep twice fails, where
            // a plain set would hide it. The standing clip at height 0 is exempt.
            std::multiset<std::string> events;
            for (const auto& e : ch.clip->events()) events.insert(e.function);
            EXPECT_EQ(events, (std::multiset<std::string>{"walksound", "walksound2"})) << ch.clip->name();
        }
    }
    EXPECT_FLOAT_EQ(speed_at[0.5f], content::kCharacterWalkSpeed);
    EXPECT_FLOAT_EQ(speed_at[0.9f], content::kCharacterJogSpeed);
    EXPECT_FLOAT_EQ(speed_at[1.5f], content::kCharacterRunSpeed);
    EXPECT_LT(speed_at[0.5f], 1.6f) << "walking pace";
    // With the factor of 1.2 the run clip itself has to average more than 3.75 to pass.
    EXPECT_GT(speed_at[1.5f] * 1.2f, 4.5f) << "running away";
}

// Loads the scene with just the street's own people, compares the snapshot's counts with the
// street settings, then notes where everyone stands and checks after 300 more frames that they
// have walked, stayed near the start and kept to the ground.
TEST(People, TheStreetWalksNearTheStart) {
    reset_people_statics();
    // The street alone: the pools' pedestrians and the cars' drivers would add to the counts.
    const content::PopulationSettings kept = content::population_settings();
    // Has to be set before the scene below is built, as the scene is loaded with these settings in
    // force.
    content::population_settings() = {.cars_pool = 0, .pedestrians_pool = 0, .officers_pool = 0, .parked_cars = 0};
    // Puts the settings back even when an ASSERT leaves the test early. It is declared before the
    // scene, so it is destroyed after it and the old settings return once the scene is gone.
    struct Restore {
        content::PopulationSettings s;
        ~Restore() { content::population_settings() = s; }
    } restore{kept};
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    // The street spreads its people up to 95 m from the start: the best preset's rest radius
    // (80 m, and 30 more for forward walkers) keeps them all in play.
    ASSERT_NE(AI_Manager::ai_manager_singleton.get(), nullptr);
    AI_Manager::ai_manager_singleton->apply_population_preset(0);
    s.frames(60 * 3);
    nlohmann::json state = engine::runtime::state_snapshot();
    ASSERT_TRUE(state["characters"].is_object()) << state.dump();
    const content::StreetSettings& cfg = content::street_settings();
    // Drivers are left out of this sum because they are counted under sitting, not wandering.
    const int walkers = cfg.civilians + cfg.police + cfg.gangsters + cfg.thugs + cfg.soldiers;
    EXPECT_EQ(state["characters"]["wander"].get<int>(), walkers) << state["characters"].dump();
    EXPECT_EQ(state["characters"]["sit"].get<int>(), cfg.drivers);
    EXPECT_EQ(EnemySubscribe::radius_to_destroy_human, 80);

    std::map<EnemySubscribe*, Vec3> was;
    for (EnemySubscribe* b : active_people(s.eng)) was[b] = b->transform().position();
    s.frames(60 * 5);
    int moved = 0, near = 0;
    const Vec3 start = content::first_city().hero_start;
    for (auto& [b, p] : was) {
        // Passes over the seated drivers and anyone who has stopped wandering, who have no reason
        // to cover ground. Such a walker adds to neither count, so more than two of them fail the
        // totals below.
        if (b->ai_behaviour_action != AI_Behaviour_Actions::Wander) continue;
        const Vec3 now = b->transform().position();
        // Measures the straight line between the two positions, so a walker who circles back to
        // the same spot does not count as moved.
        if ((now - p).magnitude() > 3.0f) ++moved;
        if ((now - start).magnitude() < 60.0f) ++near;
        EXPECT_TRUE(b->m_IsGrounded) << b->game_object()->name();
        EXPECT_NEAR(now.y, start.y, 0.6f) << b->game_object()->name() << " walks on the pavement";
    }
    EXPECT_GE(moved, walkers - 2) << "nearly everyone walks (a few may wait for others to pass)";
    EXPECT_GE(near, walkers - 2);
}

// Gathers the street around the hero, raises the alarm and checks twice: at once, that some flee
// and some fight, and 360 frames later, that the distances have changed to match.
TEST(People, AnAlarmedStreetFleesAndGivesChase) {
    reset_people_statics();
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(60 * 2);
    GameObject* street = GameObject::find("Street");
    ASSERT_NE(street, nullptr);
    engine::Component* helper = street->get_component("Street_people");
    ASSERT_NE(helper, nullptr);
    // Everyone on a ring around the hero, well inside the alarm's radius.
    std::vector<EnemySubscribe*> people = active_people(s.eng);
    const Vec3 hero = s.hero()->transform().position();
    // Spreads people evenly on a circle of radius 6, a little above the hero's height. With 12
    // people, index 3 gets a quarter turn and lands at x 6, z 0. Drivers keep their seats but
    // still use up an index, which leaves gaps in the ring.
    for (std::size_t i = 0; i < people.size(); ++i) {
        if (people[i]->types_of_ai == AI_Types::Sit_in_car) continue;
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(people.size());
        people[i]->transform().set_position(hero + Vec3{6 * std::sin(a), 0.05f, 6 * std::cos(a)});
    }
    s.frames(2);
    // The helper is reached by component and method name, so its class is not needed here. The
    // snapshot follows with no frame in between, so the alarm has to change people's actions
    // within the call itself.
    ASSERT_TRUE(helper->call("alarm_street"));
    nlohmann::json c = engine::runtime::state_snapshot()["characters"];
    EXPECT_GT(c["flee"].get<int>(), 0) << c.dump();
    EXPECT_GT(c["fight"].get<int>(), 0) << c.dump();
    // The starting distances are taken after the alarm and before any more frames run, as the
    // baseline for who got away.
    std::map<EnemySubscribe*, float> gap;
    for (EnemySubscribe* b : people)
        gap[b] = (b->transform().position() - s.hero()->transform().position()).magnitude();
    s.frames(60 * 6);
    int fled = 0, chasing = 0;
    for (EnemySubscribe* b : people) {
        // People who have been switched off since the alarm no longer move, so their distance says
        // nothing.
        if (!b->game_object()->active_in_hierarchy()) continue;
        const float d = (b->transform().position() - s.hero()->transform().position()).magnitude();
        // From about 6 away, a runner has to end beyond roughly 10 to count, and a fighter has to
        // come within 4. Both are measured to where the hero stands now, and the action must still
        // match, so drifting the right way is not enough.
        if (b->ai_behaviour_action == AI_Behaviour_Actions::Fear_and_run && d > gap[b] + 4.0f) ++fled;
        if (b->ai_behaviour_action == AI_Behaviour_Actions::Melee_Fight_and_shooting && d < 4.0f) ++chasing;
    }
    EXPECT_GT(fled, 0) << "runners get away";
    EXPECT_GT(chasing, 0) << "fighters close on the hero";
}

}  // namespace

// Every person's template, with its ragdoll limbs, guns and effects, copies soundly: each
// registered reference of a copy points into the copy where the original pointed into the
// original, else stays, and none escaped the registration.
TEST(People, TemplatesAndTheirEffectsCopySoundly) {
    engine::Engine eng;
    define_game_layers();
    GameObject* money = content::build_money_template();
    const content::CharacterEffects fx = content::build_character_effects();
    // The money and effect objects are checked as originals in their own right, besides being
    // referenced by the character templates built below.
    std::vector<GameObject*> originals = {money, fx.pistol_muzzle, fx.rifle_muzzle, fx.blood_impact, fx.car_impact};
    for (CharacterKind k : {CharacterKind::Civilian, CharacterKind::Police, CharacterKind::Gangster, CharacterKind::Thug,
                            CharacterKind::Soldier, CharacterKind::Driver})
        originals.push_back(content::build_character_template(k, content::character_looks(k)[0],
                                                              content::character_kind_name(k), money, fx));
    for (GameObject* o : originals) {
        SCOPED_TRACE(o->name());
        // Adds a non-fatal failure for each fault, so one run lists the faults of all templates,
        // with the trace above naming the template.
        for (const std::string& fault : testsupport::template_copy_faults(*o)) ADD_FAILURE() << fault;
    }
    // The limbs are on every template: eleven bodies under the hips, found by the ragdoll.
    GameObject* copy = engine::instantiate(*originals.back());
    // The copy comes from the last template in the list, the driver. The ragdoll's lists are read
    // after a frame has run, which gives the new copy's start-up a chance to fill them.
    eng.run_frames(1, 1.0f / 60.0f);
    EXPECT_EQ(copy->get_component<RagdollHelper>()->components.size(), 11u);
    EXPECT_EQ(copy->get_component<RagdollHelper>()->colliders.size(), 11u);
}
