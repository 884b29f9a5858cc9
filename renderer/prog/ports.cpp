// Message ports, sending side.
#include "renderer/prog/ports.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bfile.h"
#include "platform/windows.h"
#include "tovak/twin_entry.h"

// Sends data to other programs' port windows: the payload goes into a numbered file, and a window
// message then tells the receiver the number. rnd_port_find turns a name into a cached reference,
// rnd_port_send writes and announces, and the waiting variant pumps messages until the sender's
// own port holds a reply. The running number is shared by all sends and moves on only after a
// complete file. Ports created here join tsys_port_list, which this code shares with the receiving
// side.
ListNode* rnd_port_refs = nullptr;
int rnd_port_nowait = 0;

namespace {

// The running message number; -1 until the first message.
int g_number = -1;

// Creation of a message file gives up after this many numbers (a missing
// folder would otherwise have it try for ever).
constexpr int kNumberTries = 100;

// Steps by 101 and stays within 100 to 32099: 100 gives 201, 31999 wraps to 100, 32099 gives 200.
// Number 0 thus stays free for the closing notice.
int next_number(int n) { return (n + 1) % 32000 + 100; }

void put_le32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Creates the next message file: the stream with its number, or null.
FILE* create_message_file(int* number)
{
    if (g_number < 0)
        g_number = plat_rand() % 32000 + 100;
    for (int i = 0; i < kNumberTries; i++) {
        char name[64];
        snprintf(name, sizeof name, "%s%d", TSYS_PORT_FILE_PREFIX, g_number);
        FILE* f = file_create(name);
        if (f) {
            *number = g_number;
            // g_number still equals the number handed out; rnd_port_send advances it once the file
            // is complete, so a failed write uses the same number again.
            return f;
        }
        g_number = next_number(g_number);
    }
    return nullptr;
}

}  // namespace

// The window is looked up on every call, so a port that has gone gives null even if its reference
// is still listed. References are matched by window handle, not by name.
RndPortRef* rnd_port_find(const char* name)
{
    HWND hwnd = FindWindowA(TSYS_PORT_CLASS, name);
    if (!hwnd)
        return nullptr;
    for (ListNode* n = rnd_port_refs; n; n = n->next) {
        auto* ref = reinterpret_cast<RndPortRef*>(n->data);
        if (ref->hwnd == hwnd)
            return ref;
    }
    auto* ref = static_cast<RndPortRef*>(calloc(1, sizeof(RndPortRef)));
    if (!ref)
        return nullptr;
    snprintf(ref->name, sizeof ref->name, "%s", name);
    ref->hwnd = hwnd;
    if (!list_append(&rnd_port_refs, reinterpret_cast<intptr_t>(ref))) {
        free(ref);
        return nullptr;
    }
    return ref;
}

// Pointers handed out by rnd_port_find are invalid afterwards; the list is left empty and can fill
// again.
void rnd_port_refs_free()
{
    while (rnd_port_refs)
        free(reinterpret_cast<void*>(list_pop_front(&rnd_port_refs)));
}

int rnd_port_send(RndPortRef* port, TwinPort* sender, int32_t length, const void* data)
{
    if (!port || !port->hwnd || length < 0 || (length > 0 && !data))
        return 0;
    int number = 0;
    FILE* f = create_message_file(&number);
    if (!f)
        return 0;
    // Length, then sender handle, low byte first: a length of 300 is stored as 2C 01 00 00.
    unsigned char head[8];
    put_le32(head, static_cast<uint32_t>(length));
    put_le32(head + 4, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sender ? sender->hwnd : nullptr)));
    bool ok = file_write(head, 1, 8, f) == 8 &&
              (length == 0 || file_write(data, 1, static_cast<size_t>(length), f) == static_cast<size_t>(length));
    // The close comes first in the expression so that it also happens after a failed write;
    // buffered data may reach the disk only here, so its result counts too.
    ok = file_close(f) == 0 && ok;
    char name[64];
    snprintf(name, sizeof name, "%s%d", TSYS_PORT_FILE_PREFIX, number);
    if (!ok) {
        file_remove(name);
        return 0;
    }
    // Advanced before the announcement, because SendMessageA can run window procedures that send
    // in turn and need a fresh number.
    g_number = next_number(g_number);
    SendMessageA(port->hwnd, TSYS_PORT_MSG_ARRIVED, static_cast<WPARAM>(number), TSYS_PORT_MARKER);
    return 1;
}

int rnd_port_send_wait(RndPortRef* port, TwinPort* sender, int32_t length, const void* data)
{
    if (!rnd_port_send(port, sender, length, data))
        return 0;
    if (rnd_port_nowait || !sender)
        return 1;
    // The reply: messages are handled until the own port has one; a partner
    // that never answers ends the wait after half a minute.
    const DWORD start = GetTickCount();
    // A message already waiting on the port ends the wait at once, whoever sent it.
    while (sender->count == 0) {
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else if (GetTickCount() - start > 30000) {
            // Reached only when the queue is empty. The message itself has already gone out, so 0
            // here does not mean that nothing was sent.
            return 0;
        } else {
            Sleep(10);
        }
    }
    int32_t reply_length = 0;
    unsigned char* reply = nullptr;
    free(tsys_port_get(sender, &reply_length, &reply));
    return 1;
}

int rnd_port_send_by_name(const char* name, TwinPort* sender, int32_t length, const void* data)
{
    RndPortRef* port = rnd_port_find(name);
    return port ? rnd_port_send_wait(port, sender, length, data) : 0;
}

int rnd_port_send_by_name_nowait(const char* name, TwinPort* sender, int32_t length, const void* data)
{
    RndPortRef* port = rnd_port_find(name);
    return port ? rnd_port_send(port, sender, length, data) : 0;
}

void rnd_port_close_notice(RndPortMessage* record)
{
    if (!record)
        return;
    record->kind = 2;
    if (record->sender)
        SendMessageA(record->sender, TSYS_PORT_MSG_ARRIVED, 0, TSYS_PORT_MARKER);
    free(record);
}

TwinPort* rnd_port_create(const char* name)
{
    auto* port = static_cast<TwinPort*>(calloc(1, sizeof(TwinPort)));
    if (!port)
        return nullptr;
    char title[20];
    // The title keeps at most 19 characters, and FindWindowA compares the whole title, so port
    // names have to fit.
    snprintf(title, sizeof title, "%s", name ? name : "");
    port->hwnd = CreateWindowExA(0, TSYS_PORT_CLASS, title, 0, 0, 0, 0, 0, nullptr, nullptr,
                                 twin_descriptor ? twin_descriptor->instance : nullptr, nullptr);
    if (!port->hwnd || !list_push_front(&tsys_port_list, reinterpret_cast<intptr_t>(port))) {
        if (port->hwnd)
            DestroyWindow(port->hwnd);
        free(port);
        return nullptr;
    }
    SetWindowLongA(port->hwnd, 0, reinterpret_cast<LONG_PTR>(port));
    return port;
}

// Null comes back both for an existing port and for a failed creation; only *status (1 or 0) tells
// them apart.
TwinPort* rnd_port_open_or_create(const char* name, int* status)
{
    if (FindWindowA(TSYS_PORT_CLASS, name)) {
        *status = 1;
        return nullptr;
    }
    TwinPort* port = rnd_port_create(name);
    *status = port ? 2 : 0;
    return port;
}
