// Message ports, receiving side. A port is a hidden window of the class
// "TOSPORT" whose title is the port's name; the bytes travel in the file
// "c:\tmp\tmsg\m" followed by a number, which message 1224 carries.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "platform/win_types.h"

constexpr UINT TSYS_PORT_MSG_ARRIVED = 1224;
constexpr UINT TSYS_PORT_MSG_ANSWER = 1225;
constexpr LPARAM TSYS_PORT_MARKER = 1234;
constexpr const char* TSYS_PORT_FILE_PREFIX = "c:\\tmp\\tmsg\\m";
// The window class of every port, the receiving and the sending side's.
constexpr const char* TSYS_PORT_CLASS = "TOSPORT";

struct TwinPortMessage {
    int32_t link;  // carried through from the file
    int32_t type;  // 1 data, 2 empty
    int32_t length;
    unsigned char data[1];  // length bytes follow in the same block
};

using TwinPortCallback = void (*)(TwinPortMessage* message, int32_t length, unsigned char* data);

struct TwinPort {
    ListNode* queue;  // received file numbers, the one received last first
    int32_t count;
    HWND hwnd;  // window word 0 holds the port
    TwinPortCallback callback;
};

struct TwinLink {
    int32_t id;
    TwinPort* receiver;
    TwinPort* sender;
};

extern ListNode* tsys_port_list;  // TwinPort records
extern ListNode* twin_link_list;  // TwinLink records
extern int32_t tsys_port_base;    // the program's own port number base
extern int32_t tsys_ports_ready;
extern int32_t tsys_port_arrived;  // a message arrived (and its number)
extern int32_t tsys_port_last_number;

int tsys_ports_init(int flag);
void tsys_ports_exit();
TwinPortMessage* tsys_port_get(TwinPort* port, int32_t* length, unsigned char** data);
TwinPortMessage* tsys_port_take(TwinPort* port);
void tsys_port_delete(TwinPort* port);
void twin_link_close(int32_t id);
void twin_links_close_all();
LRESULT tsys_port_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
