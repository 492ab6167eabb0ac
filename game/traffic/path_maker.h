#pragma once
// A path: its child nodes, in hierarchy order, form a closed loop (the node after the last is
// node 0). Cars drive lane paths in node order; pedestrians walk sidewalk paths either way.
// Each node carries a trigger collider on a path layer, which is how the population manager's
// sphere searches find them.
//
// The scene editor's drawing (a line to each node from the one before it, a small wire sphere
// at each node, in `line_color`) is the inspector's "paths" overlay here.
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

    void awake() override;
    void start() override;
    void on_destroy() override;
    // Fills optimized_list_of_nodes from the hierarchy (start-up does it once).
    void collect_nodes();
    // The editor drawing of this path as line pairs: from the node before each node (node 0's
    // from the last when there are two or more, otherwise from the world origin) and a wire
    // sphere of radius 0.3 around each node.
    void drawing(std::vector<engine::Vec3>& pairs);

    // Adds the drawing of every live path to this frame's debug lines while the inspector's
    // "paths" overlay is ticked.
    static void draw_overlay();
    static constexpr const char* kOverlay = "paths";
};
