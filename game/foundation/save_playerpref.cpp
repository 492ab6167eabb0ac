/*
 * Forwards the static operations to the one settings store and keeps no copy, so a read sees what
 * the store holds at that moment. The component has no state, hence no registered fields.
 */
#include "game/foundation/save_playerpref.h"

NIMBUS_REGISTER(Save_Playerpref) { (void)t; }

void Save_Playerpref::Save_int(Key key, int value) { engine::storage::settings().set_int(key, value); }

void Save_Playerpref::Save_string(Key key, const std::string& value) {
    engine::storage::settings().set_string(key, value);
}

int Save_Playerpref::Get_Save_int(Key key) { return engine::storage::settings().get_int(key); }

std::string Save_Playerpref::Get_Save_string(Key key) {
    return engine::storage::settings().get_string(key);
}

void Save_Playerpref::delete_playerpref(Key key) { engine::storage::settings().remove(key); }
