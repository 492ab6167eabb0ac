#include "game/player/hero_store.h"

#include "game/foundation/save_playerpref.h"
#include "game/player/ref_helpers.h"

using namespace engine;
using player_detail::set_active;

void Hero_Store::load_store() {
    auto price = [](const char* key, std::int32_t& value, const Ref<Text>& label) {
        const int stored = Save_Playerpref::Get_Save_int(key);
        if (stored == 0) return;
        value = stored;
        if (Text* t = label.get()) t->set_text(std::to_string(stored));
    };
    price("health_inc_price", buy_price_health_storething, show_price_btn_health_text);
    price("stamina_inc_price", buy_price_stamina_storething, show_price_btn_stamina_text);

    for (const clothes_store_system& c : clothes_system) {
        if (Save_Playerpref::Get_Save_string(c.texture) != c.texture) continue;
        set_active(c.buy_button, false);
        set_active(c.equipped_btn, true);
    }

    const std::string worn = Save_Playerpref::Get_Save_string("Clothes_save");
    for (const std::string& tex : clothes_texture) {
        if (tex != worn) continue;
        if (MeshRenderer* r = Player_render.get()) r->material.set_main_texture(tex);
        break;
    }

    if (Save_Playerpref::Get_Save_string("Combo2") == "Combo2") {
        set_active(buy_combo2_btn, false);
        set_active(Equipped_combo2_btn, true);
    }
    if (Save_Playerpref::Get_Save_string("Combo3") == "Combo3") {
        set_active(buy_combo3_btn, false);
        set_active(Equipped_combo3_btn, true);
    }
}
