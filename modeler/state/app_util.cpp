// Small program functions of the modeler: the state, copying files, the
// refresh stack, the pending-input hook, the window list, guards, notices,
// choosers and the file requester.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "modeler/state/busy.h"
#include "base/bfile.h"
#include "base/path_sep.h"
#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/system/qvl_objekt.h"
#include "modeler/state/app_state.h"
#include "tovak/tdraw.h"
#include "tovak/tmenu.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"

AppState app;
AppHooks app_hooks;

// A null name counts as a missing file, so callers may pass an unset pointer.
int app_file_exists(const char* name) { return name && file_exists(name) ? 1 : 0; }

// A read error, a short write or a failed close is a failure: the target is
// deleted, so no half-copied file is left behind.
int app_copy_file(const char* from, const char* to, int* code)
{
    *code = 0;
    // The nothrow form turns a lack of memory into code 4 instead of an exception. It comes before
    // both opens, so this failure leaves no file to close.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[4096]);
    // Codes on failure: 1 the source cannot be opened, 2 the target cannot be created, 3 reading,
    // writing or closing failed, 4 no buffer. On success the code stays 0.
    if (!buffer) {
        *code = 4;
        return 0;
    }
    FILE* in = file_open_read(from);
    if (!in) {
        *code = 1;
        return 0;
    }
    FileSave save;
    FILE* out = file_save_create(&save, to);
    if (!out) {
        file_close(in);
        *code = 2;
        return 0;
    }
    bool ok = true;
    // A file of 10000 bytes is read as 4096, 4096 and 1808, and the short read ends the loop. One
    // of exactly 8192 bytes needs a third read of 0 bytes, for which the write is skipped.
    for (;;) {
        size_t n = file_read(buffer.get(), 1, 4096, in);
        if (n > 0 && file_write(buffer.get(), 1, n, out) != n) {
            ok = false;
            break;
        }
        if (n < 4096) {
            // A short read means the end of the file or an error, and only ferror tells them
            // apart. It has to be asked while the file is still open.
            if (ferror(in))
                ok = false;
            break;
        }
    }
    file_close(in);
    // Buffered bytes may reach the disk only at the close, so its result counts as part of the
    // copy and must be known before file_save_finish gets the verdict.
    if (file_close(out) != 0)
        ok = false;
    if (!file_save_finish(save, ok)) {
        *code = 3;
        return 0;
    }
    return 1;
}

// The function pointer is stored as the node's number. Push and pop both work at the front, so
// each pop takes off the newest entry and the calls must nest.
void app_push_refresh(AppRefreshFn fn) { list_push_front(&app.refresh_stack, reinterpret_cast<intptr_t>(fn)); }
void app_pop_refresh(void) { list_pop_front(&app.refresh_stack); }

// The order of the tests is the priority: with a key and a click both waiting, the key is
// reported. 0 means that none of the four kinds is waiting.
int app_pending_input(void)
{
    if (twin_input_pending_any(TWIN_PENDING_KEY))
        return TWIN_PENDING_KEY;
    if (twin_input_pending_any(TWIN_PENDING_LEFT_DOWN))
        return TWIN_PENDING_LEFT_DOWN;
    if (twin_input_pending_any(TWIN_PENDING_RIGHT_DOWN))
        return TWIN_PENDING_RIGHT_DOWN;
    return twin_input_pending_any(TWIN_PENDING_CLICK) ? TWIN_PENDING_CLICK : 0;
}

// The list holds the window's address as a number, and app_window_list_remove finds the entry
// again by that same address.
int app_window_list_add(TwinWindow* win) { return list_push_front(&app.tool_windows, reinterpret_cast<intptr_t>(win)); }
int app_window_list_remove(TwinWindow* win) { return list_remove(&app.tool_windows, reinterpret_cast<intptr_t>(win)); }

void app_notice(const char* text) { treq_message(app.main_window, text); }
int app_ask(const char* text) { return treq_ask(app.main_window, text); }

int app_guard_no_animation(void)
{
    // 1 means the command may go on; 0 comes with the notice already shown, so a caller just
    // returns.
    if (!anim_running)
        return 1;
    app_notice("Nicht erlaubt, wenn eine Animation laeuft");
    return 0;
}

int app_guard_no_render(void)
{
    if (!rlink_render_running)
        return 1;
    app_notice("Nicht erlaubt, wenn Kalto laeuft");
    return 0;
}

// The second guard is not asked when the first refuses, so the user gets one notice even if both
// flags are set.
int app_guard_not_busy(void) { return app_guard_no_animation() && app_guard_no_render(); }

// ---- Choosers -------------------------------------------------------------

