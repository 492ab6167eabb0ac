/*
 * At start the saved outfit name is looked up in the list and, on a match, becomes the main
 * texture of the figure's renderer. Animation events from the clips end in an empty receiver.
 */
#include "game/market/market_clothes_start_texture_selection.h"

#include "game/foundation/save_playerpref.h"
#include "game/market/preview_event_receivers.h"

NIMBUS_REGISTER(market_clothes_start_texture_selection) {
    using M = market_clothes_start_texture_selection;
    t.field("clothes", &M::clothes).field("player_clone", &M::player_clone);
    market_detail::register_ignored_events<M>(t, market_detail::kPreviewEvents);
    market_detail::register_ignored_events<M>(t, market_detail::kClothesPreviewOnlyEvents);
}

void market_clothes_start_texture_selection::start() {
    const std::string worn = Save_Playerpref::Get_Save_string("Clothes_save");
    for (const std::string& texture : clothes) {
        if (texture != worn) continue;
        if (engine::MeshRenderer* r = player_clone.get()) r->material.set_main_texture(texture);
        // The first match ends the search, even when there is no renderer to dress.
        break;
    }
}
