#pragma once
// Typed reads and writes of registered fields, for scripted sets and watches (timelines and the
// inspector's console). type_info.h builds a field's `get` and `set` from these; a write takes
// only a value of the field's own kind (an int may go into a float field), so callers check
// the kind before the first frame and the write itself cannot fail half-way.
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class Component;
class GameObject;

// monostate: the field has no typed value (lists, records). A rotation reads as a Quat and
// is written as its Euler angles (a Vec3, degrees); a weak handle reads as what it points at.
using FieldValue =
    std::variant<std::monostate, bool, int, float, std::string, Vec3, Quat, Color, RefBase>;

// Text of a value as the inspector shows fields.
std::string field_value_text(const FieldValue& v);

namespace detail {

template <class M>
FieldValue read_field(const M& v) {
    if constexpr (std::is_same_v<M, bool>)
        return v;
    else if constexpr (std::is_enum_v<M>)
        return static_cast<int>(v);
    else if constexpr (std::is_integral_v<M>)
        return static_cast<int>(v);
    else if constexpr (std::is_floating_point_v<M>)
        return static_cast<float>(v);
    else if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, Vec3> ||
                       std::is_same_v<M, Quat> || std::is_same_v<M, Color>)
        return v;
    else if constexpr (std::is_base_of_v<RefBase, M>)
        return static_cast<const RefBase&>(v);
    else
        return std::monostate{};
}

// Reference fields are written only when they hold a game object: a handle of any other type
// must point at an object of exactly that type, which a script naming an object cannot promise.
template <class M>
constexpr bool is_writable_field() {
    if constexpr (std::is_base_of_v<RefBase, M>)
        return std::is_same_v<M, Ref<GameObject>>;
    else
        return std::is_arithmetic_v<M> || std::is_enum_v<M> || std::is_same_v<M, std::string> ||
               std::is_same_v<M, Vec3> || std::is_same_v<M, Quat> || std::is_same_v<M, Color>;
}

// False, with the field untouched, when the value is of another kind. A handle written into a
// Ref<GameObject> must be a game object's.
template <class M>
bool write_field(M& field, const FieldValue& v) {
    if constexpr (std::is_same_v<M, bool>) {
        if (auto* b = std::get_if<bool>(&v)) field = *b;
        return std::holds_alternative<bool>(v);
    } else if constexpr (std::is_enum_v<M> || std::is_integral_v<M>) {
        if (auto* i = std::get_if<int>(&v)) field = static_cast<M>(*i);
        return std::holds_alternative<int>(v);
    } else if constexpr (std::is_floating_point_v<M>) {
        if (auto* f = std::get_if<float>(&v))
            field = static_cast<M>(*f);
        else if (auto* i = std::get_if<int>(&v))
            field = static_cast<M>(*i);
        else
            return false;
        return true;
    } else if constexpr (std::is_same_v<M, Quat>) {
        if (auto* e = std::get_if<Vec3>(&v)) field = Quat::euler(*e);
        return std::holds_alternative<Vec3>(v);
    } else if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, Vec3> ||
                         std::is_same_v<M, Color>) {
        if (auto* x = std::get_if<M>(&v)) field = *x;
        return std::holds_alternative<M>(v);
    } else if constexpr (std::is_same_v<M, Ref<GameObject>>) {
        if (auto* r = std::get_if<RefBase>(&v)) field.set_id(r->id());
        return std::holds_alternative<RefBase>(v);
    } else {
        (void)field;
        (void)v;
        return false;
    }
}

}  // namespace detail

}  // namespace engine
