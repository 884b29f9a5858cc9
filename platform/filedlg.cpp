// GetOpenFileNameA. On screen the dialog is a modal window of the layer: the
// file list of the current folder (folders first, marked with a trailing
// "/", ".." to go up), a name field, OK and "Abbrechen". A click on a
// list line puts its name into the field; a second click on the same folder
// line enters it. OK with a name answers the folder joined with the name;
// OK on a selected folder with an empty field enters the folder. Closing the
// window is the same as "Abbrechen"; in the name field Enter is OK and
// Escape "Abbrechen". Headless the dialog answers Cancel,
// unless the test interface scripted an answer; every dialog goes into the
// transcript.
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/ctl_state.h"
#include "platform/presenter.h"
#include "platform/testing_controls.h"

namespace {

// One answer queued by a test: ok with the path to give back, or a cancel with an empty path.
// GetOpenFileNameA takes one per dialog, in the order they were queued.
struct Scripted {
    bool ok;
    std::string path;
};

std::deque<Scripted>& scripted()
{
    static std::deque<Scripted> q;
    return q;
}

std::vector<PlatFileDialogRecord>& transcript()
{
    static std::vector<PlatFileDialogRecord> t;
    return t;
}

// What CommDlgExtendedError reports: set to 0 at the start of GetOpenFileNameA, so after a plain
// cancel it is 0 and after a failure it holds the reason.
DWORD g_error = 0;
bool g_interactive = false;

constexpr DWORD k_size_32bit = 76;  // the structure's size in the 32-bit layout programs were written for
constexpr int k_w = 360, k_h = 300, k_row = 16;
// List and buttons are in client coordinates. paint adds the client origin to them while the mouse
// code compares them directly, so one set of numbers keeps what is drawn and what is hit together.
// The list is 192 pixels high, which makes 12 rows of 16.
constexpr int k_list_x0 = 8, k_list_y0 = 8, k_list_x1 = 344, k_list_y1 = 200;
constexpr RECT k_ok{144, 240, 234, 264}, k_cancel{242, 240, 344, 264};

struct Entry {
    std::string name;
    bool folder;
};

// The state of one running dialog. It lives on the stack of run_dialog, and the window procedures
// reach it through g_dialog.
struct Dialog {
    HWND hwnd = nullptr;
    HWND name_field = nullptr;
    std::string folder;
    std::string pattern = "*.*";
    std::vector<Entry> entries;
    // Index into entries, not a row on screen; -1 when nothing is selected.
    int selected = -1;
    int top = 0;
    // Ends the message loop of run_dialog. When it is set without ok, the dialog counts as
    // cancelled.
    bool done = false;
    bool ok = false;
    std::string result;
};

// Set only while run_dialog runs. It points at a local variable there, so it has to be null again
// before that function returns.
Dialog* g_dialog = nullptr;

// Right and bottom are exclusive: the OK button takes x from 144 to 233.
bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Adds a backslash only where the folder does not already end in a separator or a drive colon:
// "c:\maps" and "a.txt" give "c:\maps\a.txt", "c:\" and "a.txt" give "c:\a.txt". An empty folder
// leaves the name alone.
std::string join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    char last = folder.back();
    return (last == '\\' || last == '/' || last == ':') ? folder + name : folder + "\\" + name;
}

