/*
 * Draws banners, native ads, a full-screen ad and the review dialog over the game, and answers the
 * presses that land on them. The rectangle functions work in pixels from the bottom left and are
 * shared by drawing and hit testing, so a button is pressed exactly where it is seen. The state
 * itself lives in the ad and review services, which are asked again at each draw and each press. A
 * press is offered to the full-screen ad first, then to the dialog, then to the banners.
 */
#include "engine/runtime/service_overlays.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/services/local_ad_sdk.h"
#include "engine/services/review.h"
#include "engine/ui/draw.h"
#include "engine/ui/pointer.h"

namespace engine::runtime {
namespace {

using services::AdFormat;
using services::NativeAnchor;

// Widget pixels have their origin at the bottom left; ImGui's at the top left.
ImVec2 im_point(float x, float y, float h) { return {x, h - y}; }
// A rectangle's y is its bottom edge, so y + h is the top; after the flip the two points are the
// top-left and bottom-right corners that ImGui expects.
void fill(ImDrawList& dl, const OverlayRect& r, ImU32 c, float h, float round = 0) {
    dl.AddRectFilled(im_point(r.x, r.y + r.h, h), im_point(r.x + r.w, r.y, h), c, round);
}
// y is the middle of the line, and x is its centre or, with centred false, its left edge. Without
// a font nothing is drawn. The width limit of 1e9 keeps ImGui from wrapping while it measures.
void text(ImDrawList& dl, float x, float y, float size, ImU32 c, const std::string& s, float h,
          bool bold = false, bool centred = true) {
    ImFont* f = ui::detail::font(bold);
    if (!f) return;
    ImVec2 extent = f->CalcTextSizeA(size, 1e9f, 0, s.c_str());
    float left = centred ? x - extent.x * 0.5f : x;
    dl.AddText(f, size, im_point(left, y + extent.y * 0.5f, h), c, s.c_str());
}

// The geometric mean of the width and height ratios to a 1280x720 screen: 1920x1080 gives 1.5, and
// 2560x720 gives about 1.41, so stretching one side alone enlarges the pieces less than stretching
// both.
float ui_scale(int w, int h) { return std::sqrt((w / 1280.0f) * (h / 720.0f)); }

const char* format_name(AdFormat f) {
    switch (f) {
        case AdFormat::Rewarded: return "Rewarded video";
        case AdFormat::RewardedInterstitial: return "Rewarded ad";
        case AdFormat::AppOpen: return "Welcome ad";
        default: return "Advertisement";
    }
}

OverlayRect native_rect(const services::NativeViewState& v, int w, int h) {
    float s = ui_scale(w, h);
    float vw = v.width * s, vh = v.height * s;
    float ax = 0.5f, ay = 0.5f;  // anchor point as a fraction of the screen, from bottom left
    switch (v.anchor) {
        case NativeAnchor::TopLeft: ax = 0; ay = 1; break;
        case NativeAnchor::TopCenter: ax = 0.5f; ay = 1; break;
        case NativeAnchor::TopRight: ax = 1; ay = 1; break;
        case NativeAnchor::CenterLeft: ax = 0; ay = 0.5f; break;
        case NativeAnchor::Center: break;
        case NativeAnchor::CenterRight: ax = 1; ay = 0.5f; break;
        case NativeAnchor::BottomLeft: ax = 0; ay = 0; break;
        case NativeAnchor::BottomCenter: ax = 0.5f; ay = 0; break;
        // An anchor not listed above lands in the bottom right corner.
        default: ax = 1; ay = 0; break;
    }
    // The panel sits inside the screen at its anchor, moved by the offsets (x right, y down).
    float x = ax * (w - vw) + v.x_offset * s;
    // The fraction multiplies the space left beside the panel, not the whole screen, so a fraction
    // of 1 makes the edges meet: a 300 pixel panel on a 1280 pixel screen gets x = 980. The y
    // offset is subtracted because it counts downwards while these pixels count upwards.
    float y = ay * (h - vh) - v.y_offset * s;
    return {x, y, vw, vh};
}

OverlayRect banner_rect(const services::BannerState& b, int w, int h) {
    float s = ui_scale(w, h);
    float bw = b.width * s, bh = b.height * s;
    float y = b.position == services::BannerPosition::TopCenter ? h - bh : 0;
    return {(w - bw) * 0.5f, y, bw, bh};
}

ImU32 colour(Color c, float alpha = 1) {
    // Clamping comes before the conversion, so a channel outside 0 to 1 can't spill into its
    // neighbours in the packed colour. Adding 0.5 rounds to the nearest step: 0.5 becomes 128.
    auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alpha));
}

