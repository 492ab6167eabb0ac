#pragma once
// What the platform services show over the game in windowed runs: full-screen ads with their
// close button, banner strips, native ad panels and the review dialog. Headless runs draw none
// of them (the services run on their timers).
namespace engine::services {
struct NativeViewState;
}

namespace engine::runtime {

// Registers the drawers and the modal press handler with the UI; idempotent.
void install_service_overlays();

// Screen-space layout of the pieces, in pixels from the bottom left (tests use these).
struct OverlayRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const {
        return px >= x && px <= x + w && py >= y && py <= y + h;
    }
};
OverlayRect ad_close_button(int width_px, int height_px);
// The review dialog: a card along the bottom edge, so the middle of the screen stays in sight.
OverlayRect review_panel(int width_px, int height_px);
OverlayRect review_star(int index_1_to_5, int width_px, int height_px);
OverlayRect review_not_now(int width_px, int height_px);

// A native ad view laid out as native ads look: the panel at the view's anchor and size, the
// small "Ad" mark in its top-left corner, the headline beside it, the advertiser under it, the
// creative filling the middle and the call-to-action button along the bottom.
struct NativeAdLayout {
    OverlayRect panel, ad_mark, headline, advertiser, image, call_to_action;
};
NativeAdLayout native_ad_layout(const services::NativeViewState& view, int width_px, int height_px);

// The press handler itself (what a finger or the mouse reaches first).
bool service_overlay_press(int finger, float x, float y, bool down);

}  // namespace engine::runtime
