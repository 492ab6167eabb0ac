#pragma once
// Base of the camera rigs: keeps a target node and follows it in the physics step, in the
// late frame update or only when asked, as m_UpdateType says.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {
class Rigidbody;
}

class AbstractTargetFollower : public engine::Behaviour {
    NIMBUS_COMPONENT(AbstractTargetFollower, engine::Behaviour)
  public:
    // Stored as an integer in scenes: 0, 1, 2.
    enum class UpdateType : int {
        FixedUpdate = 0,   // follow in every physics step
        LateUpdate = 1,    // follow every frame after animation
        ManualUpdate = 2,  // follow only when ManualUpdate() is called
    };

    engine::Ref<engine::GameObject> m_Target;  // what the rig follows; may be empty
    // Find the object tagged "Player" at start-up and whenever the target is missing or its
    // own active flag is off.
    bool m_AutoTargetPlayer = true;
    UpdateType m_UpdateType = UpdateType::FixedUpdate;
    engine::Ref<engine::Rigidbody> targetRigidbody;  // the target's body, taken at start-up

    void start() override;
    void fixed_update() override;
    void late_update() override;

    // Follows once with this frame's game time, when m_UpdateType is ManualUpdate.
    void ManualUpdate();
    // Sets m_Target; an empty target leaves the rig where it is.
    void SetTarget(engine::GameObject* newTransform);
    void SetTarget(engine::Transform* newTransform);
    engine::GameObject* Target() const { return m_Target.get(); }

    // Moves the rig toward the target; deltaTime in game seconds. The base does nothing.
    virtual void FollowTarget(float deltaTime);

  protected:
    void FindAndTargetPlayer();

  private:
    // Re-targets the player when the target is missing or inactive, then follows when
    // m_UpdateType is `mode`.
    void follow_step(UpdateType mode);
};
