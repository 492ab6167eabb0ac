#pragma once
// Whether a finger is down on this widget. The first instance created is `Buttons_UI`.
#include "engine/ui/pointer.h"
#include "game/frontend/frontend_shared.h"

class Pointer_up_down_script : public engine::ui::PointerReceiver {
    NIMBUS_COMPONENT(Pointer_up_down_script, engine::ui::PointerReceiver)
public:
    static inline engine::Ref<Pointer_up_down_script>& Buttons_UI = frontend_shared.Buttons_UI;

    bool pressing = false;
    bool press = false;  // never read or written

    void awake() override;
    void on_pointer_down(int finger, engine::Vec2 px) override;
    void on_pointer_up(int finger, engine::Vec2 px) override;
};
