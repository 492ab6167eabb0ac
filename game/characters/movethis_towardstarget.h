#pragma once
// The tracer of the hero's shot: turned once toward the HUD's cross-hair object, then flying
// straight on along its own forward axis. Units: metres, metres per second.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class movethis_towardstarget : public engine::Behaviour {
    NIMBUS_COMPONENT(movethis_towardstarget, engine::Behaviour)
public:
    float speed = 0;  // scene

    void start() override;
    void update() override;

private:
    engine::Ref<engine::GameObject> target;  // the object named "CrossHair"
};
