/*
 * Stops game time when the component starts and sets it running again from the button handler.
 */
#include "game/effects/false_object.h"

#include "engine/core/time.h"
#include "game/ads/ads_controller.h"

NIMBUS_REGISTER(False_object) {
    t.field("mission_pass_panel", &False_object::mission_pass_panel);
    t.method("Continue_btn", &False_object::Continue_btn);
}

void False_object::start() {
    engine::time::set_time_scale(0.0f);
}

void False_object::Continue_btn() {
    engine::time::set_time_scale(1.0f);
    // An empty panel reference skips only the hiding; time and the ad are still handled.
    if (engine::GameObject* panel = mission_pass_panel.get()) panel->set_active(false);
    AdsController::Instance().HideNativeAd();
}
