// The out-of-stamina counter and notice, the flash run's shove, the hero's sounds by
// animation event, and the aiming layer's field of view and facing.
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/services/local_ad_sdk.h"
#include "game/ads/ads_controller.h"
#include "hero_fixture.h"

using namespace herotest;
using engine::Vec3;

using StaminaAimTest = HeroTest;

namespace {
bool native_view_visible() {
    auto* local = dynamic_cast<engine::services::LocalAdSdk*>(&engine::services::ads());
    if (!local) return false;
    auto v = local->native_view(AdsController::Instance().nativeAdView);
    return v && v->visible;
}
}  // namespace

// Spending raised the counter, so the first empty call resets it; the next one offers the
// refill and pauses; a counter of 1 stays, one of exactly 2 resets. Every empty call shows the
// notice and the native view, and each schedules a hide 3 seconds later.
TEST_F(StaminaAimTest, EmptyStaminaCounterNoticeAndOffer) {
    GameObject* notice = nullptr;
    GameObject* offer = nullptr;
    start_scene([&](Player_Tps_Controller& c) {
        notice = GameObject::create("no_stamina_panel");
        offer = GameObject::create("watch_video_get_full_stamina");
        notice->set_active(false);
        offer->set_active(false);
        c.movement.no_stamina_panel = notice;
        c.movement.watch_video_get_full_stamina = offer;
    });
    Player_Tps_Controller& c = *s_.controller;
    c.movement.player_stamina = 0.03f;
    c.movement.random_show_drained_stamina_reward = 4;

    // The last spend goes below zero and still counts.
    EXPECT_FLOAT_EQ(c.player_stamina_functionality(0.05f), 0.03f - 0.05f);
    EXPECT_EQ(c.movement.random_show_drained_stamina_reward, 5);
    EXPECT_FALSE(notice->active_self());

    // Empty calls, by the counter they find: 2 or more resets it to 0; 0 becomes 1, offers the
    // refill and pauses; 1 stays as it is. Each shows the notice and the native view.
    struct Row {
        int before, after;
        bool offer;
    };
    for (Row r : {Row{5, 0, false}, Row{2, 0, false}, Row{0, 1, true}, Row{1, 1, false}}) {
        SCOPED_TRACE("counter " + std::to_string(r.before));
        c.movement.random_show_drained_stamina_reward = r.before;
        Pause_functionality::pause = false;
        offer->set_active(false);
        notice->set_active(false);
        c.player_stamina_functionality(0.05f);
        EXPECT_EQ(c.movement.random_show_drained_stamina_reward, r.after);
        EXPECT_EQ(Pause_functionality::pause, r.offer);
        EXPECT_EQ(offer->active_self(), r.offer);
        EXPECT_TRUE(notice->active_self());
        EXPECT_TRUE(native_view_visible());
    }
    EXPECT_FLOAT_EQ(c.movement.player_stamina, 0.03f - 0.05f) << "empty calls spend nothing";
    Pause_functionality::pause = true;

    frames(2 * 60);
    EXPECT_TRUE(notice->active_self());
    frames(70);
    EXPECT_FALSE(notice->active_self()) << "hidden 3 s later, game time runs while paused";
    EXPECT_FALSE(native_view_visible());
}

// The offer's two buttons: the refill needs a rewarded ad ready and fills the bar to the
// maximum but keeps the pause; only the close button ends it.
TEST_F(StaminaAimTest, RefillOfferFillsByRewardedAdAndClosingResumes) {
    GameObject* offer = nullptr;
    start_scene([&](Player_Tps_Controller& c) {
        offer = GameObject::create("watch_video_get_full_stamina");
        c.movement.watch_video_get_full_stamina = offer;
    });
    Player_Tps_Controller& c = *s_.controller;
    c.movement.default_saved_stamina = 150;
    c.movement.player_stamina = -0.02f;
    Pause_functionality::pause = true;
    engine::time::set_time_scale(0.25f);
    auto& sdk = engine::services::ads();
    if (!sdk.is_rewarded_ready()) {  // nothing loaded yet: the button does nothing
        EXPECT_TRUE(c.call("continue_watch_reward_fillup_stamina"));
        EXPECT_FLOAT_EQ(c.movement.player_stamina, -0.02f);
    }
    sdk.load_rewarded();
    for (int i = 0; i < 240 && !sdk.is_rewarded_ready(); ++i) frames(1);
    ASSERT_TRUE(sdk.is_rewarded_ready());
    EXPECT_TRUE(c.call("continue_watch_reward_fillup_stamina"));
    EXPECT_FLOAT_EQ(c.movement.player_stamina, 150.0f) << "from 0 the refill adds the whole maximum";
    EXPECT_EQ(engine::time::time_scale(), 1.0f);
    EXPECT_TRUE(Pause_functionality::pause);
    EXPECT_TRUE(offer->active_self());
    EXPECT_TRUE(c.call("cross_reward_panel"));
    EXPECT_FALSE(Pause_functionality::pause);
    EXPECT_FALSE(offer->active_self());
}

