// The sequence manager's previews: the sequences played live over the
// interval, and a wire animation recorded from the Display-Manager's first
// view and played in a loop.
#include "modeler/seq/seqman_internal.h"

#include <cstdio>
#include <string>
#include <vector>

#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/services.h"
#include "modeler/render/player.h"
#include "pictures/anim.h"
#include "platform/presenter.h"
#include "pictures/show/anim_play.h"
#include "modeler/state/app_state.h"
#include "modeler/views/dm.h"
#include "modeler/views/view.h"
#include "tovak/tdraw.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"

// ---- Preview ----------------------------------------------------------------------------

namespace {
int preview_running = 0;
int preview_stop = 0;
// Set when something else takes the views over (an animation job's start):
// a wire recording then ends without its playback.
int preview_cancelled = 0;

// The sequences a preview plays: the dropped bar's, or every bar's, those of
// geometric objects in the plot-body list.
std::vector<SequenceRecord*> preview_sequences(SequenceRecord* dropped)
{
    std::vector<SequenceRecord*> out;
    for (ListNode* n = seqman.bars; n; n = n->next) {
        SequenceRecord* s = SEQ(n->data);
        if (dropped && s != dropped)
            continue;
        if (s->object && obj_is_a(s->object, CLS_GEO_OBJEKT) && pkl_main_id &&
            pkl_contains(pkl_main_id, GEO(s->object)))
            out.push_back(s);
    }
    return out;
}

int preview_key(TwinWindow*, int c)
{
    if (c != 27)
        return 1;
    preview_stop = 1;
    return 0;
}

void preview_frame(double t)
{
    st().current_time = static_cast<float>(t);
    seq_apply_all(&st());
    dm_redraw();
    seqman_redraw();
}

int preview_stopped()
{
    twin_pump_message();
    return preview_stop;
}
}  // namespace

// Plays the sequences live over the interval in real time until Esc.
void play_preview(SequenceRecord* dropped)
{
    if (refuse_while_animating() || preview_running)
        return;
    if (!dropped && !seqman.bars) {
        app_notice("Keine Sequenz da");
        return;
    }
    if (preview_sequences(dropped).empty()) {
        app_notice("Eine Prev-Anim kann ich nur von Sequenzen machen, deren Geo-Objekte in der PKL sind");
        return;
    }
    preview_running = 1;
    preview_stop = 0;
    preview_cancelled = 0;
    TwinWindow* keyed[2] = {seqman.window, app.main_window};
    for (TwinWindow* w : keyed)
        if (w)
            twin_add_key_handler(w, preview_key);
    const std::string kept = dm.status;  // the line shows its text again afterwards
    dm_set_status_text("Mit 'Esc' abbrechen");
    anim_play_timed(st().interval_start, st().interval_end, nullptr, preview_frame, preview_stopped);
    dm_set_status_text(kept.c_str());
    for (TwinWindow* w : keyed)
        if (w)
            twin_remove_key_handler(w, preview_key);
    preview_running = 0;
}

int seq_stop_preview(void)
{
    if (!preview_running)
        return 0;
    preview_stop = 1;
    preview_cancelled = 1;
    return 1;
}

