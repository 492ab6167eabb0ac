#pragma once
// A path: its child nodes, in hierarchy order, form a closed loop (the node after the last is
// node 0). Cars drive lane paths in node order; pedestrians walk sidewalk paths either way.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector.h"

class Path_maker : public engine::Behaviour {
    NIMBUS_COMPONENT(Path_maker, engine::Behaviour)
public:
    engine::Color line_color{1, 1, 1, 1};  // scene: the path's colour in the editor drawing
    std::vector<engine::Ref<engine::GameObject>> nodes;  // scratch of the editor drawing
    // The nodes in order: every descendant, depth first, the path object left out.
    std::vector<engine::Ref<engine::GameObject>> optimized_list_of_nodes;

    void start() override;
    // Fills optimized_list_of_nodes from the hierarchy (start-up does it once).
    void collect_nodes();
};
