// Presses on what the services draw over the game in windowed runs.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/runtime/service_overlays.h"
#include "engine/services/local_ad_sdk.h"
#include "engine/services/review.h"
#include "engine/services/services.h"
#include "engine/ui/draw.h"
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

namespace {
bool inside(const OverlayRect& in, const OverlayRect& out) {
    const float e = 1e-3f;
    return in.x >= out.x - e && in.y >= out.y - e && in.x + in.w <= out.x + out.w + e &&
           in.y + in.h <= out.y + out.h + e;
}
bool apart(const OverlayRect& a, const OverlayRect& b) {
    return a.x + a.w <= b.x + 1e-3f || b.x + b.w <= a.x + 1e-3f || a.y + a.h <= b.y + 1e-3f ||
           b.y + b.h <= a.y + 1e-3f;
}
}  // namespace

// A loaded native ad is laid out as native ads look, at the anchor and size asked, on any
// window: the "Ad" mark top left, the headline beside it, the creative, the button below.
TEST_F(ServiceOverlayTest, NativeAdIsLaidOutAtItsAnchorAsNativeAdsLook) {
    using services::NativeAnchor;
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{1024, 768}}) {
        const float s = std::sqrt((w / 1280.0f) * (h / 720.0f));
        for (NativeAnchor a : {NativeAnchor::CenterLeft, NativeAnchor::CenterRight, NativeAnchor::TopLeft,
                               NativeAnchor::BottomRight, NativeAnchor::Center}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " anchor " +
                         std::to_string(static_cast<int>(a)));
            services::NativeViewState v;
            v.anchor = a;
            v.width = 360;
            v.height = 300;
            const NativeAdLayout L = native_ad_layout(v, w, h);
            EXPECT_NEAR(L.panel.w, 360 * s, 1e-2f);
            EXPECT_NEAR(L.panel.h, 300 * s, 1e-2f);
            EXPECT_TRUE(inside(L.panel, {0, 0, static_cast<float>(w), static_cast<float>(h)}));
            if (a == NativeAnchor::CenterLeft || a == NativeAnchor::TopLeft) {
                EXPECT_NEAR(L.panel.x, 0, 1e-3f);
            }
            if (a == NativeAnchor::CenterRight || a == NativeAnchor::BottomRight) {
                EXPECT_NEAR(L.panel.x + L.panel.w, w, 1e-2f);
            }
            if (a == NativeAnchor::CenterLeft) {
                EXPECT_NEAR(L.panel.y + L.panel.h * 0.5f, h * 0.5f, 1e-2f);
            }
            for (const OverlayRect* r : {&L.ad_mark, &L.headline, &L.advertiser, &L.image, &L.call_to_action}) {
                EXPECT_TRUE(inside(*r, L.panel));
                EXPECT_GT(r->w, 0.0f);
                EXPECT_GT(r->h, 0.0f);
            }
            EXPECT_LT(L.ad_mark.x - L.panel.x, 20 * s) << "the mark sits in the top-left corner";
            EXPECT_LT(L.panel.y + L.panel.h - (L.ad_mark.y + L.ad_mark.h), 20 * s);
            EXPECT_GE(L.headline.x, L.ad_mark.x + L.ad_mark.w);
            EXPECT_TRUE(apart(L.image, L.headline) && apart(L.image, L.advertiser) &&
                        apart(L.image, L.call_to_action) && apart(L.image, L.ad_mark));
            EXPECT_GT(L.image.h, L.panel.h * 0.4f) << "the creative fills the middle";
            EXPECT_LT(L.call_to_action.y - L.panel.y, 20 * s) << "the button runs along the bottom";
            EXPECT_GT(L.call_to_action.w, L.panel.w * 0.8f);
        }
    }
}

// The review dialog is a card along the bottom edge: whatever the game shows in the middle of
// the screen when it asks (its mission-passed panel) stays in sight, on any window.
TEST_F(ServiceOverlayTest, ReviewDialogLeavesTheMiddleOfTheScreenInSight) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{1024, 768}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const OverlayRect p = review_panel(w, h);
        EXPECT_TRUE(inside(p, {0, 0, static_cast<float>(w), static_cast<float>(h)}));
        EXPECT_LE(p.y + p.h, h * 0.25f);
        for (int i = 1; i <= 5; ++i) {
            EXPECT_TRUE(inside(review_star(i, w, h), p)) << i;
            EXPECT_TRUE(apart(review_star(i, w, h), review_not_now(w, h))) << i;
            if (i > 1) {
                EXPECT_TRUE(apart(review_star(i - 1, w, h), review_star(i, w, h))) << i;
            }
        }
        EXPECT_TRUE(inside(review_not_now(w, h), p));
    }
}

// What is drawn: a shown native view without an ad draws nothing (no empty slab) and fetches
// one; once it has loaded it draws inside its panel.
TEST_F(ServiceOverlayTest, OnlyALoadedNativeViewIsDrawn) {
    auto& ads = services::local_ads();
    ads.configure({1.0f, 0.1f, 5.0f, 0.0f, 3});
    ads.initialize({});
    const services::AdViewId id = ads.create_native(services::NativeAnchor::CenterLeft, 0, 0, 360, 300);
    ads.set_native_background(id, Color{0.5f, 0.5f, 0.5f, 1});
    ads.show_native(id);
    auto vertices = [] {
        ImDrawData* dd = ui::build_draw_data(1280, 720);
        int n = 0;
        float max_x = 0;
        for (int i = 0; i < dd->CmdListsCount; ++i)
            for (const ImDrawVert& v : dd->CmdLists[i]->VtxBuffer) {
                ++n;
                max_x = std::max(max_x, v.pos.x);
            }
        return std::pair{n, max_x};
    };
    EXPECT_EQ(vertices().first, 0) << "nothing loaded: nothing drawn";
    ads.advance(0.2f);  // shown without an ad, the view fetched one
    EXPECT_EQ(ads.native_view(id)->loaded, true);
    ASSERT_TRUE(ads.native_view(id)->loaded);
    const auto [n, max_x] = vertices();
    EXPECT_GT(n, 200) << "panel, mark, texts, creative and button";
    EXPECT_LE(max_x, 360.0f + 1.0f) << "all of it inside the panel at the left edge (and its anti-aliased rim)";
    ads.hide_native(id);
    EXPECT_EQ(vertices().first, 0);
    ads.destroy_native(id);
}
