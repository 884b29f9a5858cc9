// The point-editing tools of triangle bodies: the object tool bar of the
// edit mode's point set offers them for a body (extrude the selected points,
// melt points, delete or halve an edge, add or delete a triangle, turn the
// triangles of the selected points, open the body-functions window), and the
// TOOL-Manager offers "Zeige-Textur" and "Körper bearb." for bodies.
#pragma once
#include <cstdint>

struct GEO_OBJEKT;
struct TwinWindow;

enum { PTEDIT_MSG_SIZE = 200 };

// Registers the eight bar tools (in the order the bar shows them), the two
// TOOL-Manager tools, the edit mode's release hook and the generators'
// deletion hook. 1 when every registration succeeded.
int ptedit_register_tools(void);

// The callbacks of the bar tools; each answers non-zero for success, or 0
// with a message in msg (PTEDIT_MSG_SIZE bytes).
int ptedit_body_functions(GEO_OBJEKT* o, char* msg);  // "KP_FUNCS"
int ptedit_turn_selected(GEO_OBJEKT* o, char* msg);   // "TL_DREI_UMDREH"

// "TL_DREI_DBL_SEL_PTS"
int ptedit_extrude_start(GEO_OBJEKT* o, TwinWindow* main_window, char* msg);
int ptedit_extrude_down(int view, int x, int y, char* msg);
int ptedit_extrude_up(int view, int x, int y, char* msg);
int ptedit_extrude_move(int view, int x, int y, char* msg);
int ptedit_extrude_end(void);

// "TL_SCHMELZ_DREI"
int ptedit_melt_start(GEO_OBJEKT* o, TwinWindow* main_window, char* msg);
int ptedit_melt_down(int view, int x, int y, char* msg);
int ptedit_melt_up(int view, int x, int y, char* msg);
int ptedit_melt_move(int view, int x, int y, char* msg);
int ptedit_melt_end(void);

// "TL_DELKANT" and "TL_HALBKANT": three clicks (two points, confirmation).
int ptedit_delete_edge_start(GEO_OBJEKT* o, TwinWindow* main_window, char* msg);
int ptedit_halve_edge_start(GEO_OBJEKT* o, TwinWindow* main_window, char* msg);
int ptedit_edge_down(int view, int x, int y, char* msg);
int ptedit_edge_up(int view, int x, int y, char* msg);
int ptedit_edge_move(int view, int x, int y, char* msg);
int ptedit_edge_end(void);
int ptedit_edge_step(void);  // 0 to 2

// "TL_NEWDREI" and "TL_DELDREI": four clicks (three points, confirmation).
int ptedit_new_triangle_start(GEO_OBJEKT* o, TwinWindow* main_window, char* msg);
int ptedit_delete_triangle_start(GEO_OBJEKT* o, TwinWindow* main_window, char* msg);
int ptedit_triangle_down(int view, int x, int y, char* msg);
int ptedit_triangle_up(int view, int x, int y, char* msg);
int ptedit_triangle_move(int view, int x, int y, char* msg);
int ptedit_triangle_end(void);
int ptedit_triangle_step(void);  // 0 to 3

// The operations the pickers run on two or three points; 1, or 0 with msg.
int ptedit_delete_edge(GEO_OBJEKT* o, int a, int b, char* msg);
int ptedit_halve_edge(GEO_OBJEKT* o, int a, int b, char* msg);

// The TOOL-Manager's tools on one body (checks and runs as the bench calls
// them, without the bench).
int ptedit_show_textures_check(GEO_OBJEKT* o, char* msg);
int ptedit_show_textures(GEO_OBJEKT* o, char* msg);
int ptedit_edit_body(GEO_OBJEKT* o, char* msg);
