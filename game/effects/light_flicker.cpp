/*
 * Samples noise each frame at a point made of a random offset and the game time, and maps the
 * result to an intensity between the two bounds.
 */
#include "game/effects/light_flicker.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"

NIMBUS_REGISTER(Lightflicker) {
    t.field("minFlickerIntensity", &Lightflicker::minFlickerIntensity)
        .field("maxFlickerIntensity", &Lightflicker::maxFlickerIntensity)
        .field("mylight", &Lightflicker::mylight)
        .field("randomintensity", &Lightflicker::randomintensity);
}

void Lightflicker::start() {
    randomintensity = engine::random::range(0.0f, 6.0f);
}

void Lightflicker::update() {
    mylight = get_component<engine::Light>();
    engine::Light* light = mylight.get();
    if (light == nullptr) return;
    const float noise =
        engine::perlin_noise(randomintensity, static_cast<float>(engine::time::game_time()));
    // With the default bounds, a noise value of 0.25 gives 0.5 + 0.25 * 2.0 = 1.0.
    light->intensity = engine::lerp(minFlickerIntensity, maxFlickerIntensity, noise);
}
