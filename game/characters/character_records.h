#pragma once
// The two value records a character's brain holds: its locomotion tuning and one gun it may
// carry. Units: metres, seconds, degrees.
#include <cstdint>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/type_info.h"

// Locomotion tuning, all scene values.
struct ThirdPersonChAI {
    float m_MovingTurnSpeed = 360;     // degrees per second per radian of turn, full forward
    float m_StationaryTurnSpeed = 180; // the same standing
    float m_JumpPower = 12;            // upward speed of a jump, m/s
    float m_GravityMultiplier = 2;     // gravity factor while airborne
    float m_RunCycleLegOffset = 0.2f;  // run-cycle phase of the leading leg
    float m_MoveSpeedMultiplier = 1;   // factor on the root motion's ground speed
    float m_AnimSpeedMultiplier = 1;   // playback speed moving on the ground (1.2 fleeing)
    float m_GroundCheckDistance = 0.1f;  // ground probe length; changes at run time
};

// One gun. Its Gun_object's name is also the animator bool that aims and fires it.
struct ShootingAI {
    engine::Ref<engine::GameObject> Gun_object;  // the visible gun in the character's hand
    std::int32_t gun_bullets = 0;                // clip size
    std::int32_t gun_damage = 0;                 // damage to the player per hit
    bool small_gun = false;                      // in the short-gun list
    bool big_gun = false;                        // in the long-gun list
    engine::Ref<engine::AudioClip> gun_shoot_sound, gun_reload_sound;
    engine::Ref<engine::GameObject> muzzleeffect;         // template copied at each shot
    engine::Ref<engine::GameObject> muzzle_effect_place;  // the muzzle point
    std::int32_t max_reload = 0;                          // clips it may fire in all

    void visit_refs(const engine::RefVisitor& v) {
        v(Gun_object);
        v(gun_shoot_sound);
        v(gun_reload_sound);
        v(muzzleeffect);
        v(muzzle_effect_place);
    }
};
