#pragma once
// Internal to the renderer: the GL backend. Its files: resources and the frame (gl_renderer.cpp),
// the 3D pass of a camera (gl_scene_pass.cpp), effects, debug lines and the UI
// (gl_overlay_pass.cpp).
#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/system.h"
#include "engine/render/backend.h"
#include "engine/render/gl.h"
#include "engine/render/matrix.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"

namespace engine {
class Window;
}

namespace engine::render::detail {

// The last frame's figures (last_stats()) and whether a GL renderer is up (has_gpu()).
extern RenderStats g_stats;
extern bool g_has_gpu;

struct FxVertex {
    Vec3 pos;
    Vec2 uv;
    Color color;
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    std::uint64_t version = 0;
};

struct GpuTexture {
    GLuint tex = 0;
    std::uint64_t version = 0;
    int filter_level = -1;  // the quality level its filtering was set for
};

class GlRenderer : public System {
public:
    explicit GlRenderer(Window* w);
    ~GlRenderer() override;
    int order() const override { return 1000; }

    void render() override;

private:
    static GLuint shader(GLenum kind, const char* prefix, const char* src);
    static GLuint program(const char* prefix, const char* vs, const char* fs);
    // An offscreen colour and depth target.
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        int w = 0, h = 0;
    };
    static void ensure_target(Target& t, int w, int h);
    static void free_target(Target& t);
    bool read_frame(int& w, int& h, std::vector<std::uint8_t>& px);
    // Shows the frame the last render() drew in the window (swaps its buffers).
    void present_last_frame();

    // Mesh vertex attributes 0-3 from the bound array buffer.
    static void set_vertex_layout();
    // A vertex array over new vertex and index buffers, all three left bound for their layout.
    static void make_indexed_arrays(GLuint& vao, GLuint& vbo, GLuint& ibo);
    static void free_mesh(GpuMesh& m);
    GpuMesh& gpu_mesh(const Mesh& mesh);
    GLuint gpu_texture(const Texture* t);
    // Most anisotropic samples the driver offers; 1 without the extension.
    static float query_max_anisotropy();

    // The moving renderers of one texture (and lit or not), drawn in one call: their meshes
    // put in world space together, nearest first.
    struct BucketItem {
        float distance;
        const Mesh* mesh;
        Matrix4 m;
        Color color;
        const MeshRenderer* owner;  // only while a draw log is set
    };
    struct Bucket {
        const Texture* texture = nullptr;
        bool unlit = false;
        std::vector<BucketItem> items;
        Bounds box;           // around every item's box
        float nearest = 0;    // from the camera to the nearest item's box
        std::uint32_t first = 0, count = 0, vertices = 0, base = 0;  // in the frame's moving-mesh buffers
    };
    struct Cell {
        float distance;  // negative: out of view, drawn only into the shadow map
        const detail::StaticBatch* batch;
        const Mesh* mesh;
        bool casts;      // inside the shadow map's box
    };
    struct ContactBody {
        const GameObject* object;
        Bounds box;
    };

    static float distance_to_box(Vec3 p, const Bounds& b);
    // Same box as MeshRenderer::world_bounds, from the model matrix already at hand.
    static Bounds world_bounds(const Mesh& mesh, const Matrix4& m);

    // Everything the lit shaders read that stays the same through one camera's pass.
    struct LightState {
        float ambient[3], sun_dir[3], sun_color[3], camera_pos[3], fog[4], fog_color[3];
        float point_pos[16], point_color[12];  // point_pos: xyz and the range
        int points = 0;
        float view_proj[16];
        int shadow_taps = 0;  // 0: no shadow map this pass
        float shadow_matrix[16], shadow_params[4], shadow_offset;
        float shadow_reach = 0;  // receivers wholly this far from the camera have the shadow faded out
    };
    struct LitProgram {
        GLuint id = 0;
        GLint view_proj, camera_pos, ambient, sun_dir, sun_color, point_pos, point_color, fog, fog_color, tex;
        GLint shadow_matrix, shadow_offset, shadow_map, shadow_params;
        std::uint64_t pass = 0;  // the camera pass whose uniforms it holds
        unsigned point_set = 0;  // which of the pass's point lights its light uniforms hold
    };

    // Lights of one camera's pass: the strongest sun and the nearest point lights the quality
    // level allows, within the draw distance.
    void set_lighting(const Camera& cam, const Matrix4& vp, const RenderQuality& q, float draw_distance);
    LitProgram& lit_program(bool textured, bool unlit, bool fog, int points, int shadow_taps);
    // The lit program for a draw whose geometry lies in `box`, `nearest` metres from the camera
    // at its closest: it lights only the pass's point lights whose range reaches the box and
    // looks up the shadow map only where the shadow has not faded out, so every pixel gets the
    // same light as with all of them, for less work per pixel.
    void use_lit(bool textured, bool unlit, const Bounds& box, float nearest);
    void bind_texture(const Texture* tex);
    // Every bucket's items into the frame's world-space buffers (one upload), then a call each.
    void draw_buckets();