// Dark text on a light background, light text on a dark one.
bool is_light(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b > 0.55f; }

// A text cut to the width it may take, with an ellipsis.
std::string fitted(const std::string& s, float size, float width, bool bold) {
    ImFont* f = ui::detail::font(bold);
    if (!f || f->CalcTextSizeA(size, 1e9f, 0, s.c_str()).x <= width) return s;
    // The ellipsis is measured together with the text at each step. If even one character doesn't
    // fit, the loop ends on an empty string and the result is "..." alone, which may still be
    // wider than the limit.
    std::string cut = s;
    while (!cut.empty() && f->CalcTextSizeA(size, 1e9f, 0, (cut + "...").c_str()).x > width) cut.pop_back();
    return cut + "...";
}

// Paints the pieces of native_ad_layout over the panel. The panel has to come first, as later
// shapes cover earlier ones in the draw list.
void draw_native_ad(ImDrawList& dl, const services::NativeViewState& v, int w, int h) {
    const float fh = static_cast<float>(h);
    const float s = ui_scale(w, h);
    const NativeAdLayout L = native_ad_layout(v, w, h);
    const services::NativeAdAssets& ad = v.ad;
    const bool light = is_light(v.background);
    const ImU32 ink = light ? IM_COL32(25, 25, 30, 255) : IM_COL32(250, 250, 252, 255);
    const ImU32 soft_ink = light ? IM_COL32(70, 70, 80, 255) : IM_COL32(215, 215, 225, 255);

    fill(dl, L.panel, colour(v.background), fh, 8 * s);
    // The "Ad" mark: every native ad carries one.
    fill(dl, L.ad_mark, IM_COL32(250, 190, 40, 255), fh, 3 * s);
    text(dl, L.ad_mark.x + L.ad_mark.w * 0.5f, L.ad_mark.y + L.ad_mark.h * 0.5f, 13 * s,
         IM_COL32(40, 30, 0, 255), "Ad", fh, true);
    text(dl, L.headline.x, L.headline.y + L.headline.h * 0.5f, 19 * s, ink,
         fitted(ad.headline, 19 * s, L.headline.w, true), fh, true, false);
    text(dl, L.advertiser.x, L.advertiser.y + L.advertiser.h * 0.5f, 14 * s, soft_ink,
         fitted(ad.advertiser, 14 * s, L.advertiser.w, false), fh, false, false);
    // The creative: a two-tone picture with a sun and a skyline, so it reads as an image.
    const OverlayRect& im = L.image;
    // ImGui takes the four colours clockwise from the top left, so the first two are the top edge
    // and the last two the bottom.
    dl.AddRectFilledMultiColor(im_point(im.x, im.y + im.h, fh), im_point(im.x + im.w, im.y, fh),
                               colour(ad.image_top), colour(ad.image_top), colour(ad.image_bottom),
                               colour(ad.image_bottom));
    // Sizing the sun by the shorter side keeps it inside the picture: its centre is 0.68 of the
    // way up, and its radius adds at most 0.16 of the height.
    const float sun = std::min(im.w, im.h) * 0.16f;
    dl.AddCircleFilled(im_point(im.x + im.w * 0.75f, im.y + im.h * 0.68f, fh), sun,
                       IM_COL32(255, 245, 210, 220), 24);
    for (int i = 0; i < 6; ++i) {
        // (i * 5) % 4 runs 0, 1, 2, 3, 0, 1, so the towers rise from 0.22 to 0.49 of the picture's
        // height and then start again. The same skyline comes out at each draw, with no random
        // state to keep.
        const float bw = im.w / 6.0f, bh = im.h * (0.22f + 0.09f * static_cast<float>((i * 5) % 4));
        fill(dl, {im.x + bw * static_cast<float>(i) + bw * 0.1f, im.y, bw * 0.8f, bh}, IM_COL32(20, 25, 40, 150), fh);
    }
    // The call-to-action button.
    fill(dl, L.call_to_action, colour(ad.accent), fh, L.call_to_action.h * 0.5f);
    text(dl, L.call_to_action.x + L.call_to_action.w * 0.5f, L.call_to_action.y + L.call_to_action.h * 0.5f,
         18 * s, IM_COL32(255, 255, 255, 255), ad.call_to_action, fh, true);
}

