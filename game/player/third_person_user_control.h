#pragma once
// Reads the movement stick, "Jump" and the crouch key in every physics step and hands a
// camera-relative move vector to the hero's ThirdPersonCharacter. While the hero is ragdolled
// or the game is paused it sends nothing, so the character neither turns nor animates.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "game/player/player_shared.h"

class ThirdPersonCharacter;
class RagdollHelper;

class ThirdPersonUserControl : public engine::Behaviour {
    NIMBUS_COMPONENT(ThirdPersonUserControl, engine::Behaviour)
public:
    engine::Ref<ThirdPersonCharacter> m_Character;
    engine::Ref<engine::GameObject> m_Cam;  // the main camera's node; empty without one
    engine::Vec3 m_CamForward;  // camera forward flattened to the ground plane, unit
    engine::Vec3 m_Move;        // world space; length 2 while running straight
    bool m_Jump = false;        // requested and not yet handed over
    engine::Ref<RagdollHelper> ragdoll;

    // The first instance created.
    static inline engine::Ref<ThirdPersonUserControl>& tp_usercontrol = player_shared.tp_usercontrol;

    void awake() override;
    void start() override;
    void fixed_update() override;
};
