// The edit mode's bar pictures. Each is built once from a few strokes: a
// polyline entry {0, colour, n, x1, y1, ...} or a filled box {1, colour, x0,
// y0, x1, y1} on a 20 x 20 grid (colour 1 black, 2 white).
#include "modeler/edit/edit_pictures.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "modeler/edit/edit_mode.h"
#include "tovak/tdraw.h"

namespace {

// Builds the bar pictures as lists of 16-bit words that tdraw descriptions point into. The strokes
// of a Picture are chained with line and box, then done fills the description from the collected
// words, so it has to come after the last stroke. Sets draws every picture in its constructor and
// keeps the arrays of description pointers that the bars receive. The accessors at the end share
// one static Sets, built on the first call and kept until the program exits, so the pointers they
// return stay valid.
struct Picture {
    std::vector<int16_t> words;
    int16_t entries = 0;
    TwinPictureDescription desc{};

    // Takes x, y pairs, so pts needs an even number of values: the count written is half of them.
    // line({3, 17, 17, 17}) appends 0, 1, 2, 3, 17, 17, 17, which is seven words but one entry.
    Picture& line(std::initializer_list<int> pts)
    {
        words.push_back(0);
        words.push_back(1);
        words.push_back(static_cast<int16_t>(pts.size() / 2));
        for (int v : pts)
            words.push_back(static_cast<int16_t>(v));
        entries++;
        return *this;
    }
    Picture& box(int x0, int y0, int x1, int y1, int colour = 1)
    {
        for (int v : {1, colour, x0, y0, x1, y1})
            words.push_back(static_cast<int16_t>(v));
        entries++;
        return *this;
    }
    // The description borrows the vector's memory. A stroke added later could move that memory and
    // leave the description pointing at the old place, and a copied Picture would still point into
    // the original.
    const TwinPictureDescription* done()
    {
        desc = {20, 20, entries, static_cast<int16_t>(words.size()), words.data()};
        return &desc;
    }
};

// Small shapes the pictures are made of.
void arrow_h(Picture& p, int y)
{
    // The heads reach 3 units above and below y, so y must lie between 3 and 17 to stay on the
    // grid; y = 15 uses rows 12 to 18.
    p.line({3, y, 17, y}).line({14, y - 3, 17, y, 14, y + 3}).line({6, y - 3, 3, y, 6, y + 3});
}
void arrow_v(Picture& p, int x)
{
    p.line({x, 3, x, 17}).line({x - 3, 6, x, 3, x + 3, 6}).line({x - 3, 14, x, 17, x + 3, 14});
}
void cube(Picture& p)
{
    p.line({4, 8, 12, 8, 12, 16, 4, 16, 4, 8}).line({4, 8, 8, 4, 16, 4, 12, 8}).line({16, 4, 16, 12, 12, 16});
}
void arc(Picture& p) { p.line({4, 10, 5, 6, 8, 4, 12, 4, 15, 6, 16, 10}).line({13, 8, 16, 10, 17, 7}); }
void dots(Picture& p) { p.box(4, 4, 6, 6).box(14, 4, 16, 6).box(9, 14, 11, 16); }

// The lists point into the Picture arrays of the same object, so a Sets must stay where it was
// built. An array index is the cell position on the bar, not the number given in the constructor's
// comments.
struct Sets {
    Picture geo_buttons[EDM_CELLS];
    Picture geo_tools[EDM_CELLS];
    Picture points[EDM_CELLS];
    Picture tool;
    const TwinPictureDescription* geo_button_list[EDM_CELLS] = {};
    const TwinPictureDescription* geo_tool_list[EDM_CELLS] = {};
    const TwinPictureDescription* point_list[EDM_CELLS] = {};

