// Draws a small scene through the real window and GL path (desktop 3.3 and ES 3.0) and checks
// the screenshot's pixels.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/widgets.h"
#include "support/temp_dir.h"

using namespace engine;

namespace {

struct Pixels {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;  // top-down rows as stored in the PNG
    // x, y in our screen convention: pixels from the bottom left.
    Color at(int x, int y) const {
        const unsigned char* p = &rgba[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
};

// Saves the presented frame as PNG in a fresh temporary folder of its own (removed once the
// pixels are read) and loads it back; no pixels when either step fails.
Pixels screenshot(Window& window, const char* name) {
    Pixels px;
    testsupport::TempDir dir("render");
    const std::string path = dir.file(name);
    if (!dir.ok() || !window.save_screenshot(path)) return px;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &px.w, &px.h, &n, 4);
    if (data) px.rgba.assign(data, data + static_cast<std::size_t>(px.w) * px.h * 4);
    stbi_image_free(data);
    return px;
}

bool near(Color a, Color b, float tol = 0.08f) {
    return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}

GameObject* widget(const char* name, Transform* parent, Vec2 pos, Vec2 size) {
    GameObject* go = GameObject::create(name);
    go->transform().set_parent(parent, false);
    auto* rt = go->add_component<RectTransform>();
    rt->anchor_min = rt->anchor_max = {0, 0};
    rt->pivot = {0, 0};
    rt->anchored_position = pos;
    rt->size_delta = size;
    return go;
}

// Parameter: the ES 3.0 path (else GL 3.3).
class RenderScene : public ::testing::TestWithParam<bool> {
protected:
    // A hidden 1280 x 720 window, or none: the test is then skipped, or failed when the run
    // requires a display (NIMBUS_REQUIRE_DISPLAY=1).
    void open_window(bool gles, std::unique_ptr<Window>& window) {
        const char* req = std::getenv("NIMBUS_REQUIRE_DISPLAY");
        const bool required = req && std::string(req) == "1";
        std::string error;
        WindowConfig cfg;
        cfg.gles = gles;
        cfg.hidden = true;
        if (std::getenv("DISPLAY")) window = Window::open(cfg, &error);
        else error = "DISPLAY is not set";
        if (window) return;
        if (required) FAIL() << "no display although one is required: " << error;
        GTEST_SKIP() << "no display: " << error;
    }
};

TEST_P(RenderScene, ScreenshotShowsBoxesPanelTextFillAndOnlyActiveButton) {
    const bool gles = GetParam();
    std::unique_ptr<Window> window;
    open_window(gles, window);
    if (!window) return;
    ASSERT_EQ(window->width(), 1280);
    ASSERT_EQ(window->height(), 720);
    {
        Engine eng;
        render::install(eng, window.get());

        GameObject* cam_go = GameObject::create("Camera");
        cam_go->set_tag("MainCamera");
        auto* cam = cam_go->add_component<Camera>();
        cam->background = {0.1f, 0.2f, 0.6f, 1};
        cam_go->transform().set_position({0, 3, -10});
        cam_go->transform().look_at({0, 0, 0});

        GameObject* sun = GameObject::create("Sun");
        sun->add_component<Light>()->intensity = 1.0f;
        sun->transform().set_rotation(Quat::euler(50, 30, 0));

        for (int i = -1; i <= 1; ++i) {
            GameObject* b = GameObject::create("Box");
            auto* mr = b->add_component<MeshRenderer>();
            mr->mesh = meshes::unit_box();
            mr->material.color = {0.9f, 0.1f, 0.1f, 1};
            b->transform().set_position({i * 2.0f, 0, 0});
        }

        GameObject* canvas = GameObject::create("Canvas");
        canvas->add_component<Canvas>();
        canvas->add_component<RectTransform>();
        Transform* root = &canvas->transform();

        GameObject* panel = widget("Panel", root, {40, 40}, {400, 200});
        panel->add_component<Image>()->color = {0.2f, 0.2f, 0.2f, 1};
        GameObject* label = widget("Label", &panel->transform(), {20, 120}, {360, 60});
        auto* text = label->add_component<Text>();
        text->text = "NIMBUS 1234";
        text->font_size = 40;
        text->color = Color::white();

        GameObject* bar = widget("Bar", root, {800, 600}, {400, 60});
        auto* img = bar->add_component<Image>();
        img->color = {0.1f, 0.9f, 0.1f, 1};
        img->image_type = ImageType::Filled;
        img->set_fill_amount(0.5f);

        GameObject* on = widget("On", root, {800, 60}, {160, 80});
        on->add_component<Image>()->color = {1, 1, 0, 1};
        on->add_component<Button>();
        GameObject* off = widget("Off", root, {1000, 60}, {160, 80});
        off->add_component<Image>()->color = {1, 0, 1, 1};
        off->add_component<Button>();
        off->set_active(false);

        eng.run_frames(3);
        EXPECT_GT(render::last_stats().draw_calls, 1);
        EXPECT_GT(render::last_stats().ui_draw_calls, 0);
        EXPECT_EQ(render::last_stats().renderers_visible, 3);

        Pixels px = screenshot(*window, "scene.png");
        ASSERT_EQ(px.w, 1280);
        ASSERT_EQ(px.h, 720);

        const Color sky = cam->background;
        // The middle box sits in the screen centre and is lit red.
        Color mid = px.at(640, 360);
        EXPECT_GT(mid.r, 0.3f);
        EXPECT_LT(mid.g, 0.15f);
        EXPECT_TRUE(near(px.at(20, 700), sky));
        // Fill 0.5 of a bar from x = 800 to 1200: green up to 1000, sky after.
        EXPECT_TRUE(near(px.at(820, 630), {0.1f, 0.9f, 0.1f, 1}));
        EXPECT_TRUE(near(px.at(990, 630), {0.1f, 0.9f, 0.1f, 1}));
        EXPECT_TRUE(near(px.at(1010, 630), sky));
        EXPECT_TRUE(near(px.at(1180, 630), sky));
        // The panel shows, and its text area holds light glyph pixels.
        EXPECT_TRUE(near(px.at(50, 50), {0.2f, 0.2f, 0.2f, 1}));
        int bright = 0;
        for (int y = 160; y < 220; ++y)
            for (int x = 60; x < 420; ++x) bright += px.at(x, y).r > 0.7f;
        EXPECT_GT(bright, 300);
        // Active button drawn; the inactive one absent (sky shows through).
        EXPECT_TRUE(near(px.at(880, 100), {1, 1, 0, 1}));
        EXPECT_TRUE(near(px.at(1080, 100), sky));
    }
}

// Moving renderers of one texture draw in one call, whatever their meshes, yet each keeps its
// own colour, also when it changes after the first frame; the draw log accounts for every draw
// call and every renderer in it.
TEST_P(RenderScene, MovingMeshesOfOneTextureDrawOnceWithEachRenderersOwnColourAndTheLogCountsEveryDraw) {
    const bool gles = GetParam();
    std::unique_ptr<Window> window;
    open_window(gles, window);
    if (!window) return;
    {
        Engine eng;
        render::install(eng, window.get());
        GameObject* cam_go = GameObject::create("Camera");
        auto* cam = cam_go->add_component<Camera>();
        cam->background = {0, 0, 0, 1};
        cam_go->transform().set_position({0, 0, -10});
        cam_go->transform().look_at({0, 0, 0});
        auto* sun = GameObject::create("Sun")->add_component<Light>();
        sun->transform().set_rotation(Quat::euler(0, 0, 0));  // straight along +z, onto the faces seen

        auto box = [](Vec3 pos, MeshPtr mesh, Color c) {
            GameObject* go = GameObject::create("Box");
            go->transform().set_position(pos);
            auto* mr = go->add_component<MeshRenderer>();
            mr->mesh = std::move(mesh);
            mr->material.color = c;
            return mr;
        };
        // Three on one mesh and one on a mesh of its own, all untextured (one call), one with a
        // texture (a call of its own), two static ones merged.
        const Color colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        MeshRenderer* shared[3];
        for (int i = 0; i < 3; ++i) shared[i] = box({(i - 1) * 3.0f, 1.5f, 0}, meshes::unit_box(), colours[i]);
        box({-3, -1.5f, 0}, meshes::box({1, 1, 1}), {1, 1, 1, 1});
        textures::checker("instanced_checker", {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1});
        box({-1, -1.5f, 0}, meshes::unit_box(), {1, 1, 1, 1})->material.set_main_texture("instanced_checker");
        GameObject* statics = GameObject::create("Statics");
        for (float x : {1.5f, 4.5f}) {  // in one 64 m cell
            MeshRenderer* mr = box({x, -1.5f, 0}, meshes::box({1, 1, 1}), {1, 1, 0, 1});
            mr->transform().set_parent(&statics->transform());
            mr->is_static = true;
        }
        ASSERT_EQ(render::static_batch(*statics), 1);

        std::vector<render::detail::DrawRecord> log;
        render::detail::set_draw_log(&log);
        eng.run_frames(1);
        render::detail::set_draw_log(nullptr);
        const render::RenderStats stats = render::last_stats();
        EXPECT_EQ(static_cast<int>(log.size()), stats.draw_calls);
        int cells = 0;
        std::vector<int> instanced;
        for (const auto& d : log) {
            if (d.kind == render::detail::DrawKind::StaticCell) ++cells;
            if (d.kind == render::detail::DrawKind::Meshes) {
                instanced.push_back(d.instances);
                EXPECT_EQ(static_cast<int>(d.renderers.size()), d.instances);
            }
        }
        std::sort(instanced.begin(), instanced.end());
        EXPECT_EQ(cells, 1);
        EXPECT_EQ(instanced, (std::vector<int>{1, 4}));
        EXPECT_EQ(stats.draw_calls, 3);

        auto centre_of = [&](MeshRenderer* r) {
            Vec3 p = cam->world_to_screen_point(r->transform().position());
            return std::pair<int, int>{static_cast<int>(p.x), static_cast<int>(p.y)};
        };
        auto dominant = [](Color c) { return c.r > 0.3f ? 0 : c.g > 0.3f ? 1 : c.b > 0.3f ? 2 : -1; };
        Pixels px = screenshot(*window, "instanced.png");
        ASSERT_EQ(px.w, 1280);
        for (int i = 0; i < 3; ++i) {
            auto [x, y] = centre_of(shared[i]);
            Color c = px.at(x, y);
            EXPECT_EQ(dominant(c), i) << "box " << i << " shows " << c.r << " " << c.g << " " << c.b;
        }
        // A colour changed later shows on the next frame; the neighbours keep theirs.
        shared[0]->material.color = {0, 0, 1, 1};
        eng.run_frames(1);
        px = screenshot(*window, "instanced_recoloured.png");
        auto [x0, y0] = centre_of(shared[0]);
        auto [x1, y1] = centre_of(shared[1]);
        EXPECT_EQ(dominant(px.at(x0, y0)), 2);
        EXPECT_EQ(dominant(px.at(x1, y1)), 1);
        EXPECT_EQ(render::last_stats().draw_calls, 3);
    }
    render::clear_static_batches();
}

// A box held two metres over a white ground plane under a sun 45 degrees up: at the two
// shadow-mapped levels its shadow lies where the sun's ray through the box meets the ground,
// and nowhere else.
TEST_P(RenderScene, BoxShadowFallsOnTheGroundWhereTheSunPutsIt) {
    const bool gles = GetParam();
    std::unique_ptr<Window> window;
    open_window(gles, window);
    if (!window) return;
    for (int quality : {0, 1}) {
        SCOPED_TRACE(quality);
        Engine eng;
        time::set_quality_level(quality);
        render::install(eng, window.get());
        GameObject* cam_go = GameObject::create("Camera");
        cam_go->set_tag("MainCamera");
        auto* cam = cam_go->add_component<Camera>();
        cam_go->transform().set_position({10, 15, 0});
        cam_go->transform().look_at({0, 0, 0});
        GameObject* sun = GameObject::create("Sun");
        sun->add_component<Light>()->intensity = 1.0f;
        sun->transform().set_rotation(Quat::euler(45, 0, 0));  // shines toward +Z and down
        const Vec3 sun_dir = sun->transform().forward();
        ASSERT_NEAR(sun_dir.y, -std::sqrt(0.5f), 1e-3f);
        auto add_box = [](Vec3 pos, Vec3 size) {
            GameObject* b = GameObject::create("Box");
            auto* mr = b->add_component<MeshRenderer>();
            mr->mesh = meshes::unit_box();
            b->transform().set_position(pos);
            b->transform().set_local_scale(size);
        };
        add_box({0, -0.05f, 0}, {40, 0.1f, 40});
        const Vec3 box{0, 2, 0};
        add_box(box, {1, 1, 1});
        eng.run_frames(3);
        EXPECT_GT(render::last_stats().shadow_draw_calls, 0);
        const Pixels px = screenshot(*window, gles ? "nimbus_shadow_es.png" : "nimbus_shadow_gl.png");
        ASSERT_EQ(px.w, 1280);
        auto ground = [&](Vec3 p) {
            const Vec3 s = cam->world_to_screen_point(p);
            const Color c = px.at(static_cast<int>(s.x), static_cast<int>(s.y));
            return (c.r + c.g + c.b) / 3.0f;
        };
        // The sun's ray through the box's centre meets the ground two metres on along +Z.
        const Vec3 shadow = box + sun_dir * (box.y / -sun_dir.y);
        ASSERT_NEAR(shadow.z, 2.0f, 1e-3f);
        const float lit = ground({0, 0, -2});
        EXPECT_GT(lit, 0.5f);
        EXPECT_LT(ground(shadow), lit * 0.75f);
        // The shadow is the box's size: a metre and a half aside the ground is lit again.
        for (Vec3 aside : {Vec3{1.5f, 0, 0}, Vec3{-1.5f, 0, 0}, Vec3{0, 0, 1.5f}})
            EXPECT_NEAR(ground(shadow + aside), lit, 0.05f) << aside.x << " " << aside.z;
    }
}

// Point lights are lit per draw, only by the lights whose range reaches the draw's box: a
// lamp between two ground tiles (one a merged static cell, one an instanced mesh) lights the
// near edge of both, and a lamp nearer the camera that reaches neither takes nothing from it.
TEST_P(RenderScene, PointLightPoolsReachEveryDrawTheirRangeTouches) {
    const bool gles = GetParam();
    std::unique_ptr<Window> window;
    open_window(gles, window);
    if (!window) return;
    Engine eng;
    time::set_quality_level(0);
    render::install(eng, window.get());
    render::Environment& env = render::environment();
    const render::Environment saved = env;
    env.ambient = {0.15f, 0.15f, 0.15f, 1};
    GameObject* cam_go = GameObject::create("Camera");
    cam_go->set_tag("MainCamera");
    auto* cam = cam_go->add_component<Camera>();
    cam_go->transform().set_position({0, 14, -0.01f});
    cam_go->transform().look_at({0, 0, 0});
    // A sun at the horizon: no direct light and no shadow map, only the lamps and the ambient.
    GameObject* sun = GameObject::create("Sun");
    sun->add_component<Light>()->intensity = 0.0f;
    auto tile = [](float x, Transform* parent) {
        GameObject* b = GameObject::create("Tile");
        auto* mr = b->add_component<MeshRenderer>();
        mr->mesh = meshes::box({6, 0.1f, 6});
        b->transform().set_parent(parent, false);
        b->transform().set_position({x, -0.05f, 0});
        return mr;
    };
    GameObject* statics = GameObject::create("Statics");
    tile(-3.05f, &statics->transform())->is_static = true;
    tile(3.05f, nullptr);
    ASSERT_EQ(render::static_batch(*statics), 1);
    auto lamp = [](Vec3 at, float range) {
        GameObject* go = GameObject::create("Lamp");
        auto* l = go->add_component<Light>();
        l->light_type = LightType::Point;
        l->range = range;
        l->intensity = 1.5f;
        go->transform().set_position(at);
    };
    lamp({0, 0.5f, 0}, 3.0f);   // over the gap between the tiles
    lamp({0, 16, 0}, 1.5f);     // nearer the camera, so first of the pass's lights, but reaching no tile
    eng.run_frames(2);
    const Pixels px = screenshot(*window, gles ? "nimbus_lamps_es.png" : "nimbus_lamps_gl.png");
    ASSERT_EQ(px.w, 1280);
    auto brightness = [&](Vec3 p) {
        const Vec3 s = cam->world_to_screen_point(p);
        const Color c = px.at(static_cast<int>(s.x), static_cast<int>(s.y));
        return (c.r + c.g + c.b) / 3.0f;
    };
    for (float side : {-1.0f, 1.0f}) {
        SCOPED_TRACE(side);
        const float pool = brightness({side * 0.8f, 0, 0}), dark = brightness({side * 5.0f, 0, 0});
        EXPECT_GT(pool, dark + 0.15f);
        EXPECT_NEAR(dark, 0.15f, 0.05f);
    }
    render::clear_static_batches();
    env = saved;
}

// The quality levels change what is drawn: the shadow map only at the top two, the draw
// distance (the fog pulled in) shrinking level by level, and the lowest level drawing its 3D
// view smaller while the screenshot keeps the window's size.
TEST_P(RenderScene, QualityLevelsChangeShadowsDrawDistanceAndRenderScale) {
    const bool gles = GetParam();
    std::unique_ptr<Window> window;
    open_window(gles, window);
    if (!window) return;
    struct Case {
        int quality;
        bool shadow_map;
        int far_boxes_fogged;  // of the boxes at 170, 230 and 290 m with the fog ending at 300 m
    };
    for (const Case& c : {Case{0, true, 0}, Case{1, true, 1}, Case{2, false, 2}, Case{3, false, 3}}) {
        SCOPED_TRACE(c.quality);
        Engine eng;
        time::set_quality_level(c.quality);
        render::install(eng, window.get());
        render::Environment& env = render::environment();
        const render::Environment saved = env;
        env.fog = true;
        env.fog_start = 50;
        env.fog_end = 300;
        GameObject* cam_go = GameObject::create("Camera");
        cam_go->set_tag("MainCamera");
        cam_go->add_component<Camera>();
        cam_go->transform().set_position({0, 2, -6});
        GameObject* sun = GameObject::create("Sun");
        sun->add_component<Light>();
        sun->transform().set_rotation(Quat::euler(50, 30, 0));
        for (float z : {0.0f, 170.0f, 230.0f, 290.0f}) {
            GameObject* b = GameObject::create("Box");
            b->add_component<MeshRenderer>()->mesh = meshes::unit_box();
            b->transform().set_position({0, 0, z});
            b->transform().set_local_scale({4, 4, 4});
        }
        eng.run_frames(2);
        const render::RenderStats& s = render::last_stats();
        EXPECT_EQ(s.shadow_draw_calls > 0, c.shadow_map);
        EXPECT_EQ(s.renderers_fogged, c.far_boxes_fogged);
        EXPECT_EQ(s.renderers_visible, 4 - c.far_boxes_fogged);
        const Pixels px = screenshot(*window, gles ? "nimbus_quality_es.png" : "nimbus_quality_gl.png");
        EXPECT_EQ(px.w, 1280);
        EXPECT_EQ(px.h, 720);
        // The near box fills the middle of the view at every level.
        EXPECT_GT(px.at(640, 360).r, 0.3f);
        env = saved;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, RenderScene, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("GLES30") : std::string("GL33"); });

}  // namespace
