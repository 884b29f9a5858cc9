// A grey true-colour picture for the animator's tests: w x h pixels in the
// renderer's own format, each line one step brighter than the one above,
// starting from `value`.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/picture.h"

inline void grey_picture(const std::string& name, int w, int h, uint8_t value)
{
    ASSERT_EQ(img_open_write(name.c_str(), h, w, IMG_TYPE_KALTO, 0), 1);
    std::vector<uint8_t> line(static_cast<size_t>(w));
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++)
            line[static_cast<size_t>(x)] = static_cast<uint8_t>(value + y);
        ASSERT_EQ(img_write_line(line.data(), line.data(), line.data()), 1);
    }
    ASSERT_EQ(img_close_write(), 1);
}