// Draws from back to front: banners, native panels, the full-screen ad, then the review dialog.
// Changing the order of these blocks changes what covers what.
void draw_services(ImDrawList& dl, int w, int h) {
    const float fh = static_cast<float>(h);
    const float s = ui_scale(w, h);
    auto& ads = services::local_ads();
    for (const auto& b : ads.banners()) {
        if (!b.loaded) continue;
        OverlayRect r = banner_rect(b, w, h);
        fill(dl, r, IM_COL32(245, 245, 245, 255), fh);
        text(dl, r.x + r.w * 0.5f, r.y + r.h * 0.5f, 18 * s, IM_COL32(40, 40, 40, 255),
             "Ad - Nimbus City sponsors", fh);
    }
    for (const auto& v : ads.native_views())
        if (v.visible && v.loaded) draw_native_ad(dl, v, w, h);
    if (auto o = ads.current_overlay()) {
        fill(dl, {0, 0, static_cast<float>(w), fh}, IM_COL32(12, 14, 20, 245), fh);
        text(dl, w * 0.5f, h * 0.6f, 48 * s, IM_COL32(255, 255, 255, 255), format_name(o->format),
             fh, true);
        // Rounding up keeps the count at 1 until the time has fully run out: with 4.2 seconds left
        // it shows 5. The lower bound of 0 covers an ad whose elapsed time has passed its length.
        int left = std::max(0, static_cast<int>(std::ceil(o->length - o->elapsed)));
        std::string line = o->format == AdFormat::Rewarded || o->format == AdFormat::RewardedInterstitial
                               ? "Reward in " + std::to_string(left) + " s"
                               : "Closes in " + std::to_string(left) + " s";
        text(dl, w * 0.5f, h * 0.45f, 28 * s, IM_COL32(200, 200, 210, 255), line, fh);
        OverlayRect c = ad_close_button(w, h);
        fill(dl, c, IM_COL32(60, 60, 70, 255), fh, c.h * 0.5f);
        text(dl, c.x + c.w * 0.5f, c.y + c.h * 0.5f, 30 * s, IM_COL32(255, 255, 255, 255), "X", fh,
             true);
    }
    if (auto d = services::review().current_dialog()) {
        OverlayRect p = review_panel(w, h);
        fill(dl, p, IM_COL32(250, 250, 252, 255), fh, 12 * s);
        text(dl, p.x + p.w * 0.5f, p.y + p.h - 24 * s, 24 * s, IM_COL32(30, 30, 40, 255),
             "Enjoying Nimbus City?", fh, true);
        for (int i = 1; i <= 5; ++i) {
            OverlayRect r = review_star(i, w, h);
            bool lit = i <= d->stars;
            fill(dl, r, lit ? IM_COL32(255, 190, 30, 255) : IM_COL32(210, 210, 220, 255), fh, 8 * s);
            text(dl, r.x + r.w * 0.5f, r.y + r.h * 0.5f, 26 * s, IM_COL32(60, 60, 60, 255),
                 std::to_string(i), fh, true);
        }
        OverlayRect n = review_not_now(w, h);
        text(dl, n.x + n.w * 0.5f, n.y + n.h * 0.5f, 22 * s, IM_COL32(80, 90, 200, 255), "Not now",
             fh);
    }
}

// Adapts the press handler to the signature the UI's pointer hook takes.
bool modal(int finger, Vec2 px, bool down) { return service_overlay_press(finger, px.x, px.y, down); }

}  // namespace

