/*
 * Publishes the first instance to awake through the shared handle, through which other code can
 * reach update_text to write the counter's two strings.
 */
#include "game/frontend/handheldgun_bulletsshowcanvas.h"

NIMBUS_REGISTER(handheldgun_bulletsshowcanvas) {
    t.field("bullets_in_clip", &handheldgun_bulletsshowcanvas::bullets_in_clip)
        .field("bulletstext", &handheldgun_bulletsshowcanvas::bulletstext);
}

void handheldgun_bulletsshowcanvas::awake() {
    if (!bullets_text_canvas) bullets_text_canvas = engine::Ref<handheldgun_bulletsshowcanvas>(this);
}

void handheldgun_bulletsshowcanvas::update_text(const std::string& bullets,
                                                const std::string& bullets_in_clips) {
    // Each widget is checked on its own, so with one unset the other is still updated.
    if (engine::Text* t = bulletstext.get()) t->set_text(bullets);
    if (engine::Text* t = bullets_in_clip.get()) t->set_text(bullets_in_clips);
}
