// The movement concern alone: flight over a bare body, and the run's undo over a bare camera.
#include "game/player/hero_movement.h"
#include "concern_fixture.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/player/hero_aiming.h"
#include "game/player/hero_melee.h"
#include "game/player/player_shared.h"

using namespace herotest;
using engine::GameObject;

using MovementConcernTest = ConcernTest;

// Flight switches gravity, the shared flag, the two buttons, the pack and the trails; a hero
// without an animator or sound flies all the same.
TEST_F(MovementConcernTest, FlightTogglesItsPiecesAndToleratesMissingOnes) {
    Hero_Movement m;
    parts_.body = hero_->add_component<engine::Rigidbody>();
    GameObject* on = GameObject::create("flyon_btn");
    GameObject* off = GameObject::create("flyoff_btn");
    GameObject* pack = GameObject::create("jet_pack");
    GameObject* trail = GameObject::create("trail");
    off->set_active(false);
    pack->set_active(false);
    trail->set_active(false);
    m.flyon_btn = on;
    m.flyoff_btn = off;
    m.jet_pack = pack;
    m.fly_particle_leftfoot = trail;

    m.fly_click(parts_);
    EXPECT_TRUE(player_shared.isflying);
    EXPECT_FALSE(parts_.body->use_gravity());
    EXPECT_FALSE(on->active_self());
    EXPECT_TRUE(off->active_self() && pack->active_self() && trail->active_self());

    m.fly_off(parts_);
    EXPECT_FALSE(player_shared.isflying);
    EXPECT_TRUE(parts_.body->use_gravity());
    EXPECT_TRUE(on->active_self());
    EXPECT_FALSE(off->active_self() || pack->active_self() || trail->active_self());
}

// The run widens the view toward 72; once released, the undo brings it back, lands on the
// resting 65 and stops, putting speed and world back on its way.
TEST_F(MovementConcernTest, RunUndoLandsOnTheRestingViewAndStops) {
    Hero_Movement m;
    Hero_Aiming view;
    Hero_Melee melee;
    auto* cam = make<engine::Camera>("camera");
    cam->field_of_view = 65.0f;
    view.main_cam = cam;
    view.capture_rest(parts_);
    m.player_stamina = 100.0f;
    m.default_saved_stamina = 100;

    engine::input::ScriptState run;
    run.held = engine::input::button_bit(engine::input::button_index("Run"));
    input(run);
    for (int i = 0; i < 60; ++i) {
        frames(1);
        m.run_and_flash(parts_, view, melee, {});
    }
    EXPECT_TRUE(player_shared.run_player);
    EXPECT_GT(cam->field_of_view, 71.0f);
    EXPECT_LE(cam->field_of_view, 72.0f);

    input({});
    int waited = 0;
    while (m.camer_zoom_back_optimized && waited < 600) {
        frames(1);
        m.run_and_flash(parts_, view, melee, {});
        ++waited;
    }
    EXPECT_LT(waited, 180);
    EXPECT_EQ(cam->field_of_view, 65.0f);
    EXPECT_FALSE(player_shared.run_player);
    engine::time::set_time_scale(0.25f);
    m.run_and_flash(parts_, view, melee, {});
    EXPECT_EQ(engine::time::time_scale(), 0.25f) << "the undo is over";
}