    // A mesh already in world space (a static cell): its buffers were uploaded once.
    void draw_merged(const Mesh& mesh, const Texture* tex, bool unlit, const Bounds& box, float nearest);
    static void log_draw(detail::DrawKind kind, int instances = 1, std::vector<const MeshRenderer*> owners = {},
                         const detail::StaticBatch* batch = nullptr) {
        if (auto* log = detail::draw_log()) log->push_back({kind, instances, std::move(owners), batch});
    }

    void draw_camera(Camera& cam);
    void draw_sky(const Camera& cam);

    // The sun's shadow map (gl_shadow_pass.cpp): its matrix over the view's near range, then
    // the depth of every caster recorded in shadow_casters_ and the cells in cells_.
    bool place_shadow_map(const Camera& cam, const RenderQuality& q);
    void draw_shadow_map(const RenderQuality& q);
    void add_shadow_caster(const Mesh& mesh, const Matrix4& m);
    // Contact shadows: a soft dark disc on the ground under each moving body near the camera.
    void draw_contact_shadows(const Camera& cam, const Matrix4& vp, const RenderQuality& q);
    // The outermost object at or above `t` with a rigid body, or null; each transform is looked
    // at once a frame however many limbs hang below it (body_memo_, cleared every frame).
    const GameObject* outermost_body(const Transform* t);
    void push_quad(Vec3 c, Vec3 right, Vec3 up, Color col, bool soft);
    void flush_fx(GLenum mode, bool additive);
    void draw_effects(Camera& cam, const Matrix4& vp);
    void draw_ui(int w, int h, float dt);

    // Texture ids in the UI draw lists: the font atlas, or an engine Texture pointer.
    GLuint ui_texture(ImTextureID id);
    void upload_font_atlas(ImGuiIO& io);

    struct BucketKey {
        std::uint64_t tex;
        bool unlit;
        bool operator==(const BucketKey&) const = default;
    };
    struct BucketHash {
        std::size_t operator()(const BucketKey& k) const { return std::hash<std::uint64_t>()(k.tex * 2654435761u ^ k.unlit); }
    };

    struct ShadowBucket {
        const Mesh* mesh = nullptr;
        std::vector<Matrix4> transforms;  // each place the mesh casts from this frame
    };
    struct ShadowProgram {
        GLuint id = 0;
        GLint view_proj = -1;
    };

    Window* window_;
    const Light* sun_ = nullptr;
    GLuint sky_ = 0, sky_vao_ = 0;
    GLint sky_right_ = -1, sky_up_ = -1, sky_forward_ = -1, sky_horizon_ = -1, sky_zenith_ = -1, sky_sun_dir_ = -1,
          sky_sun_color_ = -1;
    ShadowProgram shadow_program_;  // world-space positions: the cells and the gathered casters
    GLuint shadow_fbo_ = 0, shadow_tex_ = 0;
    int shadow_size_ = 0;
    Matrix4 shadow_vp_;
    std::unordered_map<std::uint64_t, ShadowBucket> shadow_casters_;
    // This frame's moving casters in world space, drawn into the shadow map at once.
    std::vector<Vec3> caster_positions_;
    std::vector<std::uint32_t> caster_indices_;
    GLuint caster_vao_ = 0, caster_vbo_ = 0, caster_ibo_ = 0;
    std::vector<ContactBody> contact_bodies_;
    std::unordered_map<const Transform*, const GameObject*> body_memo_;
    GLuint fx_ = 0, ui_ = 0;
    std::string prefix_;
    float max_anisotropy_ = 1.0f;
    std::unordered_map<int, LitProgram> lit_programs_;
    LightState light_;
    std::uint64_t pass_ = 0;
    bool fog_on_ = false;
    GLuint fx_vao_ = 0, fx_vbo_ = 0, ui_vao_ = 0, ui_vbo_ = 0, ui_ibo_ = 0;
    // The frame is drawn straight into the window's back buffer; under a render scale below 1
    // the 3D view draws into scene_ first, smaller, and is scaled up into it. Screenshots read
    // the back buffer while it holds the frame not yet shown.
    Target scene_;
    // Binds where the 3D view draws, scene_ under a render scale, else the window, with its
    // viewport.
    void bind_view() const;
    int view_w_ = 0, view_h_ = 0;  // of the 3D view this frame
    bool scaled_ = false;
    int frame_w_ = 0, frame_h_ = 0;  // of the last frame drawn
    bool unpresented_ = false;        // drawn but not yet shown in the window
    GLuint font_gl_ = 0;
    std::uintptr_t font_tex_ = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::unordered_map<BucketKey, Bucket, BucketHash> buckets_;
    std::vector<FxVertex> fx_verts_;
    std::vector<Cell> cells_;
    std::vector<Bucket*> drawn_buckets_;
    std::vector<Vertex> moving_vertices_;
    std::vector<std::uint32_t> moving_indices_;
    std::vector<const MeshRenderer*> owners_;
    GLuint moving_vao_ = 0, moving_vbo_ = 0, moving_ibo_ = 0;
    RenderStats stats_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace engine::render::detail
