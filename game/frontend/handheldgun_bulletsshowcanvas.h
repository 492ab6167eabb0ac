#pragma once
// The ammunition counter's two texts, reachable through the static `bullets_text_canvas` (the
// first instance created; later ones leave it alone).
#include <string>

#include "engine/core/component.h"
#include "engine/ui/widgets.h"
#include "game/frontend/frontend_shared.h"

class handheldgun_bulletsshowcanvas : public engine::Behaviour {
    NIMBUS_COMPONENT(handheldgun_bulletsshowcanvas, engine::Behaviour)
public:
    static inline engine::Ref<handheldgun_bulletsshowcanvas>& bullets_text_canvas =
        frontend_shared.bullets_text_canvas;

    engine::Ref<engine::Text> bullets_in_clip;  // scene
    engine::Ref<engine::Text> bulletstext;      // scene

    void awake() override;
    // `bullets` into `bulletstext`, `bullets_in_clips` into `bullets_in_clip`.
    void update_text(const std::string& bullets, const std::string& bullets_in_clips);
};
