// Curve graphs: the mapping between the values of a curve and the pixels
// of a rectangle, tick steps that leave room for their labels, and value
// axes with ticks, labels and grid lines.
#pragma once
#include <cstdint>

#include "base/list.h"

struct TwinWindow;

struct GraphMapping {
    TwinWindow* window;
    int32_t x0, y0, x1, y1;
    int32_t width, height;  // x1 - x0, y1 - y0
    float vx0, vx1, vx_span;
    float vy0, vy1, vy_span;
    intptr_t owner;
    ListNode* items;  // blocks whose first word is an id
    int32_t item_count;
    int32_t white, background, text, black, line, line_style;
    int32_t char_width, char_height;
};

// Ticks of one axis: the step (signed like the range), the first and last
// tick, their count and the label layout ("%*.*f" with width - decimals and
// decimals). count 0: no ticks.
struct GraphTicks {
    double step, first, last;
    int count;
    int label_width, decimals;
};

// The powers of ten from 10^-10 to 10^10 and ln 10 (built on first use).
extern float graph_pow10[21];
extern double graph_ln10;
void graph_init_tables(void);
// Exponent of the decade of m > 0, kept within the table (-10 to 10).
int graph_decade(double m);

GraphMapping* graph_new(TwinWindow* window, int x0, int y0, int x1, int y1, intptr_t owner);
void graph_free(GraphMapping* g);
void graph_remove_item(GraphMapping* g, intptr_t id);
void graph_set_colours(GraphMapping* g, int white, int background, int text, int black, int line, int line_style);
void graph_set_value_rect(GraphMapping* g, float vx0, float vy0, float vx1, float vy1);
double graph_x_to_value(const GraphMapping* g, int x);
double graph_y_to_value(const GraphMapping* g, int y);
int graph_value_to_x(const GraphMapping* g, double v);
int graph_value_to_y(const GraphMapping* g, double v);

// Tick spacing for room characters across (horizontal) or lines up
// (vertical); with fixed set the step in *step is kept, else it is chosen
// and written back.
int graph_ticks_horizontal(double lo, double hi, int room, int fixed, double* step, GraphTicks* out);
int graph_ticks_vertical(double lo, double hi, int lines, int fixed, double* step, GraphTicks* out);

void graph_draw_x_axis(TwinWindow* win, double lo, double hi, int x0, int x1, int y, int h, int label_colour,
                       int grid_colour, int box_colour);
void graph_draw_grid(TwinWindow* win, double x_lo, double y_lo, double x_hi, double y_hi, int x0, int y0, int x1,
                     int y1, int unused, int x_labels, int y_labels, int label_colour, int grid_colour, int box_colour,
                     int fixed, double* x_step, double* y_step);