// Lays the panel out from both ends: the mark, headline and advertiser are stacked down from the
// top, the button sits on the bottom, and the picture gets the height between them.
NativeAdLayout native_ad_layout(const services::NativeViewState& v, int w, int h) {
    const float s = ui_scale(w, h);
    NativeAdLayout L;
    L.panel = native_rect(v, w, h);
    const OverlayRect& p = L.panel;
    // The margin is at most 6% of the shorter side, so small panels keep room for content: at
    // scale 1 a 300x250 panel gets 12, a 300x100 one gets 6.
    const float pad = std::min(12 * s, std::min(p.w, p.h) * 0.06f);
    const float top = p.y + p.h - pad;
    L.ad_mark = {p.x + pad, top - 18 * s, 28 * s, 18 * s};
    const float text_x = L.ad_mark.x + L.ad_mark.w + 8 * s;
    // A panel too narrow for any text gets a width of 0 rather than a negative one.
    const float text_w = std::max(0.0f, p.x + p.w - pad - text_x);
    L.headline = {text_x, top - 22 * s, text_w, 22 * s};
    L.advertiser = {text_x, L.headline.y - 18 * s, text_w, 18 * s};
    const float cta_h = std::min(44 * s, p.h * 0.18f);
    L.call_to_action = {p.x + pad, p.y + pad, std::max(0.0f, p.w - 2 * pad), cta_h};
    const float image_top = L.advertiser.y - pad * 0.5f;
    const float image_bottom = L.call_to_action.y + L.call_to_action.h + pad * 0.75f;
    // For a 300x250 panel at scale 1 with its bottom at 0, the advertiser line starts at 198 and
    // the button ends at 56, so the picture runs from 65 to 192. When the two ends meet, its
    // height is held at 0.
    L.image = {p.x + pad, image_bottom, std::max(0.0f, p.w - 2 * pad), std::max(0.0f, image_top - image_bottom)};
    return L;
}

OverlayRect ad_close_button(int w, int h) {
    float s = ui_scale(w, h);
    float size = 64 * s;
    return {w - size - 24 * s, h - size - 24 * s, size, size};
}

OverlayRect review_panel(int w, int h) {
    // A card along the bottom edge: what the game showed when it asked (its mission-passed
    // panel sits in the middle) stays in sight while the player rates.
    float s = ui_scale(w, h);
    float pw = 560 * s, ph = 150 * s;
    return {(w - pw) * 0.5f, 8 * s, pw, ph};
}

OverlayRect review_star(int i, int w, int h) {
    OverlayRect p = review_panel(w, h);
    float s = ui_scale(w, h);
    float size = 54 * s, gap = 14 * s;
    float row = 5 * size + 4 * gap;
    // Five stars and four gaps take 326 of the card's 560 units, which leaves 117 on each side. i
    // counts from 1, so star 1 starts at 117 and star 5 at 389.
    return {p.x + (p.w - row) * 0.5f + (i - 1) * (size + gap), p.y + 52 * s, size, size};
}

OverlayRect review_not_now(int w, int h) {
    OverlayRect p = review_panel(w, h);
    float s = ui_scale(w, h);
    // Ends 46 units above the card's bottom, below the stars that start at 52, so the two press
    // areas don't overlap.
    return {p.x + p.w * 0.5f - 90 * s, p.y + 6 * s, 180 * s, 40 * s};
}

// Returns true when an overlay takes the press. Buttons act on release, when down is false, but
// the press before it is taken as well, so that the game doesn't get half of the gesture.
bool service_overlay_press(int, float x, float y, bool down) {
    Vec2 size = ui::screen_size();
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    auto& ads = services::local_ads();
    if (ads.current_overlay()) {
        // A full-screen ad takes every press; only its close button does something.
        if (!down && ad_close_button(w, h).contains(x, y)) ads.close_current_ad();
        return true;
    }
    // While the dialog is open it takes presses anywhere on the screen, not just on its card;
    // those outside the stars and "Not now" do nothing.
    if (services::review().current_dialog()) {
        if (!down) {
            for (int i = 1; i <= 5; ++i)
                if (review_star(i, w, h).contains(x, y)) {
                    services::review().rate(i);
                    return true;
                }
            if (review_not_now(w, h).contains(x, y)) services::review().dismiss();
        }
        return true;
    }
    // A banner takes only the presses inside its strip. One that hasn't loaded isn't drawn, so it
    // is skipped here too.
    for (const auto& b : ads.banners()) {
        if (b.loaded && banner_rect(b, w, h).contains(x, y)) {
            if (!down) ads.click_banner(b.id);
            return true;
        }
    }
    return false;
}

// draw_services and modal are reached only through these two registrations.
void install_service_overlays() {
    ui::add_overlay_drawer(&draw_services);
    ui::set_modal_pointer_handler(&modal);
}

}  // namespace engine::runtime
