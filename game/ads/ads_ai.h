#pragma once
// The play scene's periodic interstitial: every 250 seconds of game time, the first 250 seconds
// after the object is first active, it shows an interstitial and then puts the wanted level at
// one star, whatever it was (a higher level drops to one star with a fresh 15 s countdown).
#include "engine/core/component.h"

class Ads_ai : public engine::Behaviour {
    NIMBUS_COMPONENT(Ads_ai, engine::Behaviour)
public:
    static constexpr float kInterval = 250;  // seconds of game time

    void start() override;
    // The interstitial, then the one-star call.
    void play();
};
