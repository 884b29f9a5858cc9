// The file requester: the common open-file dialog, owned by the first open
// window of a screen. Every copy into the caller's buffers is bounded by them.
#include <cstdio>
#include <cstring>

#include "platform/windows.h"
#include "tovak/tmenu.h"
#include "tovak/twin_text.h"

char treq_path_buffer[TREQ_PATH];
char treq_title_buffer[TREQ_PATH];

// The directory part keeps its last separator ("c:\bilder\"); a path without
// one is all file name. Backslashes and slashes both separate.
void treq_split_path(const char* path, char* directory, size_t directory_size, char* file_name, size_t file_name_size)
{
    if (!path)
        path = "";
    const char* cut = nullptr;
    for (const char* c = path; *c; ++c)
        if (*c == '\\' || *c == '/')
            cut = c;
    size_t dir_len = cut ? static_cast<size_t>(cut - path) + 1 : 0;
    if (directory && directory_size > 0) {
        size_t n = dir_len < directory_size - 1 ? dir_len : directory_size - 1;
        // Cut at a character boundary, as every copy into a fixed buffer does.
        while (n > 0 && n < dir_len && (static_cast<unsigned char>(path[n]) & 0xC0) == 0x80)
            --n;
        memcpy(directory, path, n);
        directory[n] = 0;
    }
    if (file_name && file_name_size > 0)
        twin_copy_text(file_name, file_name_size, path + dir_len);
}

int treq_file(const char* title, char* directory, size_t directory_size, char* file_name, size_t file_name_size,
              char* result, size_t result_size, int32_t* error, TwinScreen* screen)
{
    if (error)
        *error = 0;
    if (!screen)
        return 0;
    TwinWindow* owner = nullptr;
    for (ListNode* n = screen->windows; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        if (w && w->open && w->data && w->data->hwnd) {
            owner = w;
            break;
        }
    }
    if (!owner)
        return 0;
    const char* dir = directory ? directory : "";
    size_t len = strlen(dir);
    bool ends = len > 0 && dir[len - 1] == '\\';
    snprintf(treq_path_buffer, sizeof treq_path_buffer, "%s%s*.*", dir, ends ? "" : "\\");
    twin_copy_text(treq_title_buffer, sizeof treq_title_buffer, file_name ? file_name : "");

    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner->data->hwnd;
    ofn.lpstrFilter = nullptr;
    ofn.lpstrFile = treq_path_buffer;
    ofn.nMaxFile = sizeof treq_path_buffer;
    ofn.lpstrFileTitle = treq_title_buffer;
    ofn.nMaxFileTitle = sizeof treq_title_buffer;
    ofn.lpstrInitialDir = dir;
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_NONETWORKBUTTON;
    if (!GetOpenFileNameA(&ofn)) {
        if (error)
            *error = static_cast<int32_t>(CommDlgExtendedError());
        return 0;
    }
    if (result && result_size > 0)
        twin_copy_text(result, result_size, treq_path_buffer);
    treq_split_path(treq_path_buffer, directory, directory ? directory_size : 0, file_name,
                    file_name ? file_name_size : 0);
    return 1;
}
