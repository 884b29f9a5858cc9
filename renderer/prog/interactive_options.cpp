// The options window "Render-Optionen": resolution, shadows, ray depth (a
// slider and a number field that follow each other) and antialiasing.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "renderer/config.h"
#include "renderer/prog/interactive.h"
#include "renderer/prog/script.h"
#include "renderer/settings.h"
#include "renderer/shading/shade.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"

namespace {

constexpr int RND_UI_GAP = 10;
constexpr int RND_UI_ROW = 24;

// The sizes the "Aufloesung" choice offers, in its order.
std::vector<RndResolution> offered;

const char* const antialias_names[] = {"aus", "Modus1", "Modus2", "Modus3", "Modus4"};

int text_width(const char* text)
{
    int w = 0, h = 0;
    tdraw_text_size_screen(text, &w, &h);
    return w;
}

void on_resolution(intptr_t, int choice)
{
    if (choice < 0 || choice >= static_cast<int>(offered.size()))
        return;
    rnd_settings.width = offered[static_cast<size_t>(choice)].width;
    rnd_settings.height = offered[static_cast<size_t>(choice)].height;
}

void on_shadows_on(intptr_t) { rnd_settings.shadows_on = 1; }
void on_shadows_off(intptr_t) { rnd_settings.shadows_on = 0; }

// The slider's value, rounded, is the depth; the field shows it.
void on_depth_slider(intptr_t, float value)
{
    int depth = static_cast<int>(value + 0.5f);
    depth = std::clamp(depth, 0, RND_UI_MAX_DEPTH);
    rnd_settings.ray_depth = static_cast<int16_t>(depth);
    tgad_set_int(rnd_ui.depth_field, depth, 0);
}

// A typed depth moves the slider; it is kept within the slider's range so
// that both always show the depth in use.
void on_depth_field(intptr_t, int32_t value)
{
    int depth = std::clamp(static_cast<int>(value), 0, RND_UI_MAX_DEPTH);
    rnd_settings.ray_depth = static_cast<int16_t>(depth);
    if (depth != value)
        tgad_set_int(rnd_ui.depth_field, depth, 0);
    tgad_set_slider(rnd_ui.depth_slider, static_cast<float>(depth), 0);
}

void on_antialias(intptr_t, int choice) { rnd_set_antialias_mode(choice); }

void refresh_controls(TwinWindow* window, int, int, int, int) { tgad_redraw_all(window); }

// The close box has taken the window off the screen; the window and its
// controls stay for the next time it is shown.
void keep_on_close(TwinWindow*) {}

}  // namespace

TwinWindow* rnd_ui_make_options(TwinScreen* screen, int x, int y)
{
    // The configured resolutions; without any, the current picture size.
    offered = rnd_settings.resolutions;
    if (offered.empty())
        offered.push_back(RndResolution{rnd_settings.width, rnd_settings.height});
    std::vector<std::string> texts;
    int widest = text_width("Modus4");
    for (const RndResolution& r : offered) {
        char text[48];
        snprintf(text, sizeof text, "%d x %d", r.width, r.height);
        texts.emplace_back(text);
        widest = std::max(widest, text_width(text));
    }
    std::vector<const char*> items;
    for (const std::string& t : texts)
        items.push_back(t.c_str());

    int label_w = std::max({text_width("Aufloesung"), text_width("Ray-Tiefe"), text_width("Antialias")}) + 8;
    int cycle_w = widest + 3 * RND_UI_GAP;
    int field_w = 4 * text_width("0") + 2 * RND_UI_GAP;
    int slider_w = std::max(cycle_w, 120);
    TwinWindow* w =
        twin_new_window(screen, x, y, 100, 100, "Render-Optionen", keep_on_close, refresh_controls, TWIN_MOVABLE);
    if (!w)
        return nullptr;
    int x0, y0;
    rnd_ui_origin(w, &x0, &y0);
    int xc = x0 + label_w;
    twin_resize_window(w, xc + slider_w + RND_UI_GAP + field_w + RND_UI_GAP + twin_border(w, 3),
                       y0 + 4 * RND_UI_ROW + 4 * RND_UI_GAP + twin_border(w, 1));
    int h = RND_UI_ROW - 4;
    rnd_ui.resolution_choice = tgad_cycle(w, xc, y0, cycle_w, h, "Aufloesung", TGAD_LABEL_LEFT,
                                          static_cast<int>(items.size()), 0, items.data(), on_resolution);
    y0 += RND_UI_ROW + RND_UI_GAP;
    rnd_ui.shadow_toggle =
        tgad_toggle(w, xc, y0, h, h, "Schatten", TGAD_LABEL_RIGHT, nullptr, 0, on_shadows_on, on_shadows_off);
    y0 += RND_UI_ROW + RND_UI_GAP;
    rnd_ui.depth_slider =
        tgad_hslider(w, xc, y0, slider_w, h, "Ray-Tiefe", TGAD_LABEL_LEFT, 0.0f, static_cast<float>(RND_UI_MAX_DEPTH),
                     0, nullptr, on_depth_slider, on_depth_slider);
    rnd_ui.depth_field =
        tgad_int_field(w, xc + slider_w + RND_UI_GAP, y0, field_w, h, nullptr, TGAD_LABEL_CENTRED, 0, on_depth_field);
    y0 += RND_UI_ROW + RND_UI_GAP;
    rnd_ui.antialias_choice =
        tgad_cycle(w, xc, y0, cycle_w, h, "Antialias", TGAD_LABEL_LEFT, 5, 0, antialias_names, on_antialias);
    if (!rnd_ui.resolution_choice || !rnd_ui.shadow_toggle || !rnd_ui.depth_slider || !rnd_ui.depth_field ||
        !rnd_ui.antialias_choice) {
        twin_dispose_window(w);
        return nullptr;
    }
    for (int id : {rnd_ui.resolution_choice, rnd_ui.shadow_toggle, rnd_ui.depth_slider, rnd_ui.depth_field,
                   rnd_ui.antialias_choice})
        tgad_realize(id);
    // The first resolution is the picture size; the depth starts at 0.
    rnd_settings.width = offered[0].width;
    rnd_settings.height = offered[0].height;
    tgad_set_int(rnd_ui.depth_field, 0, 0);
    tgad_set_slider(rnd_ui.depth_slider, 0.0f, 0);  // the thumb where the depth is
    return w;
}
