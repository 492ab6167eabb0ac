#pragma once
// UI placement. Widgets are ordinary scene objects under a Canvas; a RectTransform places
// each in screen pixels (origin bottom left), laid out against a 1280 x 720 reference and
// scaled to the real screen.
#include "engine/core/game_object.h"
#include "engine/math/vector.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // bottom-left corner and size, pixels
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

class RectTransform : public Component {
    NIMBUS_COMPONENT(RectTransform, Component)
public:
    // Anchors and pivot in [0, 1] of the parent rectangle; offsets in reference pixels.
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchored_position;  // pivot offset from the anchor reference point
    Vec2 size_delta{100, 100};
    // Scale about the pivot (widget animations); 1 = as laid out.
    Vec2 local_scale{1, 1};

    // This widget's rectangle on the screen, in real pixels.
    Rect screen_rect() const;
    // The rectangle this one is laid out in: the parent's, or the whole screen under a canvas.
    Rect parent_screen_rect() const;
};

namespace ui {
// Reference pixels to real pixels: the geometric mean of the width and height ratios to
// 1280 x 720, so a layout keeps its proportions on any aspect ratio.
float scale_factor();
inline constexpr float kReferenceWidth = 1280.0f;
inline constexpr float kReferenceHeight = 720.0f;
}  // namespace ui

}  // namespace engine
