// The HUD's small pieces: the minimap marker clinging to the minimap's edge, the first-instance
// singletons of the ammunition counter and the pointer script, and the cursor components.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/cursor.h"
#include "engine/ui/widgets.h"
#include "game/frontend/cursor_lock.h"
#include "game/frontend/handheldgun_bulletsshowcanvas.h"
#include "game/frontend/minimap.h"
#include "game/frontend/pointer_up_down_script.h"
#include "tests/support/shared_state.h"

namespace {
using namespace engine;

struct HudPiecesTest : ::testing::Test {
    Engine eng;
    HudPiecesTest() {
        log::set_echo(false);
        testsupport::reset_shared_state();
    }
    ~HudPiecesTest() override {
        testsupport::reset_shared_state();
        cursor::set_visible(true);
        cursor::set_lock_state(cursor::LockMode::None);
    }
};

// The hero stands inside a parent (as the hero's model does); the marked officer carries the
// marker as a child, 0.5 m above his feet.
struct MinimapScene {
    GameObject* hero_root = GameObject::create("Player");
    GameObject* hero = GameObject::create("model");
    GameObject* officer = GameObject::create("officer");
    GameObject* marker = GameObject::create("marker");
    Clamped_inside_minimap* clamp = nullptr;
    MinimapScene() {
        hero->transform().set_parent(&hero_root->transform(), false);
        hero_root->transform().set_position({10, 0, 20});
        hero->transform().set_local_position({3, 0, 0});  // the centre is the root, not this
        marker->transform().set_parent(&officer->transform(), false);
        marker->transform().set_local_position({0, 0.5f, 0});
        clamp = marker->add_component<Clamped_inside_minimap>();
        clamp->player = hero;
        clamp->MinimapSize = 50;
    }
};

TEST_F(HudPiecesTest, FarMarkerSitsOnTheEdgeTowardsItsTruePlaceAndComesBackWhenNear) {
    MinimapScene s;
    const Vec3 centre{10, 1, 20};
    s.officer->transform().set_position(centre + Vec3{0, -0.5f, 300});  // 300 m north
    eng.run_frames(1);
    const Vec3 at = s.marker->transform().position();
    EXPECT_NEAR((at - centre).magnitude(), 50.0f, 1e-3f);
    EXPECT_NEAR(at.x, 10.0f, 1e-3f);
    EXPECT_GT(at.z, centre.z + 49.9f);
    EXPECT_TRUE(approx_equal(s.clamp->centerPosition, centre));
    EXPECT_NEAR(s.clamp->fromOriginToObject.magnitude(), 50.0f, 1e-3f);

    // Diagonal and moving: it follows the officer's direction, not where he started.
    s.officer->transform().set_position(centre + Vec3{-200, -0.5f, -200});
    eng.run_frames(1);
    const Vec3 d = s.marker->transform().position() - centre;
    EXPECT_NEAR(d.magnitude(), 50.0f, 1e-3f);
    EXPECT_NEAR(d.x, d.z, 1e-2f);
    EXPECT_LT(d.x, 0.0f);

    // The hero walks within 50 m of him: the marker is back over the officer, at its height.
    s.hero_root->transform().set_position(centre + Vec3{-180, -1, -190});
    eng.run_frames(1);
    EXPECT_TRUE(approx_equal(s.marker->transform().position(),
                             s.officer->transform().position() + Vec3{0, 0.5f, 0}));
}

TEST_F(HudPiecesTest, MarkerWithoutAPlayerStaysAtItsTruePlace) {
    MinimapScene s;
    s.clamp->player = nullptr;
    s.officer->transform().set_position({500, 0, 0});
    eng.run_frames(2);
    EXPECT_TRUE(approx_equal(s.marker->transform().position(), Vec3{500, 0.5f, 0}));
}

TEST_F(HudPiecesTest, FirstInstancesBecomeTheSingletons) {
    GameObject* a = GameObject::create("counter_a");
    GameObject* b = GameObject::create("counter_b");
    auto* first = a->add_component<handheldgun_bulletsshowcanvas>();
    b->add_component<handheldgun_bulletsshowcanvas>();
    auto* p1 = a->add_component<Pointer_up_down_script>();
    b->add_component<Pointer_up_down_script>();
    eng.run_frames(1);
    EXPECT_EQ(handheldgun_bulletsshowcanvas::bullets_text_canvas.get(), first);
    EXPECT_EQ(Pointer_up_down_script::Buttons_UI.get(), p1);

    auto* clip = a->add_component<Text>();
    auto* total = b->add_component<Text>();
    first->bullets_in_clip = clip;
    first->bulletstext = total;
    handheldgun_bulletsshowcanvas::bullets_text_canvas->update_text("120", "30");
    EXPECT_EQ(total->text, "120");
    EXPECT_EQ(clip->text, "30");

    p1->on_pointer_down(0, {1, 1});
    EXPECT_TRUE(p1->pressing);
    p1->on_pointer_up(0, {1, 1});
    EXPECT_FALSE(p1->pressing);

    // A destroyed first instance leaves the slot empty, not dangling.
    destroy(a);
    eng.run_frames(1);
    EXPECT_FALSE(handheldgun_bulletsshowcanvas::bullets_text_canvas);
}

TEST_F(HudPiecesTest, CursorComponentsHideAndLock) {
    GameObject* go = GameObject::create("cursor");
    go->add_component<CursorLockHide>();
    eng.run_frames(1);
    EXPECT_FALSE(cursor::visible());
    EXPECT_EQ(cursor::lock_state(), cursor::LockMode::Locked);
    // Something else frees it: the lock comes back the next frame, the cursor stays visible
    // (CursorLockHide hides it once only); MouseLock hides it every frame.
    cursor::set_lock_state(cursor::LockMode::None);
    cursor::set_visible(true);
    eng.run_frames(1);
    EXPECT_EQ(cursor::lock_state(), cursor::LockMode::Locked);
    EXPECT_TRUE(cursor::visible());
    go->add_component<MouseLock>();
    eng.run_frames(1);
    EXPECT_FALSE(cursor::visible());
}

}  // namespace