    Sets()
    {
        // Geo button bar: 0 points, 2 move XY, 14 move YZ, 15 turn XZ, 4 turn
        // about a point, 6 default frame, 8 roll, 10 turn, 9 climb.
        dots(geo_buttons[0]);
        geo_buttons[0].line({3, 17, 17, 17});
        // A horizontal and a vertical arrow through the centre together give a four-way arrow.
        arrow_h(geo_buttons[1], 10), arrow_v(geo_buttons[1], 10);
        arrow_v(geo_buttons[2], 10), geo_buttons[2].line({3, 17, 9, 11});
        arc(geo_buttons[3]), geo_buttons[3].line({3, 17, 17, 17});
        arc(geo_buttons[4]), geo_buttons[4].box(9, 13, 11, 15);
        geo_buttons[5].line({4, 16, 4, 4}).line({4, 16, 16, 16}).line({4, 16, 12, 8});
        arc(geo_buttons[6]), geo_buttons[6].line({10, 12, 10, 18});
        arc(geo_buttons[7]), geo_buttons[7].line({4, 14, 16, 14});
        arc(geo_buttons[8]), geo_buttons[8].line({4, 18, 16, 12});
        // Geo tool bar: 1 select, 13 move XZ, 3 turn XY, 16 turn YZ, 5 size,
        // 7 new frame, 17 forward, 18 sideways, 19 up, 11 zero point.
        cube(geo_tools[0]), geo_tools[0].line({1, 1, 19, 1, 19, 19, 1, 19, 1, 1});
        arrow_h(geo_tools[1], 10), geo_tools[1].line({10, 3, 10, 17});
        arc(geo_tools[2]), geo_tools[2].line({3, 15, 17, 15});
        arc(geo_tools[3]), geo_tools[3].line({3, 17, 9, 11});
        geo_tools[4].line({3, 12, 8, 12, 8, 17, 3, 17, 3, 12}).line({3, 3, 17, 3, 17, 17, 3, 17, 3, 3});
        geo_tools[5].line({4, 16, 4, 4}).line({4, 16, 16, 16}).box(9, 9, 11, 11);
        cube(geo_tools[6]), geo_tools[6].line({14, 18, 18, 18});
        cube(geo_tools[7]), geo_tools[7].line({1, 18, 5, 18});
        cube(geo_tools[8]), geo_tools[8].line({18, 1, 18, 5});
        geo_tools[9].line({10, 3, 10, 17}).line({3, 10, 17, 10}).box(8, 8, 12, 12);
        // Point button bar.
        points[0].line({4, 8, 12, 8, 12, 16, 4, 16, 4, 8}).line({14, 4, 18, 4});
        dots(points[1]), points[1].line({1, 1, 19, 1, 19, 19, 1, 19, 1, 1});
        points[2].line({4, 4, 6, 6}).line({14, 4, 16, 6}).line({9, 14, 11, 16});
        points[3].box(8, 8, 12, 12);
        points[4].line({8, 8, 12, 8, 12, 12, 8, 12, 8, 8});
        points[5].line({3, 3, 17, 3, 17, 17, 3, 17, 3, 3}).box(8, 8, 12, 12);
        points[6].line({3, 3, 17, 3, 17, 17, 3, 17, 3, 3}).line({8, 8, 12, 12});
        dots(points[7]), arrow_h(points[7], 10);
        dots(points[8]), arc(points[8]);
        dots(points[9]), points[9].line({2, 2, 18, 18}).line({18, 2, 2, 18});
        dots(points[10]), points[10].line({2, 10, 18, 10});
        points[11].box(9, 9, 11, 11), arrow_h(points[11], 15);
        points[12].box(9, 9, 11, 11).line({4, 4, 16, 16}).line({16, 4, 4, 16});
        dots(points[13]), points[13].line({2, 2, 18, 18}).line({18, 2, 2, 18});
        points[14].box(9, 9, 11, 11).line({10, 2, 10, 6}).line({8, 4, 12, 4});
        tool.line({3, 3, 17, 3, 17, 17, 3, 17, 3, 3}).line({6, 10, 14, 10});
        for (int c = 0; c < EDM_CELLS; c++) {
            // Only cells 0 to 8 of this bar are drawn; the later list entries keep the null they
            // were initialised with, which marks an empty cell. The tool bar does the same from
            // cell 10 on.
            if (c < 9)
                geo_button_list[c] = geo_buttons[c].done();
            if (c < 10)
                geo_tool_list[c] = geo_tools[c].done();
            point_list[c] = points[c].done();
        }
        // The result is not needed here, but the call is: edm_tool_picture hands out desc
        // directly, and it would be empty otherwise.
        tool.done();
    }
};

Sets& sets()
{
    static Sets s;
    return s;
}

}  // namespace

const TwinPictureDescription* const* edm_geo_button_pictures(void) { return sets().geo_button_list; }
const TwinPictureDescription* const* edm_geo_tool_pictures(void) { return sets().geo_tool_list; }
const TwinPictureDescription* const* edm_point_button_pictures(void) { return sets().point_list; }
const TwinPictureDescription* edm_tool_picture(void) { return &sets().tool.desc; }
