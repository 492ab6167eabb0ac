#pragma once
// Stateless wrapper over the settings store (engine::storage::settings()). A behaviour only
// so content can carry it; everything goes through the static operations, each a direct
// pass-through: missing ints read 0, missing strings "", every write durable on return.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/storage/settings.h"

class Save_Playerpref : public engine::Behaviour {
    NIMBUS_COMPONENT(Save_Playerpref, engine::Behaviour)
public:
    using Key = engine::storage::SettingKey;

    static void Save_int(Key key, int value);
    static void Save_string(Key key, const std::string& value);
    static int Get_Save_int(Key key);
    static std::string Get_Save_string(Key key);
    static void delete_playerpref(Key key);
};
