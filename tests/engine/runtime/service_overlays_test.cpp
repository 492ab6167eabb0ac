// Presses on what the services draw over the game in windowed runs.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/runtime/service_overlays.h"
#include "engine/services/local_ad_sdk.h"
#include "engine/services/review.h"
#include "engine/services/services.h"
#include "engine/ui/pointer.h"

using namespace engine;
using namespace engine::runtime;

namespace {
class ServiceOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::set_echo(false);
        ui::set_screen_size(1280, 720);
        install_service_overlays();
        services::set_windowed(true);
    }
    void TearDown() override { services::set_windowed(false); }
    // A press and release at the centre of `r`, through the same path a finger takes.
    static void tap(const OverlayRect& r) {
        Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
        ui::pointer_down(7, c);
        ui::pointer_up(7, c);
    }
    Engine eng;
};
}  // namespace

TEST_F(ServiceOverlayTest, FullScreenAdTakesEveryPressAndClosesOnlyFromItsButton) {
    auto& ads = services::local_ads();
    ads.configure({1.0f, 0.1f, 5.0f, 0.0f, 3});
    ads.initialize({});
    ads.load_rewarded();
    ads.advance(0.2f);
    ASSERT_TRUE(ads.is_rewarded_ready());
    ads.show_rewarded();
    ads.advance(0.1f);
    ASSERT_TRUE(ads.current_overlay());
    // A press anywhere else is swallowed and leaves the ad running.
    EXPECT_TRUE(ui::pointer_down(7, {640, 360}));
    ui::pointer_up(7, {640, 360});
    EXPECT_TRUE(ads.current_overlay());
    tap(ad_close_button(1280, 720));
    EXPECT_FALSE(ads.current_overlay());
    // With nothing shown the overlay lets presses through to the widgets.
    EXPECT_FALSE(service_overlay_press(7, 640, 360, true));
}

TEST_F(ServiceOverlayTest, ReviewDialogRatesFromTheStarPressed) {
    auto& r = services::review();
    auto req = r.request_review_flow();
    for (int i = 0; i < 120 && !req->is_done(); ++i) r.advance(1.0f / 60);
    ASSERT_TRUE(req->is_successful());
    auto launch = r.launch_review_flow(req->result());
    ASSERT_TRUE(r.current_dialog());
    tap(review_star(4, 1280, 720));
    EXPECT_FALSE(r.current_dialog());
    EXPECT_EQ(r.last_rating(), 4);
}
