/*
 * Both operations make copies through one helper, so prefilled and added copies get the same
 * parenting. A copy counts as free purely by its own active flag, so a caller of take must
 * activate what it gets before asking again, or the same copy comes back.
 */
#include "game/foundation/pool.h"

namespace pool {

namespace {

engine::GameObject* copy_of(engine::GameObject& tmpl,
                            const engine::Ref<engine::GameObject>& parent) {
    engine::GameObject* p = parent.get();
    return p ? engine::instantiate(tmpl, &p->transform()) : engine::instantiate(tmpl);
}

}  // namespace

void fill(Copies& copies, const engine::Ref<engine::GameObject>& tmpl, int count,
          const engine::Ref<engine::GameObject>& parent) {
    engine::GameObject* t = tmpl.get();
    if (!t) return;
    for (int i = 0; i < count; ++i) copies.emplace_back(copy_of(*t, parent));
}

engine::GameObject* take(Copies& copies, const engine::Ref<engine::GameObject>& tmpl,
                         const engine::Ref<engine::GameObject>& parent) {
    for (const engine::Ref<engine::GameObject>& r : copies) {
        engine::GameObject* c = r.get();
        if (c && !c->active_self()) return c;
    }
    engine::GameObject* t = tmpl.get();
    if (!t) return nullptr;
    engine::GameObject* c = copy_of(*t, parent);
    // The template may be active, so the new copy is switched off to come back in the same state
    // as a reused one.
    c->set_active(false);
    copies.emplace_back(c);
    return c;
}

}  // namespace pool
