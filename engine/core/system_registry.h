#pragma once
// Systems by type, made on first use and kept in creation order; shared by the engine (its
// engine-wide systems) and by each scene (its own physics world, navigation...).
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/system.h"

namespace engine {

class SystemRegistry {
public:
    SystemRegistry() = default;
    SystemRegistry(const SystemRegistry&) = delete;
    ~SystemRegistry() { clear(); }

    template <class T, class... A>
    T& get_or_make(A&&... args) {
        auto it = by_type_.find(typeid(T));
        if (it != by_type_.end()) return static_cast<T&>(*it->second);
        auto s = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *s;
        order_.push_back(s.get());
        by_type_.emplace(typeid(T), std::move(s));
        return ref;
    }
    template <class T>
    T* find() const {
        auto it = by_type_.find(typeid(T));
        return it == by_type_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    const std::vector<System*>& in_creation_order() const { return order_; }
    // Destroys the systems in reverse order of creation.
    void clear() {
        for (auto it = order_.rbegin(); it != order_.rend(); ++it)
            for (auto& [type, owned] : by_type_)
                if (owned.get() == *it) {
                    owned.reset();
                    break;
                }
        by_type_.clear();
        order_.clear();
    }

private:
    std::unordered_map<std::type_index, std::unique_ptr<System>> by_type_;
    std::vector<System*> order_;
};

}  // namespace engine
