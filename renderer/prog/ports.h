// Message ports, sending side. A port is a hidden window of the class
// "TOSPORT" whose title is its name; a message travels as the file
// "c:\tmp\tmsg\m<number>" (payload length and sender handle, 32-bit
// little-endian, then the payload) and window message 1224 with the number
// and the check value 1234. The receiving side is tovak/tsys_ports.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "platform/win_types.h"
#include "tovak/tsys_ports.h"

// A port this program sends to.
struct RndPortRef {
    char name[20];
    HWND hwnd;
};

// A message as the sender builds it: the sender's port window, the kind
// (1 data, 2 closing notice) and the payload.
struct RndPortMessage {
    HWND sender;  // 32 bits of it go into the file
    int32_t kind;
    int32_t length;
    const unsigned char* data;
};

extern ListNode* rnd_port_refs;  // RndPortRef records, found again by window
// With this set a send never waits for the reply.
extern int rnd_port_nowait;

// The port of that name (window class "TOSPORT" and title): a known
// reference or a new one; null when no such window exists.
RndPortRef* rnd_port_find(const char* name);
// Writes the message file and announces it to the port: 1, or 0.
int rnd_port_send(RndPortRef* port, TwinPort* sender, int32_t length, const void* data);
// Sends, then (unless rnd_port_nowait) waits for a message on the sender's
// own port and drops it. 1, or 0.
int rnd_port_send_wait(RndPortRef* port, TwinPort* sender, int32_t length, const void* data);
int rnd_port_send_by_name(const char* name, TwinPort* sender, int32_t length, const void* data);
int rnd_port_send_by_name_nowait(const char* name, TwinPort* sender, int32_t length, const void* data);
// Sends a closing notice (number 0, no file) to the record's window and
// frees the record (taken with malloc).
void rnd_port_close_notice(RndPortMessage* record);
// This program's own port: a hidden "TOSPORT" window holding the record.
TwinPort* rnd_port_create(const char* name);
// The port of that name: *status 1 when it exists already (nothing made,
// null returned), 2 when it was made here.
TwinPort* rnd_port_open_or_create(const char* name, int* status);
// Frees the references (not the ports).
void rnd_port_refs_free();
