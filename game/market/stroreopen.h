#pragma once
// A poster of the market room that opens a small store card; every time it is shown again its
// feature call-outs start hidden.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

class stroreopen : public engine::Behaviour {
    NIMBUS_COMPONENT(stroreopen, engine::Behaviour)
  public:
    std::vector<engine::Ref<engine::GameObject>> guns_poster_features;  // scene
    engine::Ref<engine::GameObject> store;                              // scene

    void on_enable() override;
    void open_store();
    void cross();
};
