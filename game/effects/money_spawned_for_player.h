#pragma once
// A money pickup left lying disappears 15 game seconds after it appears. The pickup itself (the
// hero's trigger) is the hero's; the fields are scene values this component does not read.
#include <cstdint>

#include "engine/audio/audio.h"
#include "engine/core/component.h"

class money_spawned_for_player : public engine::Behaviour {
    NIMBUS_COMPONENT(money_spawned_for_player, engine::Behaviour)
  public:
    static constexpr float kLifetime = 15.0f;  // seconds

    std::int32_t getting_score = 0;
    engine::Ref<engine::AudioSource> audio_s;
    engine::Ref<engine::AudioClip> money_gain_clip;

    void on_enable() override;
    void time();
};