namespace {

// The list requester calls back with the entry's data alone, so the label function in use is kept
// here. run_chooser sets it before the requester opens.
AppLabelFn chooser_label;
const char* chooser_text(intptr_t data) { return chooser_label(data); }

ListNode* run_chooser(const char* title, ListNode* list, AppLabelFn label, int x, int y, int multiple)
{
    TwinWindow* first = app.screen ? twin_first_open_window(nullptr) : nullptr;
    // An x of 0 asks for a place at the mouse. The pointer position is relative to the window, so
    // the window's origin is added, and the caller's y is replaced as well.
    if (x == 0) {
        int mx = 0, my = 0;
        if (first) {
            twin_mouse_pos(first, &mx, &my);
            x = first->x + mx;
            y = first->y + my;
        } else {
            y = 0;
        }
    }
    int widest = 0, w = 0, h = 0;
    for (ListNode* n = list; n; n = n->next) {
        tdraw_text_size_screen(label(n->data), &w, &h);
        if (w > widest)
            widest = w;
    }
    // This reuses w and h: from here w is a margin, wider for a multiple choice, and h is the row
    // height used below, no longer that of the last label.
    tdraw_text_size_screen(multiple ? "WWWWWWWWW" : "WWWWWWW", &w, &h);
    int sides = app.bar_window ? twin_border(app.bar_window, 2) + twin_border(app.bar_window, 3) : 0;
    // The widest label gets a third more room. With sides 8, widest 90 and a margin of 56 the
    // width is 8 + 120 + 56 = 184.
    int width = sides + widest * 4 / 3 + w;
    int count = list_count(list);
    // Room for at least ten rows: 3 entries of height 12 give 10 * 12 * 4 / 3 + 4 = 164. A long
    // list is held to half the screen height below.
    int height = (count > 10 ? count : 10) * h * 4 / 3 + 4;
    if (app.screen && height > app.screen->height / 2)
        height = app.screen->height / 2;
    chooser_label = label;
    return treq_select_from_list(app.main_window, list, x, y, width, height, title, multiple, chooser_text, nullptr);
}

const char* object_label(intptr_t data)
{
    // One buffer serves every call, so a returned name holds only until the next call; copy it to
    // keep it.
    static char name[32];
    name[0] = 0;
    obj_get_name(reinterpret_cast<QVL_OBJEKT*>(data), name);
    name[31] = 0;
    return name;
}

}  // namespace

intptr_t app_choose_from_list(const char* title, ListNode* list, AppLabelFn label, int x, int y)
{
    if (!list)
        return 0;
    // A single entry is taken without asking, so no requester appears.
    if (!list->next)
        return list->data;
    ListNode* chosen = run_chooser(title, list, label, x, y, 0);
    if (!chosen)
        return 0;
    // The data is read before the chosen list is freed, as the node goes with it.
    intptr_t data = chosen->data;
    list_free(chosen);
    return data;
}

ListNode* app_choose_many(const char* title, ListNode* list, AppLabelFn label, int x, int y)
{
    if (!list)
        return nullptr;
    if (!list->next) {
        // The single entry goes into a list of its own, so the caller's list is not handed back as
        // the result.
        ListNode* one = nullptr;
        list_append(&one, list->data);
        return one;
    }
    return run_chooser(title, list, label, x, y, 1);
}

QVL_OBJEKT* app_choose_object(const char* title, ListNode* list, int x, int y)
{
    return reinterpret_cast<QVL_OBJEKT*>(app_choose_from_list(title, list, object_label, x, y));
}

ListNode* app_choose_objects(const char* title, ListNode* list, int x, int y)
{
    return app_choose_many(title, list, object_label, x, y);
}

int app_is_not_secret(QVL_OBJEKT* o) { return obj_is_secret(o) ? 0 : 1; }

// ---- The file requester ------------------------------------------------------

int app_file_requester(const char* title, char* file_name, char* directory, char* file)
{
    // "---" is the value set_defaults gives a folder that was never chosen. It becomes the szenen
    // folder under the home directory, and the remembered file name is emptied with it.
    if (!strcmp(directory, "---")) {
        std::string szenen = std::string(app.home) + "szenen" + file_separator_for(app.home);
        if (szenen.size() >= APP_PATH)
            return 0;
        strcpy(directory, szenen.c_str());
        if (file)
            file[0] = 0;
    }
    // The requester works on copies, so a cancel leaves the caller's folder and file name as they
    // were before it opened.
    char dir[APP_MSG];
    snprintf(dir, sizeof dir, "%s", directory);
    char name[APP_MSG] = "";
    if (file)
        snprintf(name, sizeof name, "%s", file);
    int32_t error = 0;
    if (!treq_file(title, dir, sizeof dir, name, sizeof name, file_name, APP_MSG, &error, app.screen)) {
        // The third cancel in a row brings up a question whose answer is not used, and the count
        // starts again. A successful choice also resets it.
        if (++app.cancels >= 3) {
            app.cancels = 0;
            app_ask("Weisst Du eigentlich was Du willst ?");
        }
        return 0;
    }
    app.cancels = 0;
    // A folder or name too long for the remembered value keeps the old one
    // (file_name holds the whole path either way).
    if (strlen(dir) < APP_PATH)
        strcpy(directory, dir);
    if (file && strlen(name) < APP_PATH)
        strcpy(file, name);
    return 1;
}
