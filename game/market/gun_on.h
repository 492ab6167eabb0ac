#pragma once
// A gun button of the market's guns page: pressing it shows this gun's detail panel and
// hides every other one, so only one panel's buy button can be pressed at a time. A panel's
// buy button sits on its last child.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

class gun_on : public engine::Behaviour {
    NIMBUS_COMPONENT(gun_on, engine::Behaviour)
  public:
    using GameObjectRef = engine::Ref<engine::GameObject>;
    GameObjectRef pistol_btn_guidence, pistol_buy_guidence, money_guidence;  // tutorial pointers
    GameObjectRef gun_detail;                      // this gun's detail panel
    std::vector<GameObjectRef> other_gun_details;  // every other gun's panel

    void press();
};
