#pragma once
// A marker on the minimap, a child of the thing it marks. It sits at its parent's place (at its
// own height) and, when that is farther than `MinimapSize` from the player, on the sphere of
// that radius around him, on the line towards its true place: so a far marker clings to the
// minimap's edge in its direction. Metres.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector.h"

class Clamped_inside_minimap : public engine::Behaviour {
    NIMBUS_COMPONENT(Clamped_inside_minimap, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> player;  // scene: the minimap is centred on its topmost ancestor
    float MinimapSize = 0;                   // scene: farthest the marker may sit from the centre
    engine::Vec3 TempV3;                     // the marker's true position
    engine::Vec3 centerPosition;
    engine::Vec3 fromOriginToObject;         // centre to marker, after clamping

    void start() override;
    void late_update() override;

    // The centre the marker is clamped around: `player`'s topmost ancestor at height 1.
    static engine::Vec3 centre_of(const engine::GameObject& player);

private:
    // The parent's position at the marker's own height (the marker itself without a parent).
    engine::Vec3 true_position() const;
};