// Rebuilds the list for dl.folder and drops the selection, since old indexes mean nothing in the
// new list. A folder that cannot be read leaves just the ".." line, so the user can still go up.
void read_folder(Dialog& dl)
{
    dl.entries.clear();
    dl.selected = -1;
    dl.top = 0;
    std::vector<Entry> folders, files;
    WIN32_FIND_DATAA fd;
    // Folders are searched with "*" in a pass of their own, because a pattern such as "*.txt"
    // would hide them; the second pass applies the pattern to files.
    HANDLE h = FindFirstFileA(join(dl.folder, "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string n = fd.cFileName;
            if (n == "." || n == "..")
                continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                folders.push_back(Entry{n, true});
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    h = FindFirstFileA(join(dl.folder, dl.pattern).c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                files.push_back(Entry{fd.cFileName, false});
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    auto by_name = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);
    // ".." is added by hand after sorting, so it stays at index 0; the search loop above skips the
    // one the system may report.
    dl.entries.push_back(Entry{"..", true});
    dl.entries.insert(dl.entries.end(), folders.begin(), folders.end());
    dl.entries.insert(dl.entries.end(), files.begin(), files.end());
}

// Changes the folder, reads it and empties the name field, so that a name from the old folder is
// not joined to the new one. The entry may be a reference into dl.entries, as from press_ok;
// read_folder clears that vector, so the entry must not be used after that call.
void enter(Dialog& dl, const Entry& e)
{
    if (e.name == "..") {
        // Up one folder: a trailing separator is no folder of its own, and
        // a root ("/", "c:\\") stays.
        std::string& f = dl.folder;
        auto is_sep = [](char c) { return c == '\\' || c == '/'; };
        while (f.size() > 1 && is_sep(f.back()) && !(f.size() == 3 && f[1] == ':'))
            f.pop_back();
        // "c:\maps\old" is cut at index 7 to "c:\maps". With the last separator at index 0 or
        // right after a drive colon, that separator is kept: "/home" becomes "/" and "c:\maps"
        // becomes "c:\".
        size_t cut = f.find_last_of("\\/");
        if (cut == 0)
            f.erase(1);
        else if (cut == 2 && f[1] == ':')
            f.erase(3);
        else if (cut != std::string::npos)
            f.erase(cut);
    } else {
        dl.folder = join(dl.folder, e.name);
    }
    read_folder(dl);
    SetWindowTextA(dl.name_field, "");
    InvalidateRect(dl.hwnd, nullptr, TRUE);
}

void press_ok(Dialog& dl)
{
    // The whole name, however long: a cut one would name another file.
    LRESULT length = SendMessageA(dl.name_field, WM_GETTEXTLENGTH, 0, 0);
    // One byte more than the text, filled with zeros, so name[0] can be read and the text ends
    // properly even when the field is empty.
    std::vector<char> name(static_cast<size_t>(std::max<LRESULT>(0, length)) + 1, 0);
    GetWindowTextA(dl.name_field, name.data(), static_cast<int>(name.size()));
    // With an empty field the dialog stays open: a selected folder is entered, and otherwise
    // nothing happens.
    if (!name[0]) {
        if (dl.selected >= 0 && dl.entries[static_cast<size_t>(dl.selected)].folder)
            enter(dl, dl.entries[static_cast<size_t>(dl.selected)]);
        return;
    }
    std::string n = name.data();
    // A name that starts with a separator or has a drive colon second is taken as typed;
    // "d:\b.txt" is not joined to the current folder.
    bool absolute = n[0] == '\\' || n[0] == '/' || (n.size() > 1 && n[1] == ':');
    dl.result = absolute ? n : join(dl.folder, n);
    dl.ok = true;
    dl.done = true;
}

void paint(HWND hwnd)
{
    // The begin and end pair only settles the paint request; the drawing below goes straight into
    // the window's own pixels or through ctl_text.
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    WindowRecord* w = wm_find(hwnd);
    if (!w || !g_dialog)
        return;
    RECT c = wm_client_in_window(w);
    ctl_fill(w, c.left, c.top, c.right, c.bottom, CTL_GREY);
    ctl_fill(w, c.left + k_list_x0, c.top + k_list_y0, c.left + k_list_x1, c.top + k_list_y1, CTL_WHITE);
    ctl_frame_3d(w, c.left + k_list_x0 - 1, c.top + k_list_y0 - 1, c.left + k_list_x1 + 1, c.top + k_list_y1 + 1, true);
    int rows = (k_list_y1 - k_list_y0) / k_row;
    // The selection as a row on screen. With nothing selected it is negative, so no bar is drawn
    // and no row gets white text.
    int sel = g_dialog->selected - g_dialog->top;
    if (sel >= 0 && sel < rows)
        ctl_fill(w, c.left + k_list_x0, c.top + k_list_y0 + sel * k_row, c.left + k_list_x1,
                 c.top + k_list_y0 + (sel + 1) * k_row, CTL_NAVY);
    for (int row = 0; row < rows && g_dialog->top + row < static_cast<int>(g_dialog->entries.size()); ++row) {
        const Entry& e = g_dialog->entries[static_cast<size_t>(g_dialog->top + row)];
        std::string shown = e.folder ? e.name + "/" : e.name;
        ctl_text(hwnd, c.left + k_list_x0 + 3, c.top + k_list_y0 + row * k_row + 1, shown.c_str(),
                 row == sel ? RGB(255, 255, 255) : RGB(0, 0, 0), nullptr);
    }
    // The folder, left of the buttons: a path too long for the room keeps
    // its end (the folder's own name) behind "...".
    std::string folder = g_dialog->folder;
    const int room = k_ok.left - 8 - 8;
    auto width = [&](const std::string& t) {
        return ctl_text_width(hwnd, t.c_str(), static_cast<int>(t.size()), nullptr);
    };
    // A failed measurement gives -1, which is not greater than the room, so the path is then drawn
    // uncut. The room is 144 - 8 - 8 = 128 pixels.
    if (width(folder) > room) {
        size_t cut = 0;
        // Drops one whole character from the front at a time and measures again with the dots
        // included; it ends at the latest when only "..." is left.
        while (cut < folder.size() && width("..." + folder.substr(cut)) > room) {
            cut++;
            while (cut < folder.size() && (static_cast<unsigned char>(folder[cut]) & 0xC0) == 0x80)
                cut++;  // never inside a UTF-8 character
        }
        folder = "..." + folder.substr(cut);
    }
    ctl_text(hwnd, c.left + 8, c.top + 244, folder.c_str(), RGB(0, 0, 0), nullptr);
    const char* labels[] = {"OK", "Abbrechen"};
    int i = 0;
    for (const RECT& b : {k_ok, k_cancel}) {
        ctl_fill(w, c.left + b.left, c.top + b.top, c.left + b.right, c.top + b.bottom, CTL_GREY);
        ctl_frame_3d(w, c.left + b.left, c.top + b.top, c.left + b.right, c.top + b.bottom, false);
        // The label centred in its button, whole.
        const char* label = labels[i++];
        int tw = ctl_text_width(hwnd, label, static_cast<int>(strlen(label)), nullptr);
        // A label 14 pixels wide in the 90 pixel OK button starts at 144 + (90 - 14) / 2 = 182.
        // Without a usable width it starts 6 pixels from the button's left edge.
        int tx = tw > 0 ? std::max<int>(b.left + 2, b.left + (b.right - b.left - tw) / 2) : b.left + 6;
        ctl_text(hwnd, c.left + tx, c.top + b.top + 4, label, RGB(0, 0, 0), nullptr);
    }
}

// Enter in the name field is OK, Escape "Abbrechen".
LRESULT name_field_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Both keys are taken here and do not reach the edit control. Enter on an empty field can
    // leave the dialog open, as press_ok decides.
    if (msg == WM_CHAR && g_dialog && (wp == 13 || wp == 27)) {
        if (wp == 13)
            press_ok(*g_dialog);
        else
            g_dialog->done = true;
        return 0;
    }
    return ctl_edit_proc(hwnd, msg, wp, lp);
}

// Runs the dialog with its own message loop until a handler sets done, the window is gone or the
// loop gets no more messages. Returns 1 only when press_ok accepted a name; in the other cases the
// result is empty.
int run_dialog(OPENFILENAMEA* ofn, const std::string& folder, const std::string& pattern, std::string* result)
{
    Dialog dl;
    dl.folder = folder;
    dl.pattern = pattern;
    // Set before the window is created, because ctl_filedlg_proc already gets messages during
    // creation and looks here for its state.
    g_dialog = &dl;
    const Desktop& d = wm_desktop();
    dl.hwnd =
        CreateWindowExA(0, "#filedlg", ofn->lpstrTitle ? ofn->lpstrTitle : "Öffnen", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                        (d.width - k_w) / 2, (d.height - k_h) / 2, k_w, k_h, nullptr, nullptr, nullptr, nullptr);
    if (!dl.hwnd) {
        g_dialog = nullptr;
        g_error = CDERR_INITIALIZATION;
        return 0;
    }
    dl.name_field = CreateWindowExA(0, "edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 8, 208, 336, 22,
                                    dl.hwnd, nullptr, nullptr, nullptr);
    if (dl.name_field)
        SetWindowLongA(dl.name_field, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(name_field_proc));
    read_folder(dl);
    HWND owner = ofn->hwndOwner;
    // Remembered so that an owner the program had disabled itself is not enabled when the dialog
    // ends.
    bool owner_was_enabled = owner && IsWindowEnabled(owner);
    if (owner_was_enabled)
        EnableWindow(owner, FALSE);
    ShowWindow(dl.hwnd, SW_SHOW);
    SetFocus(dl.name_field);
    MSG m;
    while (!dl.done && IsWindow(dl.hwnd)) {
        BOOL r = GetMessageA(&m, nullptr, 0, 0);
        // WM_QUIT was meant for the program's own loop, so it is posted again with its exit code;
        // the dialog then ends as cancelled. An error from GetMessageA ends it the same way.
        if (r <= 0) {
            if (r == 0)
                PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    if (owner_was_enabled)
        EnableWindow(owner, TRUE);
    // The handlers only set done, so the window is normally destroyed here; the check covers one
    // that was destroyed while the loop ran.
    if (IsWindow(dl.hwnd))
        DestroyWindow(dl.hwnd);
    g_dialog = nullptr;
    if (owner && IsWindow(owner))
        SetActiveWindow(owner);
    *result = dl.result;
    return dl.ok ? 1 : 0;
}

// Puts the chosen path into the program's buffers; 0 when they are too small.
int answer(OPENFILENAMEA* ofn, const std::string& path)
{
    // The terminating zero counts: "c:\maps\a.txt" has 13 bytes and needs nMaxFile of at least 14.
    // On failure the program's buffers are left untouched.
    if (path.size() + 1 > ofn->nMaxFile) {
        g_error = FNERR_BUFFERTOOSMALL;
        return 0;
    }
    memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    size_t cut = path.find_last_of("\\/");
    size_t name = cut == std::string::npos ? 0 : cut + 1;
    // Offsets count bytes from the start of the path. For "c:\maps\a.txt" the name is at 8 and the
    // extension at 10, just after the dot.
    ofn->nFileOffset = static_cast<WORD>(std::min<size_t>(name, 0xFFFF));
    size_t dot = path.find_last_of('.');
    // A dot inside a folder name, or one that begins the file name as in ".cfg", is not an
    // extension and gives 0.
    ofn->nFileExtension =
        static_cast<WORD>(dot != std::string::npos && dot > name ? std::min<size_t>(dot + 1, 0xFFFF) : 0);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        std::string title = path.substr(name);
        // Unlike the full path, a title that is too long is shortened: with room for 5 bytes
        // "maps.txt" becomes "maps" and the terminating zero.
        size_t n = ctl_utf8_prefix(title, static_cast<size_t>(ofn->nMaxFileTitle) - 1);
        memcpy(ofn->lpstrFileTitle, path.data() + name, n);
        ofn->lpstrFileTitle[n] = 0;
    }
    return 1;
}

}  // namespace

LRESULT ctl_filedlg_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Dialog* dl = g_dialog;
    // While CreateWindowExA runs, dl->hwnd is still null, so messages are accepted then;
    // afterwards only those for the dialog's own window are.
    if (!dl || (dl->hwnd && dl->hwnd != hwnd))
        return DefWindowProcA(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_PAINT: paint(hwnd); return 0;
    // Only flags the end. run_dialog destroys the window once its loop stops, after the owner has
    // been enabled again.
    case WM_CLOSE: dl->done = true; return 0;
    case WM_LBUTTONUP: {
        POINT q{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};  // client coordinates
        if (inside(k_ok, q)) {
            press_ok(*dl);
        } else if (inside(k_cancel, q)) {
            dl->done = true;
        } else if (inside(RECT{k_list_x0, k_list_y0, k_list_x1, k_list_y1}, q)) {
            // y = 40 gives (40 - 8) / 16 = row 2. Clicks below the last entry change nothing.
            int row = dl->top + (q.y - k_list_y0) / k_row;
            if (row < static_cast<int>(dl->entries.size())) {
                // A copy, because enter rebuilds the vector this entry comes from.
                const Entry e = dl->entries[static_cast<size_t>(row)];
                if (row == dl->selected && e.folder) {
                    enter(*dl, e);
                } else {
                    // Selecting a folder empties the name field, which lets OK enter that folder
                    // instead of answering with a name.
                    dl->selected = row;
                    SetWindowTextA(dl->name_field, e.folder ? "" : e.name.c_str());
                    InvalidateRect(hwnd, nullptr, TRUE);
                }
            }
        }
        return 0;
    }
    default: return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn)
{
    g_error = 0;
    if (!ofn || (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != k_size_32bit)) {
        g_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        g_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    // lpstrFile is both input and output, so its text is copied before answer overwrites it. The
    // length is bounded by nMaxFile in case the buffer holds no terminating zero.
    std::string start(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    PlatFileDialogRecord rec{ofn->lpstrTitle ? ofn->lpstrTitle : "",
                             ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "",
                             start,
                             ofn->Flags,
                             0,
                             ""};
    // The folder: the initial one, else the folder part of the file buffer;
    // the pattern: the name part of the file buffer when it holds a wildcard.
    std::string folder = rec.initial_dir, pattern = "*.*";
    // "c:\maps\*.txt" with no initial folder gives the folder "c:\maps" and the pattern "*.txt". A
    // plain file name leaves the pattern at "*.*".
    size_t cut = start.find_last_of("\\/");
    std::string name_part = cut == std::string::npos ? start : start.substr(cut + 1);
    if (folder.empty() && cut != std::string::npos)
        folder = start.substr(0, cut);
    if (name_part.find_first_of("*?") != std::string::npos)
        pattern = name_part;
    std::string chosen;
    int ok = 0;
    // Scripted answers come first, on screen as well as headless. With none queued, a headless run
    // opens the window only if a test switched interactive mode on; otherwise ok stays 0, a
    // cancel.
    if (!scripted().empty()) {
        Scripted s = scripted().front();
        scripted().pop_front();
        ok = s.ok ? 1 : 0;
        chosen = s.path;
    } else if (!plat_headless() || g_interactive) {
        ok = run_dialog(ofn, folder.empty() ? "." : folder, pattern, &chosen);
    }
    // A path that does not fit turns the success into a failure, with g_error already set by
    // answer; the record then shows no answer.
    if (ok && !answer(ofn, chosen))
        ok = 0;
    rec.ok = ok;
    rec.answer = ok ? chosen : "";
    transcript().push_back(rec);
    return ok ? TRUE : FALSE;
}

DWORD CommDlgExtendedError() { return g_error; }

// A null path is queued as an empty one, still as an accepted answer.
void plat_test_filedlg_answer(const char* path) { scripted().push_back(Scripted{true, path ? path : ""}); }
void plat_test_filedlg_cancel() { scripted().push_back(Scripted{false, ""}); }
// This is the live list, not a copy: later dialogs add to it and filedlg_reset empties it, so
// references to its records do not last.
const std::vector<PlatFileDialogRecord>& plat_test_filedlg_transcript() { return transcript(); }

void plat_test_filedlg_interactive(bool on) { g_interactive = on; }

// Returns the test switches, queued answers, transcript and error to their starting values, so
// that one test's leftovers do not answer another test's dialog. A running dialog is not ended by
// it.
void filedlg_reset()
{
    g_interactive = false;
    scripted().clear();
    transcript().clear();
    g_error = 0;
}
