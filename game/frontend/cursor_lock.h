#pragma once
// The desktop cursor for touch-style play: `CursorLockHide` hides it once and keeps it locked
// to the window, `MouseLock` keeps it hidden. Phones have no cursor; there both do nothing.
#include "engine/core/component.h"

class CursorLockHide : public engine::Behaviour {
    NIMBUS_COMPONENT(CursorLockHide, engine::Behaviour)
public:
    void start() override;
    void update() override;
};

class MouseLock : public engine::Behaviour {
    NIMBUS_COMPONENT(MouseLock, engine::Behaviour)
public:
    void update() override;
};
