#pragma once
// Builders for the content's retained UI (the play HUD, the menu, the mission panels): a
// rectangle placed on its parent by anchor, position, size and pivot, in reference pixels, and
// one stretched over the whole of its parent.
#include <string>

#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "engine/ui/rect_transform.h"

namespace content::ui {

inline engine::GameObject* widget(const std::string& name, engine::GameObject* parent,
                                  engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                                  engine::Vec2 pivot = {0.5f, 0.5f}) {
    engine::GameObject* go = engine::GameObject::create(name);
    go->transform().set_parent(&parent->transform(), false);
    auto* rt = go->add_component<engine::RectTransform>();
    rt->anchor_min = rt->anchor_max = anchor;
    rt->pivot = pivot;
    rt->anchored_position = pos;
    rt->size_delta = size;
    return go;
}

inline void stretch(engine::GameObject* go) {
    auto* rt = go->get_component<engine::RectTransform>();
    rt->anchor_min = {0, 0};
    rt->anchor_max = {1, 1};
    rt->size_delta = {0, 0};
    rt->anchored_position = {0, 0};
}

}  // namespace content::ui
