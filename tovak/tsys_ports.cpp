// Message ports, receiving side.
#include "tovak/tsys_ports.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/windows.h"
#include "tovak/twin_entry.h"

// Receives messages whose bodies lie in numbered files, while the window message carries just the
// number. tsys_port_window_proc queues the number in its port and, if a callback is set, takes a
// message at once; otherwise the number waits for tsys_port_take or tsys_port_get. Taking reads
// the file into a heap block and deletes the file. tsys_ports_init must run before ports exist, as
// it empties the port list without freeing anything.
ListNode* tsys_port_list = nullptr;
ListNode* twin_link_list = nullptr;
int32_t tsys_port_base = 0;
int32_t tsys_ports_ready = 0;
int32_t tsys_port_arrived = 0;
int32_t tsys_port_last_number = 0;

namespace {

int32_t g_ports_flag = 0;

void message_file_name(char* out, size_t size, int number)
{
    snprintf(out, size, "%s%d", TSYS_PORT_FILE_PREFIX, number);
}

}  // namespace

int tsys_ports_init(int flag)
{
    g_ports_flag = flag;
    tsys_port_list = nullptr;
    if (!twin_descriptor || !twin_descriptor->previous) {
        WNDCLASSA wc{};
        wc.style = CS_NOCLOSE;
        wc.lpfnWndProc = tsys_port_window_proc;
        wc.cbWndExtra = 5;
        wc.hInstance = twin_descriptor ? twin_descriptor->instance : nullptr;
        wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        wc.lpszClassName = TSYS_PORT_CLASS;
        RegisterClassA(&wc);
    }
    plat_srand(static_cast<unsigned>(plat_time_seconds()));
    // A remainder of 0 to 31999 gives a base from 100 to 32099.
    tsys_port_base = plat_rand() % 32000 + 100;
    tsys_ports_ready = 1;
    return 1;
}

void tsys_ports_exit()
{
    while (tsys_port_list)
        tsys_port_delete(reinterpret_cast<TwinPort*>(tsys_port_list->data));
    tsys_ports_ready = 0;
}

// Takes the number received last. A file whose length field does not fit the
// file is dropped (and deleted) before anything is read from it.
TwinPortMessage* tsys_port_take(TwinPort* port)
{
    if (!port || !port->queue)
        return nullptr;
    int number = static_cast<int>(list_pop_front(&port->queue));
    port->count--;
    // Number 0 has no file: it becomes an empty message of type 2, which tsys_port_get frees and
    // reports as null.
    if (number == 0) {
        auto* m = static_cast<TwinPortMessage*>(calloc(1, sizeof(TwinPortMessage)));
        if (m)
            m->type = 2;
        return m;
    }
    char name[64];
    message_file_name(name, sizeof name, number);
    FILE* f = plat_fopen(name, "rb");
    if (!f)
        return nullptr;
    int32_t length = 0;
    long file_size = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        file_size = ftell(f);
    // Eight bytes precede the data, four for the length and four for the link, so a 20-byte file
    // can hold a length of at most 12.
    bool ok = file_size >= 8 && fseek(f, 0, SEEK_SET) == 0 && fread(&length, 4, 1, f) == 1 && length >= 0 &&
              static_cast<long>(length) <= file_size - 8;
    TwinPortMessage* m = nullptr;
    if (ok) {
        // The extra byte holds the zero written after the data; length does not count it.
        m = static_cast<TwinPortMessage*>(malloc(offsetof(TwinPortMessage, data) + static_cast<size_t>(length) + 1));
        if (m) {
            m->type = 1;
            m->length = length;
            if (fread(&m->link, 4, 1, f) != 1 ||
                fread(m->data, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length)) {
                free(m);
                m = nullptr;
            } else {
                m->data[length] = 0;
            }
        }
    }
    fclose(f);
    // Reached after a failed read too, so such a message is gone for good: its number has already
    // left the queue.
    plat_remove(name);
    return m;
}

TwinPortMessage* tsys_port_get(TwinPort* port, int32_t* length, unsigned char** data)
{
    TwinPortMessage* m = tsys_port_take(port);
    if (!m)
        return nullptr;
    if (m->type == 2) {
        free(m);
        return nullptr;
    }
    if (length)
        *length = m->length;
    if (data)
        *data = m->data;
    return m;
}

void tsys_port_delete(TwinPort* port)
{
    if (!port)
        return;
    // Each take removes one number even when it returns null, so the loop ends; it also deletes
    // the files of unread messages.
    while (port->queue)
        free(tsys_port_take(port));
    if (port->hwnd) {
        // Cleared first, so a message handled during destruction finds no port in the window
        // procedure.
        SetWindowLongA(port->hwnd, 0, 0);
        DestroyWindow(port->hwnd);
    }
    list_remove(&tsys_port_list, reinterpret_cast<intptr_t>(port));
    free(port);
}

void twin_link_close(int32_t id)
{
    for (ListNode* n = twin_link_list; n; n = n->next) {
        auto* link = reinterpret_cast<TwinLink*>(n->data);
        if (link->id != id)
            continue;
        list_remove(&twin_link_list, reinterpret_cast<intptr_t>(link));
        tsys_port_delete(link->receiver);
        tsys_port_delete(link->sender);
        free(link);
        return;
    }
}

void twin_links_close_all()
{
    // The search by id starts at the head, so each pass removes one link together with both its
    // ports.
    while (twin_link_list)
        twin_link_close(reinterpret_cast<TwinLink*>(twin_link_list->data)->id);
}

LRESULT tsys_port_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (lp != TSYS_PORT_MARKER || (msg != TSYS_PORT_MSG_ARRIVED && msg != TSYS_PORT_MSG_ANSWER))
        return DefWindowProcA(hwnd, msg, wp, lp);
    if (msg == TSYS_PORT_MSG_ANSWER)
        return 0;
    auto* port = reinterpret_cast<TwinPort*>(GetWindowLongA(hwnd, 0));
    if (!port)
        return 0;
    if (list_push_front(&port->queue, static_cast<intptr_t>(static_cast<uint16_t>(wp))))
        port->count++;
    // Releases a sender waiting in SendMessage before the callback runs, however long that takes.
    ReplyMessage(1);
    tsys_port_arrived = 1;
    tsys_port_last_number = static_cast<int32_t>(static_cast<uint16_t>(wp));
    if (port->callback) {
        int32_t length = 0;
        unsigned char* data = nullptr;
        // A newly queued number sits at the front, so it is taken ahead of older ones. On null the
        // callback is not called; otherwise the block passes to it and is not freed here.
        TwinPortMessage* m = tsys_port_get(port, &length, &data);
        if (m)
            port->callback(m, length, data);
    }
    PostMessageA(nullptr, TSYS_PORT_MSG_ARRIVED, TSYS_PORT_MSG_ANSWER, TSYS_PORT_MARKER);
    return 0;
}
