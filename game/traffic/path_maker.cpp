#include "game/traffic/path_maker.h"

NIMBUS_REGISTER(Path_maker) {
    t.field("line_color", &Path_maker::line_color)
        .field("nodes", &Path_maker::nodes)
        .field("optimized_list_of_nodes", &Path_maker::optimized_list_of_nodes);
}

void Path_maker::start() { collect_nodes(); }

void Path_maker::collect_nodes() {
    optimized_list_of_nodes.clear();
    transform().for_each_descendant(
        [this](engine::Transform& t) { optimized_list_of_nodes.emplace_back(t.game_object()); });
}
