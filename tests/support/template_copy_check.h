#pragma once
// The template-copy check: copies an object tree the way content copies templates, then walks
// every component of the copy. Each registered reference must point at the copy's counterpart
// where the original pointed inside the original's tree, and stay where it was otherwise (an
// empty one stays empty, unless the copy's own creation hooks fill it from outside the tree). A
// reference member someone forgot to register is not remapped by copies, so it still names an
// object of the original: the check also looks through each copied component's own bytes for a
// handle naming one, and reports it.
//
// Returns one line per fault; empty when the copy is sound. The copy is deactivated and
// destroyed before it returns, so none of its start-ups run.
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/type_info.h"

namespace testsupport {

namespace copy_check_detail {

inline void flatten(const engine::GameObject& go, std::vector<const engine::GameObject*>& out) {
    out.push_back(&go);
    for (engine::Transform* ch : go.transform().children()) flatten(*ch->game_object(), out);
}

inline std::uint64_t key(engine::ObjectId id) {
    return (static_cast<std::uint64_t>(id.generation) << 32) | id.index;
}

inline std::vector<const engine::Object*> registered_targets(engine::Component& c,
                                                             std::vector<std::string>* names) {
    std::vector<const engine::Object*> out;
    c.type().for_each_field([&](const engine::FieldInfo& f) {
        if (!f.visit_refs) return;
        f.visit_refs(c, [&](engine::RefBase& r) {
            out.push_back(r.get_object());
            if (names) names->push_back(f.name);
        });
    });
    return out;
}

inline std::string name_of(const engine::Object* o) {
    if (!o) return "none";
    if (auto* go = dynamic_cast<const engine::GameObject*>(o)) return "object " + go->name();
    if (auto* c = dynamic_cast<const engine::Component*>(o))
        return c->type().name + " on " + c->game_object()->name();
    return "an asset";
}

}  // namespace copy_check_detail

inline std::vector<std::string> template_copy_faults(const engine::GameObject& original) {
    using namespace copy_check_detail;
    std::vector<std::string> faults;
    engine::GameObject* copy = engine::instantiate(original);

    std::vector<const engine::GameObject*> from, to;
    flatten(original, from);
    flatten(*copy, to);
    if (from.size() != to.size()) {
        faults.push_back("the copy has " + std::to_string(to.size()) + " objects, the original " +
                         std::to_string(from.size()));
    } else {
        // Everything inside the original, with its counterpart in the copy.
        std::map<const engine::Object*, const engine::Object*> counterpart;
        std::set<std::uint64_t> original_ids;
        std::vector<std::pair<engine::Component*, engine::Component*>> pairs;
        for (std::size_t i = 0; i < from.size(); ++i) {
            counterpart[from[i]] = to[i];
            original_ids.insert(key(from[i]->object_id()));
            const auto& a = from[i]->components();
            const auto& b = to[i]->components();
            if (a.size() != b.size()) {
                faults.push_back(from[i]->name() + ": component count differs in the copy");
                continue;
            }
            for (std::size_t k = 0; k < a.size(); ++k) {
                counterpart[a[k].get()] = b[k].get();
                original_ids.insert(key(a[k]->object_id()));
                pairs.emplace_back(a[k].get(), b[k].get());
            }
        }
        for (auto [a, b] : pairs) {
            const std::string where = a->type().name + " on " + a->game_object()->name();
            std::vector<std::string> names;
            const auto was = registered_targets(*a, &names);
            const auto now = registered_targets(*b, nullptr);
            if (was.size() != now.size()) {
                faults.push_back(where + ": the copy holds a different number of references");
                continue;
            }
            for (std::size_t i = 0; i < was.size(); ++i) {
                // The copy's own creation hooks may fill an empty one (a main camera found on
                // creation), but never with a piece of the original.
                if (!was[i] && (!now[i] || !counterpart.count(now[i]))) continue;
                auto inside = counterpart.find(was[i]);
                const engine::Object* expected =
                    inside != counterpart.end() ? inside->second : was[i];
                if (now[i] != expected)
                    faults.push_back(where + "." + names[i] + ": points at " + name_of(now[i]) +
                                     ", expected " + name_of(expected));
            }
            // A handle the registration does not list keeps naming the original's tree. The
            // bytes of the engine's base classes are skipped: they hold its own bookkeeping
            // (the owner pointer, the enabled flag), whose halves can read like an id once a
            // scene has enough objects.
            const std::size_t bytes = b->type().size;
            const auto* raw = static_cast<const unsigned char*>(dynamic_cast<const void*>(b));
            const std::size_t own = dynamic_cast<const engine::Behaviour*>(b)
                                        ? sizeof(engine::Behaviour)
                                        : sizeof(engine::Component);
            for (std::size_t off = own; off + sizeof(engine::ObjectId) <= bytes;
                 off += alignof(engine::ObjectId)) {
                engine::ObjectId id;
                std::memcpy(&id, raw + off, sizeof id);
                if (!id || !original_ids.count(key(id))) continue;
                faults.push_back(where + ": an unregistered reference still names " +
                                 name_of(engine::Object::resolve(id)) + " of the original");
            }
        }
    }
    copy->set_active(false);
    engine::destroy(copy);
    return faults;
}

}  // namespace testsupport
