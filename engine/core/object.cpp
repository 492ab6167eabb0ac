/*
 * Gives each object a slot in one process-wide table and an id made of slot index and generation.
 * Construction takes a freed slot if there is one, and destruction empties the slot and raises its
 * generation, which is how resolve() tells a stale id from a current one. The table has no
 * locking.
 */
#include "engine/core/object.h"

#include <vector>

namespace engine {
namespace {
struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 is the null id
    std::vector<std::uint32_t> free_list;
    std::size_t live = 0;
};
Table& table() {
    static Table t;
    return t;
}
ObjectId allocate(Object* o) {
    Table& t = table();
    std::uint32_t index;
    if (!t.free_list.empty()) {
        index = t.free_list.back();
        t.free_list.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    t.slots[index].object = o;
    ++t.live;
    return ObjectId{index, t.slots[index].generation};
}
}  // namespace

Object::Object() : id_(allocate(this)) {}
Object::Object(const Object&) : id_(allocate(this)) {}
Object::~Object() {
    Table& t = table();
    Slot& s = t.slots[id_.index];
    s.object = nullptr;
    // Makes outstanding ids stale before the slot can be reused: after this, id {5, 1} no longer
    // matches slot 5, now at generation 2, even when a new object moves in.
    ++s.generation;
    t.free_list.push_back(id_.index);
    --t.live;
}

Object* Object::resolve(ObjectId id) {
    if (id.index == 0) return nullptr;
    const Table& t = table();
    if (id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

std::size_t Object::live_count() { return table().live; }

}  // namespace engine
