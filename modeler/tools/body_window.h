// The body-functions window "Koerper-Funktionen": its buttons and list
// come with the window library; here it keeps its current object and its
// close callback. It opens on the screen of shell_settings; body_window_show
// creates it when needed and adds the window's refresh to the object
// model's tool table (tool_svc).
#pragma once

struct GEO_OBJEKT;
struct TwinWindow;

typedef void (*BodyWindowClosed)(void);
enum { BODY_WINDOW_BUTTONS = 21 };
int body_window_open(void);
int body_window_show(GEO_OBJEKT* body);
void body_window_refresh(void);
void body_window_close(void);
GEO_OBJEKT* body_window_object(void);
void body_window_set_close_callback(BodyWindowClosed fn);
TwinWindow* body_window_window(void);  // the window, or none before it is made
// The gadget id of button 0 .. 20, or of "Info" (BODY_WINDOW_BUTTONS); 0
// when there is no window.
int body_window_gadget(int index);
int body_window_list(void);  // the gadget id of the list "Koerper"
