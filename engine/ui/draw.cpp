/*
 * Turns the active canvases into ImGui vertices, walking them back to front and each object before
 * its children, so later items cover earlier ones. A full frame starts the ImGui frame, draws
 * widgets, then overlay drawers, then the inspector, and ends with Render; that order decides what
 * lies on top. The context and fonts are made on first use, and the entry points that need them
 * ask for them first. Widget positions have their origin at the bottom left and are flipped just
 * before they reach the draw list.
 */
#include "engine/ui/draw.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/game_object.h"
#include "engine/render/backend.h"
#include "engine/render/mesh.h"
#include "engine/ui/inspector.h"
#include "engine/ui/widgets.h"

namespace engine::ui {

namespace {

DrawStats g_stats;
ImFont* g_regular = nullptr;
ImFont* g_bold = nullptr;
constexpr float kAtlasSize = 32.0f;  // glyphs are rasterised once at this size and scaled

bool file_exists(const char* p) { return std::ifstream(p).good(); }

void make_context() {
    // The existing context is the once-only guard, so later calls return here and the fonts are
    // loaded a single time.
    if (ImGui::GetCurrentContext()) return;
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names stop ImGui from writing its settings and log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    const char* regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char* bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    ImFontConfig cfg;
    cfg.OversampleH = 1;
    if (file_exists(regular)) g_regular = io.Fonts->AddFontFromFileTTF(regular, kAtlasSize, &cfg);
    // The built-in font is rasterised at the same size, so the scale arithmetic for text does not
    // depend on which font was found.
    if (!g_regular) {
        ImFontConfig d;
        d.SizePixels = kAtlasSize;
        g_regular = io.Fonts->AddFontDefault(&d);
    }
    if (file_exists(bold)) g_bold = io.Fonts->AddFontFromFileTTF(bold, kAtlasSize, &cfg);
    if (!g_bold) g_bold = g_regular;
    // This affects ImGui's own windows; widget text passes an explicit size to AddText and is not
    // scaled by it.
    io.FontGlobalScale = 0.5f;  // inspector text at 16 px
    io.Fonts->Build();
    // The GL renderer recognises this tag as the atlas; engine textures are pointers.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(1)));
}

// With h = 600, a point at y = 500 ends up at y = 100 from the top.
ImVec2 to_im(Vec2 p, float h) { return {p.x, h - p.y}; }

ImU32 to_u32(Color c) {
    // Clamping keeps a channel from spilling into its neighbour once packed, and adding 0.5
    // rounds: 0.5 becomes 128.
    auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Color tint_of(const Graphic& g) {
    auto* btn = g.get_component<Button>();
    // A disabled button leaves the graphic in its plain colour.
    if (btn && btn->is_active_and_enabled()) return mul(g.color, btn->current_tint());
    return g.color;
}

void draw_image(ImDrawList& dl, const Image& img, float h) {
    Rect r = img.drawn_rect();
    if (r.w <= 0 || r.h <= 0) return;
    ImU32 col = to_u32(tint_of(img));
    // Tests the alpha after rounding, so anything that would pack to zero is skipped before
    // vertices are made.
    if ((col >> IM_COL32_A_SHIFT) == 0) return;
    // An empty or unknown name gives a null texture, and the image is drawn as a flat colour.
    Texture* tex = img.texture.empty() ? nullptr : textures::find(img.texture);
    ImTextureID id = tex ? static_cast<ImTextureID>(tex) : nullptr;
    float f = img.image_type == ImageType::Filled ? img.fill_amount() : 1.0f;
    if (f <= 0) return;
    // Linear fills crop the rect and the texture by the same fractions, so the picture is revealed
    // rather than squashed. A horizontal fill of 0.25 from the end gives x0 = 0.75 and x1 = 1.
    if (img.image_type == ImageType::Simple || img.fill_method != FillMethod::Radial) {
        float x0 = 0, y0 = 0, x1 = 1, y1 = 1;  // fractions of the rect, bottom-left origin
        if (img.image_type == ImageType::Filled) {
            if (img.fill_method == FillMethod::Horizontal) {
                if (img.fill_from_end) x0 = 1 - f; else x1 = f;
            } else {
                if (img.fill_from_end) y0 = 1 - f; else y1 = f;
            }
        }
        ImVec2 a = to_im({r.x + r.w * x0, r.y + r.h * y1}, h);  // top-left in ImGui terms
        ImVec2 b = to_im({r.x + r.w * x1, r.y + r.h * y0}, h);
        if (id) {
            dl.PushTextureID(id);
            // Texture rows run bottom-up, so v = 1 is the top of the image.
            dl.AddImage(id, a, b, {x0, y1}, {x1, y0}, col);
            dl.PopTextureID();
        } else {
            dl.AddRectFilled(a, b, col);
        }
        return;
    }
    // Radial: a fan from the centre, clockwise from twelve o'clock.
    const int segs = std::max(2, static_cast<int>(std::ceil(48 * f)));
    Vec2 c = r.center();
    // A negative sweep runs anticlockwise. A fill of 0.25 sweeps a quarter turn, from twelve to
    // three o'clock.
    float sweep = 2.0f * 3.14159265f * f * (img.fill_from_end ? -1.0f : 1.0f);
    if (id) dl.PushTextureID(id);
    // Without a texture, every vertex samples the font atlas's white pixel, which leaves the
    // vertex colour unchanged.
    ImVec2 uvw = id ? ImVec2{0.5f, 0.5f} : dl._Data->TexUvWhitePixel;
    // Each PrimVtx writes one index and one vertex, so the reservation must match the three calls
    // per segment below.
    dl.PrimReserve(segs * 3, segs * 3);
    auto point = [&](float ang, ImVec2& uv) {
        // A square's edge rather than a circle, so a full fill covers the whole rect.
        float sx = std::sin(ang), cy = std::cos(ang);
        // Dividing by the larger component pushes the point out to the square: at 45 degrees both
        // are equal, giving u = v = 1, the top right corner.
        float m = std::max(std::fabs(sx), std::fabs(cy));
        float u = 0.5f + 0.5f * sx / m, v = 0.5f + 0.5f * cy / m;
        uv = id ? ImVec2{u, v} : uvw;
        return to_im({r.x + r.w * u, r.y + r.h * v}, h);
    };
    for (int i = 0; i < segs; ++i) {
        float a0 = sweep * i / segs, a1 = sweep * (i + 1) / segs;
        ImVec2 uv0, uv1;
        ImVec2 p0 = point(a0, uv0), p1 = point(a1, uv1);
        dl.PrimVtx(to_im(c, h), uvw, col);
        dl.PrimVtx(p0, uv0, col);
        dl.PrimVtx(p1, uv1, col);
    }
    if (id) dl.PopTextureID();
}

void draw_text(ImDrawList& dl, const Text& t, float h) {
    if (t.text.empty()) return;
    Rect r = t.screen_rect();
    float size = t.font_size * scale_factor();
    if (size <= 0.5f) return;
    bool bold = t.font_style == FontStyle::Bold || t.font_style == FontStyle::BoldItalic;
    bool italic = t.font_style == FontStyle::Italic || t.font_style == FontStyle::BoldItalic;
    ImFont* font = detail::font(bold);
    // The wrap function takes a scale relative to the rasterised size, not pixels: 16 px text on a
    // 32 px font is 0.5.
    float scale = size / font->FontSize;
    // Break into lines: explicit newlines, then words past the width.
    std::vector<std::pair<const char*, const char*>> lines;
    const char* s = t.text.c_str();
    const char* end = s + t.text.size();
    while (s < end) {
        const char* nl = std::find(s, end, '\n');
        const char* line_end = nl;
        if (t.wrap && r.w > 0) {
            const char* wrap = font->CalcWordWrapPositionA(scale, s, nl, r.w);
            if (wrap == s) wrap = s + 1;  // always make progress
            line_end = std::min(wrap, nl);
        }
        lines.emplace_back(s, line_end);
        s = line_end;
        // One newline is consumed per line, so "a\n\nb" gives "a", an empty line and "b". After a
        // word wrap the spaces are skipped instead, so the next line does not start indented.
        if (s < end && *s == '\n') ++s;
        else while (s < end && *s == ' ') ++s;
    }
    float line_h = size * 1.15f;
    float block_h = line_h * static_cast<float>(lines.size());
    // The enum must stay ordered row by row, three columns each: value 5 gives column 2 and row 1,
    // middle right.
    int a = static_cast<int>(t.alignment);
    int col_i = a % 3, row_i = a / 3;  // 0 = left / upper
    float top;  // ImGui y of the first line
    // The rect's upper edge in ImGui's downward y: with h = 600, r.y = 100 and r.h = 50 it is 450.
    float rect_top = h - (r.y + r.h);
    if (row_i == 0) top = rect_top;
    else if (row_i == 1) top = rect_top + (r.h - block_h) * 0.5f;
    else top = rect_top + r.h - block_h;
    ImU32 col = to_u32(t.color);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto [b, e] = lines[i];
        float w = font->CalcTextSizeA(size, 1e9f, 0, b, e).x;
        float x = col_i == 0 ? r.x : (col_i == 1 ? r.x + (r.w - w) * 0.5f : r.x + r.w - w);
        float y = top + line_h * static_cast<float>(i);
        // Remembered before the shadow is added, so the italic shear below moves shadow and glyphs
        // alike.
        int first = dl.VtxBuffer.Size;
        if (t.shadow) dl.AddText(font, size, {x + size * 0.06f, y + size * 0.06f}, IM_COL32(0, 0, 0, 160), b, e);
        dl.AddText(font, size, {x, y}, col, b, e);
        if (italic) {
            // Oblique by shearing the glyph quads; the font files carry no italic face.
            float base = y + size;
            // Vertices at the base stay put and higher ones move right: at 20 px, the top of the
            // line shifts by 4 px.
            for (int v = first; v < dl.VtxBuffer.Size; ++v) dl.VtxBuffer[v].pos.x += (base - dl.VtxBuffer[v].pos.y) * 0.2f;
        }
    }
}

void walk(ImDrawList& dl, GameObject& go, float h) {
    // An inactive object hides its whole subtree, while a disabled component below hides only
    // itself.
    if (!go.active_in_hierarchy()) return;
    for (const auto& c : go.components()) {
        if (!c->is_active_and_enabled()) continue;
        if (auto* img = dynamic_cast<Image*>(c.get())) {
            draw_image(dl, *img, h);
            // Counts visited components, including those the draw call returned from early.
            ++g_stats.widgets_drawn;
        } else if (auto* txt = dynamic_cast<Text*>(c.get())) {
            draw_text(dl, *txt, h);
            ++g_stats.widgets_drawn;
        }
    }
    for (Transform* ch : go.transform().children()) walk(dl, *ch->game_object(), h);
}

}  // namespace

void draw_widgets(ImDrawList& dl, int, int height_px) {
    make_context();
    g_stats = {};
    // The list may already hold vertices, so only the growth is reported.
    int before = dl.VtxBuffer.Size;
    for (Canvas* c : Canvas::all_back_to_front()) walk(dl, *c->game_object(), static_cast<float>(height_px));
    g_stats.vertices = dl.VtxBuffer.Size - before;
}

namespace {
std::vector<OverlayDrawer>& overlay_drawers() {
    // Built on first call, so a drawer can be registered during another file's static
    // initialisation.
    static std::vector<OverlayDrawer> d;
    return d;
}
}  // namespace

void add_overlay_drawer(OverlayDrawer drawer) {
    auto& d = overlay_drawers();
    if (std::find(d.begin(), d.end(), drawer) == d.end()) d.push_back(drawer);
}

ImDrawData* build_draw_data(int w, int h, float dt) {
    make_context();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {static_cast<float>(w), static_cast<float>(h)};
    // ImGui needs a positive time step, so zero or negative values become a sixtieth of a second.
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    ImGui::NewFrame();
    // The background list lies behind ImGui's windows, which keeps the inspector above widgets and
    // overlays.
    ImDrawList* bg = ImGui::GetBackgroundDrawList();
    draw_widgets(*bg, w, h);
    for (OverlayDrawer d : overlay_drawers()) d(*bg, w, h);
    inspector::draw_if_open();
    ImGui::Render();
    // ImGui owns this data, and it stays valid only until the next NewFrame.
    return ImGui::GetDrawData();
}

const DrawStats& last_draw_stats() { return g_stats; }

namespace detail {
void ensure_overlay() {
    static bool done = false;
    if (done) return;
    done = true;
    render::detail::set_overlay_builder([](int w, int h, float dt) { return build_draw_data(w, h, dt); });
    inspector::attach_to_window_events();
}
ImFont* font(bool bold) {
    // Makes the fonts first, so text can be measured before any frame has been built.
    make_context();
    return bold ? g_bold : g_regular;
}
}  // namespace detail

}  // namespace engine::ui
