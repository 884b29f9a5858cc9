// The pop-up choice list at the mouse position, and the width of a panel's
// widest label.
#include "modeler/ui/ui_services.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_loop.h"

namespace {

// The list being shown: its window and the choice made (-1 for none). A
// list opened from a call of another list keeps the outer one's state here
// in its own frame.
struct PopupState {
    TwinWindow* window;
    int chosen;
};
PopupState* popup_state = nullptr;

void popup_pressed(int index)
{
    if (!popup_state)
        return;
    popup_state->chosen = index;
    twin_end_requester(popup_state->window);
}

// Escape or the close box: the window is closed already, so the modal loop
// ends by itself.
void popup_closed(TwinWindow* window) { twin_end_requester(window); }

}  // namespace

int gui_popup_failed = 0;

int gui_popup_choice(TwinWindow* window, const char* title, int count, const char* const* labels, int* index, int width)
{
    (void)width;
    gui_popup_failed = 0;
    if (!window || !window->data || count < 1 || !labels || !index)
        return 0;
    for (int i = 0; i < count; ++i)
        if (!labels[i])
            return 0;
    TwinWindow* list = treq_choice(window, title, count, labels, popup_closed, popup_pressed, nullptr, 0);
    if (!list) {
        gui_popup_failed = 1;
        return 0;
    }
    int mx = 0, my = 0;
    twin_mouse_pos(window, &mx, &my);
    twin_move_window(list, window->x + mx, window->y + my);

    PopupState state{list, -1};
    PopupState* outer = popup_state;
    popup_state = &state;
    int hotkeys_were_off = twin_hotkeys_off;
    twin_hotkeys_off = 1;
    twin_modal_loop(list);
    twin_hotkeys_off = hotkeys_were_off;
    popup_state = outer;
    treq_list_window_free(list);

    if (state.chosen < 0 || state.chosen >= count)
        return 0;
    *index = state.chosen;
    return 1;
}

int gui_max_text_width(TwinWindow* window, const char* const* labels, int count, int minimum)
{
    int widest = minimum;
    for (int i = 0; labels && i < count; ++i) {
        if (!labels[i])
            continue;
        int w = 0, h = 0;
        if (window)
            tdraw_text_size(window, labels[i], &w, &h);
        else
            tdraw_text_size_screen(labels[i], &w, &h);
        if (w * 4 / 3 > widest)
            widest = w * 4 / 3;
    }
    return widest;
}