namespace {
// A wire animation: the first view of the Display-Manager recorded at
// evenly spaced times of the interval, then played in a loop until Esc. Any
// key stops the recording.
int wire_key(TwinWindow*, int)
{
    preview_stop = 1;
    return 0;
}

// What is recorded: the first view's rectangle in the main window, its width
// rounded down to a multiple of 16, and whether the view is solid.
struct WireShot {
    int x0, y0, w, h;
    bool solid;
};

bool wire_shot(TwinWindow* win, WireShot* shot)
{
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    if (!win || !win->open || !view_get_rect(dm.views[0], &x0, &y0, &x1, &y1))
        return false;
    *shot = WireShot{x0, y0, (x1 - x0 + 1) / 16 * 16, y1 - y0 + 1, view_has_zbuffer(dm.views[0]) != 0};
    return shot->w >= 16 && shot->h >= 1;
}

// The recording: a solid view in the display's palette (the colour map holds
// the palette's colours, each pixel its palette index, so the shading's
// free colours come through), a wireframe view in two colours against the
// window's background.
Animation* new_recording(TwinWindow* win, const WireShot& shot)
{
    if (!shot.solid)
        return anim_new_wire(shot.h, shot.w, tdraw_background_color(win));
    Animation* anim = anim_new(shot.h, shot.w, ANIM_TYPE_QVL3, 256);
    uint8_t rgb[256 * 3];
    for (int i = 0; i < 256; i++) {
        int r = 0, g = 0, b = 0;
        twin_get_palette_entry(win, i, &r, &g, &b);
        rgb[3 * i] = static_cast<uint8_t>(r);
        rgb[3 * i + 1] = static_cast<uint8_t>(g);
        rgb[3 * i + 2] = static_cast<uint8_t>(b);
    }
    if (anim && !anim_add_colour_map(anim, 256, rgb)) {
        char message[ANIM_MESSAGE_SIZE] = "";
        anim_free(anim, 0, message);
        return nullptr;
    }
    return anim;
}

// The view's pixels as one frame: palette indices of a solid view; for a
// wireframe view 1 where a pixel differs from the background, else 0.
void grab_view(TwinWindow* win, const WireShot& shot, std::vector<uint8_t>& frame)
{
    const int background = tdraw_background_color(win);
    int bw = 0, bh = 0;
    const BYTE* p = plat_window_buffer(win->data->hwnd, &bw, &bh);
    for (int y = 0; y < shot.h; y++)
        for (int x = 0; x < shot.w; x++) {
            const int wx = shot.x0 + x, wy = shot.y0 + y;
            const int index = p && wx < bw && wy < bh ? p[static_cast<size_t>(wy) * bw + wx] : background;
            frame[static_cast<size_t>(y) * shot.w + x] = static_cast<uint8_t>(shot.solid            ? index
                                                                              : index != background ? 1
                                                                                                    : 0);
        }
}

// Records up to `frames` frames over the interval until a key; the number
// recorded, or -1 with the message.
int record_frames(TwinWindow* win, const WireShot& shot, Animation* anim, int frames, char* message)
{
    const float is = st().interval_start, ie = st().interval_end;
    std::vector<uint8_t> frame(static_cast<size_t>(shot.w) * static_cast<size_t>(shot.h));
    const long frame_bytes = shot.solid ? static_cast<long>(shot.w) * shot.h : static_cast<long>(shot.w / 8) * shot.h;
    int recorded = 0;
    long bytes = 0;
    for (int k = 0; k < frames && !preview_stop; k++) {
        st().current_time = is + static_cast<float>(k) * (ie - is) / static_cast<float>(frames - 1);
        seq_apply_all(&st());
        dm_redraw();
        grab_view(win, shot, frame);
        if (!anim_add_frame(anim, frame.data(), k, message))
            return -1;
        recorded++;
        bytes += frame_bytes;
        char info[100];
        snprintf(info, sizeof info, "Bild %d  Anim-Groesse  %ld Bytes Abbruch mit Taste 1", k, bytes);
        dm_set_status_text(info);
        twin_pump_message();
    }
    return recorded;
}
}  // namespace

void record_wire(SequenceRecord* dropped)
{
    if (refuse_while_animating() || preview_running)
        return;
    if (preview_sequences(dropped).empty()) {
        app_notice("Eine Wire-Anim kann ich nur von Sequenzen machen, deren Geo-Objekte in der PKL sind");
        return;
    }
    int frames = 10;
    if (!anim_ask_frame_count(&frames))
        return;
    TwinWindow* win = app.main_window;
    WireShot shot{};
    if (!wire_shot(win, &shot))
        return;
    Animation* anim = new_recording(win, shot);
    if (!anim) {
        app_notice("Kein Speicher");
        return;
    }
    preview_running = 1;
    preview_stop = 0;
    preview_cancelled = 0;
    twin_add_key_handler(win, wire_key);
    char message[ANIM_MESSAGE_SIZE] = "";
    const std::string kept = dm.status;  // the line shows its text again afterwards
    const int recorded = record_frames(win, shot, anim, frames, message);
    twin_remove_key_handler(win, wire_key);
    dm_set_status_text(kept.c_str());
    const float is = st().interval_start, ie = st().interval_end;
    if (recorded < 0)
        app_notice(message);
    else if (recorded > 0 && !preview_cancelled)
        anim_play_frames(win, anim, is, is + (ie - is) * static_cast<float>(recorded - 1) / (frames - 1), shot.x0,
                         shot.y0, recorded, 1, shot.solid ? 0 : 1);
    anim_free(anim, 0, message);
    dm_redraw();
    preview_running = 0;
}
