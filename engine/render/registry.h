#pragma once
// Live lists: components add themselves when they become active and enabled and leave when
// they stop, so per-frame work is proportional to what is active. Not owning.
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {
class Camera;
class MeshRenderer;
class Light;
class ParticleSystem;
class LineRenderer;
}  // namespace engine

namespace engine::render::detail {

template <class T>
class LiveList {
public:
    void add(T* p) {
        if (index_.count(p)) return;
        index_[p] = items_.size();
        items_.push_back(p);
    }
    void remove(T* p) {
        auto it = index_.find(p);
        if (it == index_.end()) return;
        std::size_t i = it->second;
        index_.erase(it);
        if (i + 1 != items_.size()) {
            items_[i] = items_.back();
            index_[items_[i]] = i;
        }
        items_.pop_back();
    }
    const std::vector<T*>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }

private:
    std::vector<T*> items_;
    std::unordered_map<T*, std::size_t> index_;
};

LiveList<Camera>& live_cameras();
LiveList<MeshRenderer>& live_mesh_renderers();
LiveList<Light>& live_lights();
LiveList<ParticleSystem>& live_particle_systems();
LiveList<LineRenderer>& live_line_renderers();

}  // namespace engine::render::detail
