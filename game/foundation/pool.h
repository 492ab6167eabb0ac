#pragma once
// Copies of one template kept for reuse. A pool is a list of weak handles to copies (a
// registered field, so other components can add to it); copies are parented under the pool's
// parent object, reused by activation and never destroyed by the pool.
#include <vector>

#include "engine/core/game_object.h"

namespace pool {

using Copies = std::vector<engine::Ref<engine::GameObject>>;

// Appends `count` copies of `tmpl` under `parent` (at the top level when it is missing). They
// start in the template's own active state. Nothing happens without a template.
void fill(Copies& copies, const engine::Ref<engine::GameObject>& tmpl, int count,
          const engine::Ref<engine::GameObject>& parent);

// The first inactive copy. When every copy is busy, one more copy is made under `parent`,
// deactivated, appended and returned, so the pool grows by one and never shrinks. Copies that
// were destroyed elsewhere are skipped. Null without a template when a copy is needed.
engine::GameObject* take(Copies& copies, const engine::Ref<engine::GameObject>& tmpl,
                         const engine::Ref<engine::GameObject>& parent);

}  // namespace pool
