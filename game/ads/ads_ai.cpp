#include "game/ads/ads_ai.h"

#include "engine/services/ad_sdk.h"
#include "game/traffic/ai_manager.h"

NIMBUS_REGISTER(Ads_ai) { t.method("play", &Ads_ai::play); }

void Ads_ai::start() { invoke_repeating("play", kInterval, kInterval); }

void Ads_ai::play() {
    // Shown without asking whether one is ready: with none loaded the call does nothing.
    engine::services::ads().show_interstitial();
    if (AI_Manager* m = AI_Manager::ai_manager_singleton.get()) m->star_change_first();
}