// The flash run shoves the first prop or car it finds near the spine, one per frame: a prop is
// detached from its group and woken; a car whose root has no body is left alone.
TEST_F(StaminaAimTest, FlashShovesOnePropAndSkipsABodilessCar) {
    start_scene();
    const Vec3 chest = s_.controller->aiming.spine->transform().position();
    GameObject* car = GameObject::create("car");
    car->set_tag(tags::AI_Cars);
    car->transform().set_position(chest + Vec3{0, 0, 0.8f});
    car->add_component<engine::BoxCollider>()->set_trigger(true);

    GameObject* group = GameObject::create("props_group");
    GameObject* prop = GameObject::create("bin");
    prop->set_tag(tags::props);
    prop->transform().set_parent(&group->transform());
    prop->transform().set_position(chest + Vec3{0.6f, 0, 0.6f});
    prop->add_component<engine::BoxCollider>()->set_size({0.4f, 0.4f, 0.4f});
    auto* prop_body = prop->add_component<engine::Rigidbody>();
    prop_body->set_kinematic(true);
    prop_body->set_use_gravity(false);
    GameObject* second = GameObject::create("box");
    second->set_tag(tags::props);
    second->transform().set_position(chest + Vec3{-0.6f, 0, 0.6f});
    second->add_component<engine::BoxCollider>()->set_size({0.4f, 0.4f, 0.4f});
    auto* second_body = second->add_component<engine::Rigidbody>();
    second_body->set_kinematic(true);

    // Collider creation order decides: the car first (no body: nothing this frame).
    input([](auto& st) { st.held = bit("Flash"); });
    frames(1);
    EXPECT_EQ(prop->transform().parent(), &group->transform());
    EXPECT_TRUE(prop_body->is_kinematic());

    // Without the car, the bin is first: detached, woken and pushed away; the box waits.
    car->set_active(false);
    frames(1);
    EXPECT_EQ(prop->transform().parent(), nullptr);
    EXPECT_FALSE(prop_body->is_kinematic());
    EXPECT_GT(engine::dot(prop_body->velocity(), Vec3{1, 0, 1}), 0.0f);
    EXPECT_TRUE(second_body->is_kinematic());
}

TEST_F(StaminaAimTest, FootstepsAreSilentWhileAGunIsAimed) {
    start_scene();
    auto* source = s_.hero->add_component<engine::AudioSource>();
    s_.controller->audio_source = source;
    s_.controller->movement.walk_sound = engine::synth::click("step");
    s_.controller->movement.walk_sound2 = engine::synth::click("step2");
    s_.controller->movement.jump_start_sound = engine::synth::click("jump");
    struct Case {
        const char* event;
        bool aiming;
        int voices;
    };
    const Case cases[] = {{"walksound", false, 1},         {"walksound", true, 0},
                          {"walksound2", true, 0},         {"walksound_withgun", true, 1},
                          {"walksound_withgun2", true, 1}, {"Jump_Start_Sound", true, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.event) + (k.aiming ? " aiming" : ""));
        s_.controller->firearms.gun_active_check = k.aiming;
        const int before = source->voices_playing();
        // Animation events arrive by name, like this.
        EXPECT_EQ(s_.hero->send_message(k.event), 1);
        EXPECT_EQ(source->voices_playing() - before, k.voices);
    }
}

TEST_F(StaminaAimTest, AimZoomStopsAtThirtyEightAndStandingFacesTheAim) {
    start_scene();
    Player_Tps_Controller& c = *s_.controller;
    c.firearms.gun_name_selected = "Pistol";
    const Vec3 here = s_.hero->transform().position();
    s_.aim->transform().set_position(here + Vec3{20, 20, 0});  // right, 45 degrees up
    input([](auto& st) { st.action_stick = true; });
    frames(300);
    EXPECT_TRUE(Player_Tps_Controller::shoot_pressed);
    EXPECT_EQ(s_.rig->get_component<FreeLookCam>()->smooth, 0.0f);
    const float fov = c.aiming.main_cam->field_of_view;
    EXPECT_GE(fov, 37.0f);
    EXPECT_LT(fov, 38.5f);
    // Below 38 it is left alone.
    c.aiming.main_cam->field_of_view = 37.0f;
    frames(1);
    EXPECT_EQ(c.aiming.main_cam->field_of_view, 37.0f);

    // Standing: facing the aim point's direction, with half its pitch.
    const Vec3 f = s_.hero->transform().forward();
    EXPECT_NEAR(std::atan2(f.x, f.z) * engine::kRad2Deg, 90.0f, 0.5f);
    float pitch = std::asin(f.y) * engine::kRad2Deg;
    EXPECT_NEAR(pitch, 22.5f, 1.0f);

    release();
    frames(1);
    EXPECT_FALSE(Player_Tps_Controller::shoot_pressed);
    EXPECT_NEAR(s_.hero->transform().forward().y, 0.0f, 1e-4f) << "levelled to its yaw";
    EXPECT_EQ(s_.rig->get_component<FreeLookCam>()->smooth, 0.3f);
}
