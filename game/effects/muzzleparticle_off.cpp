/*
 * Copies the bullet effect on activation, then switches its own object off after a delay.
 */
#include "game/effects/muzzleparticle_off.h"

NIMBUS_REGISTER(muzzleparticle_off) {
    t.field("time_off", &muzzleparticle_off::time_off)
        .field("sniperbullet", &muzzleparticle_off::sniperbullet);
    t.method("off", &muzzleparticle_off::off);
}

void muzzleparticle_off::on_enable() {
    // An empty template skips only the copy; the switch-off is still queued.
    if (engine::GameObject* bullet = sniperbullet.get())
        engine::instantiate(*bullet, transform().position(), transform().rotation());
    invoke("off", time_off);
}

void muzzleparticle_off::off() {
    game_object()->set_active(false);
}
