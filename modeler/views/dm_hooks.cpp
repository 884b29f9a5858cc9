// The Display-Manager's hooks and modes: the edit mode's view, mouse and key
// hooks, and the switch between navigation and edit mode.
#include "modeler/views/dm_internal.h"

#include "base/list.h"
#include "modeler/views/view.h"
#include "modeler/edit/edit_mode.h"

// ---- Hooks ----------------------------------------------------------------------------------

namespace {
template <typename Fn>
intptr_t fn_word(Fn fn)
{
    return reinterpret_cast<intptr_t>(fn);
}
template <typename Fn>
Fn word_fn(intptr_t w)
{
    return reinterpret_cast<Fn>(w);
}
int mouse_index(int code)
{
    switch (code) {
    case DM_LEFT_DOWN: return 0;
    case DM_LEFT_UP: return 1;
    case DM_RIGHT_DOWN: return 2;
    case DM_RIGHT_UP: return 3;
    case DM_MOVE: return 4;
    default: return -1;
    }
}
}  // namespace

// The hooks of one event in turn; 0 as soon as one consumed it.
int run_mouse_hooks(int code, int x, int y)
{
    ListNode* copy = list_copy(dm.mouse_hooks[mouse_index(code)]);
    int result = 1;
    for (ListNode* n = copy; n && result; n = n->next)
        result = word_fn<DmMouseHook>(n->data)(dm.window, x, y);
    list_free(copy);
    return result;
}
int run_key_hooks(int c)
{
    ListNode* copy = list_copy(dm.key_hooks);
    int result = 1;
    for (ListNode* n = copy; n && result; n = n->next)
        result = word_fn<DmKeyHook>(n->data)(dm.window, c);
    list_free(copy);
    return result;
}
void run_view_hooks(int view)
{
    ListNode* copy = list_copy(dm.view_hooks);
    for (ListNode* n = copy; n; n = n->next) {
        view_clip_to_view(view);
        word_fn<DmViewHook>(n->data)(view);
    }
    list_free(copy);
}

int dm_add_view_hook(DmViewHook fn)
{
    if (!fn)
        return 0;
    if (list_find(fn_word(fn), dm.view_hooks))
        return 1;
    return list_append(&dm.view_hooks, fn_word(fn));
}

int dm_remove_view_hook(DmViewHook fn) { return list_remove(&dm.view_hooks, fn_word(fn)); }

int dm_add_mouse_hook(int code, DmMouseHook fn)
{
    int i = mouse_index(code);
    if (i < 0 || !fn)
        return 0;
    if (list_find(fn_word(fn), dm.mouse_hooks[i]))
        return 1;
    return list_append(&dm.mouse_hooks[i], fn_word(fn));
}

int dm_add_key_hook(DmKeyHook fn)
{
    if (!fn)
        return 0;
    if (list_find(fn_word(fn), dm.key_hooks))
        return 1;
    return list_append(&dm.key_hooks, fn_word(fn));
}

// ---- Modes ----------------------------------------------------------------------------------

namespace {
// The edit mode gives up (0) or takes over (1) its tool selection. It
// answers 0 only when it is off; then there is nothing to give up, and the
// views still go back to navigation.
int edit_tool_selection(int flag) { return edm_restore_tool_selection(flag) || !edm_is_on(); }
}  // namespace

void dm_nav_mode(void)
{
    if (dm.drag)
        return;
    if (edit_tool_selection(0))
        dm_set_title(1);
}

void dm_edit_mode(void)
{
    if (dm.drag)
        return;
    dm_set_title(0);
    edit_tool_selection(1);
}

void dm_toggle_mode(void)
{
    if (dm.nav_mode)
        dm_edit_mode();
    else
        dm_nav_mode();
}
