#pragma once
// Meshes and textures: CPU-side data shared through shared_ptr (meshes) or owned by the
// process-wide texture registry (textures, looked up by name). The GL backend uploads them on
// first use and again whenever `version` changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "engine/render/camera.h"

namespace engine {

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Color color = Color::white();  // multiplied with the material colour
};

class Mesh;

// A coarser stand-in for a mesh, drawn while the mesh's bounding sphere covers at most
// `max_screen_fraction` of the screen height (diameter over the view height at its distance).
struct MeshLod {
    std::shared_ptr<const Mesh> mesh;
    float max_screen_fraction;
};

class Mesh {
public:
    Mesh();
    ~Mesh();
    Mesh(const Mesh&) = delete;

    std::string name;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
    // Coarser versions, finest first with falling thresholds; empty: always drawn as is. The
    // procedural round shapes fill this in.
    std::vector<MeshLod> lods;

    // Call after editing vertices or indices: recomputes bounds and asks for a re-upload.
    void changed();
    const Bounds& bounds() const { return bounds_; }
    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }
    std::size_t triangle_count() const { return indices.size() / 3; }

    // Appends a quad p0..p3 (in order around its edge) facing `normal`, and boxes etc.; the
    // triangle order is fixed here so every mesh faces the same way.
    void add_quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal, Color c = Color::white());
    void add_box(Vec3 center, Vec3 size, Color c = Color::white());
    void append(const Mesh& other, Vec3 offset = {}, Color tint = Color::white());
    // The version to draw at a screen fraction (see MeshLod): this mesh or one of `lods`.
    const Mesh& lod_for(float screen_fraction) const;

private:
    std::uint64_t id_;
    std::uint64_t version_ = 1;
    Bounds bounds_;
};

using MeshPtr = std::shared_ptr<Mesh>;

// Procedural meshes, centred on the origin; sizes in metres. Each call makes a new mesh;
// the unit_* shapes are shared process-wide.
namespace meshes {
MeshPtr box(Vec3 size = Vec3::one());
MeshPtr plane(float width = 10, float depth = 10, int cells = 1);  // facing +Y
MeshPtr sphere(float radius = 0.5f, int segments = 16);
MeshPtr cylinder(float radius = 0.5f, float height = 2, int segments = 16);  // along Y
MeshPtr capsule(float radius = 0.5f, float height = 2, int segments = 16);   // along Y
// A city block: a pavement slab and `floors` stacked storeys, with window bands in the
// vertex colours. Base centred on the origin at y = 0.
MeshPtr city_block(Vec3 footprint, int floors, float floor_height, Color wall, Color window);
const MeshPtr& unit_box();
const MeshPtr& unit_sphere();
const MeshPtr& unit_capsule();
const MeshPtr& unit_cylinder();
const MeshPtr& unit_plane();
}  // namespace meshes

// RGBA8 image, rows from the bottom up.
class Texture {
public:
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba);
    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return rgba_; }
    void set_pixels(std::vector<std::uint8_t> rgba);
    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }
    // Mostly seen at a grazing angle (the ground): filtered anisotropically where the quality
    // level and the driver allow. Other textures skip it, since it is costly on a software
    // rasteriser and barely shows on walls and figures.
    bool grazing = false;

private:
    std::string name_;
    int width_, height_;
    std::vector<std::uint8_t> rgba_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
};

// Named textures, kept for the whole process (adding a name again replaces the pixels of the
// existing texture, so pointers stay valid).
namespace textures {
Texture* add(const std::string& name, int width, int height, std::vector<std::uint8_t> rgba);
Texture* find(const std::string& name);
Texture* white();  // "white", 1 x 1
Texture* solid(const std::string& name, Color c);
Texture* checker(const std::string& name, Color a, Color b, int cells = 8, int size = 64);
// Horizontal bands of colours, bottom to top (outfits: trousers, shirt, collar...).
Texture* bands(const std::string& name, const std::vector<Color>& colours, int size = 64);
// Value noise around a base colour (concrete, asphalt, grass).
Texture* noise(const std::string& name, Color base, float amount, int size = 64, unsigned seed = 1);
std::vector<std::string> names();
}  // namespace textures

}  // namespace engine
