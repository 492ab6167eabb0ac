#pragma once
// The quick-selection panel of the play HUD: the button that opens it (showing what the hero
// carries), one button per weapon and one per melee combo, and the close button.
#include "engine/core/game_object.h"

class Player_Tps_Controller;

namespace content {

// Builds the button on `hud_root` and the panel on `canvas`, and hands the controller its
// panel, weapon and combo buttons, selection icons and tutorial pointers. The buttons call
// the controller on `hero` by name.
void build_quick_select(engine::GameObject* hero, engine::GameObject* hud_root,
                        engine::GameObject* canvas);

}  // namespace content
