// Reading a picture of any readable type as a grey map.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pictures/picture.h"

int grey_map_read(const char* name, int* height, int* width, uint8_t** bytes, char* error)
{
    int h, w, type;
    if (!img_open_read(name, &h, &w, &type)) {
        std::snprintf(error, 200, "%s", img_error_text());
        img_close_read();
        return 0;
    }
    // Four spare rows: line y is read into rows y, y + 1 and y + 2 and then
    // folded into row y, so the rows below the last line stay in the block.
    size_t row = size_t(w);
    uint8_t* map = static_cast<uint8_t*>(std::malloc((size_t(h) + 4) * row + 1));
    if (!map) {
        std::snprintf(error, 200, "%s", "Kein Speicher");
        img_close_read();
        return 0;
    }
    for (int y = 0; y < h; y++) {
        uint8_t* r = map + size_t(y) * row;
        uint8_t* g = r + row;
        uint8_t* b = g + row;
        if (!img_read_line(r, g, b)) {
            std::snprintf(error, 200, "%s", img_error_text());
            std::free(map);
            img_close_read();
            return 0;
        }
        for (size_t x = 0; x < row; x++)
            r[x] = uint8_t((r[x] + g[x] + b[x]) / 3);
    }
    img_close_read();
    *height = h;
    *width = w;
    *bytes = map;
    return 1;
}
