// Button pictures: copies of static descriptions, scaled into a cell and
// drawn entry by entry.
#include <cstdlib>
#include <cstring>

#include "tovak/tdraw.h"

namespace {

// Turns a read-only word list into a heap copy that can be rescaled in place and then drawn at an
// offset in a window. A copy is made first, scaled if needed, drawn any number of times and
// finally freed. Scaling and drawing walk the words the same way: the entry length check gives the
// step to the next entry, and a length of 0 ends the walk.
constexpr int k_polyline_max = 50;  // points drawn of one polyline entry

// The length in words of the entry at i, or 0 when it does not fit.
int entry_length(const int16_t* w, int count, int i)
{
    // Every entry needs its kind and colour words before either may be read.
    if (i + 2 > count)
        return 0;
    if (w[i] == 1)
        return i + 6 <= count ? 6 : 0;
    // A polyline takes 3 words plus 2 per point, so n = 2 gives 7. The count word must lie inside
    // the list before it is read.
    if (w[i] == 0 && i + 3 <= count && w[i + 2] >= 0)
        return i + 3 + 2 * w[i + 2] <= count ? 3 + 2 * w[i + 2] : 0;
    return 0;
}

}  // namespace

TwinPicture* tdraw_new_picture(const TwinPictureDescription* description)
{
    if (!description || description->word_count < 0 || (description->word_count > 0 && !description->words))
        return nullptr;
    auto* p = static_cast<TwinPicture*>(calloc(1, sizeof(TwinPicture)));
    // The extra word keeps the request above zero bytes, so a null result means failure even for
    // an empty list.
    auto* words = static_cast<int16_t*>(calloc(static_cast<size_t>(description->word_count) + 1, sizeof(int16_t)));
    if (!p || !words) {
        free(p);
        free(words);
        return nullptr;
    }
    if (description->word_count > 0)
        memcpy(words, description->words, sizeof(int16_t) * static_cast<size_t>(description->word_count));
    p->width = description->width;
    p->height = description->height;
    p->entries = description->entries;
    p->word_count = description->word_count;
    p->words = words;
    return p;
}

// Every x becomes x * new width / width + x0, every y likewise.
void tdraw_scale_picture(TwinPicture* picture, int x0, int y0, int x1, int y1)
{
    if (!picture || picture->width <= 0 || picture->height <= 0)
        return;
    int nw = x1 - x0 + 1, nh = y1 - y0 + 1;
    // With width 10 and a cell from x0 = 5 to x1 = 24, nw is 20 and v = 3 becomes 3 * 20 / 10 + 5
    // = 11. The offset stays in the stored words, so a second scaling would scale it too.
    auto sx = [&](int16_t v) { return static_cast<int16_t>(v * nw / picture->width + x0); };
    auto sy = [&](int16_t v) { return static_cast<int16_t>(v * nh / picture->height + y0); };
    int16_t* w = picture->words;
    for (int e = 0, i = 0; e < picture->entries; ++e) {
        int len = entry_length(w, picture->word_count, i);
        if (len == 0)
            break;
        if (w[i] == 1) {
            w[i + 2] = sx(w[i + 2]);
            w[i + 3] = sy(w[i + 3]);
            w[i + 4] = sx(w[i + 4]);
            w[i + 5] = sy(w[i + 5]);
        } else {
            for (int k = 0; k < w[i + 2]; ++k) {
                w[i + 3 + 2 * k] = sx(w[i + 3 + 2 * k]);
                w[i + 4 + 2 * k] = sy(w[i + 4 + 2 * k]);
            }
        }
        i += len;
    }
    // Set only after the loop, because the lambdas divide by the old size.
    picture->width = static_cast<int16_t>(nw);
    picture->height = static_cast<int16_t>(nh);
}

// The colour switches when the code changes; an unknown kind or colour
// code (or an entry that runs past the words) ends the drawing.
void tdraw_button_picture(TwinWindow* window, const TwinPicture* picture, int x, int y)
{
    if (!window || !window->data || !window->open || !picture || !picture->words)
        return;
    int saved = tdraw_get_color(window);
    // Matches no valid code, so the first entry always sets its colour.
    int code = -1;
    const int16_t* w = picture->words;
    for (int e = 0, i = 0; e < picture->entries; ++e) {
        int len = entry_length(w, picture->word_count, i);
        int c = len ? w[i + 1] : -1;
        if (c < 0 || c > 2)
            break;
        if (c != code) {
            code = c;
            tdraw_set_color(window, c == 0   ? tdraw_background_color(window)
                                    : c == 1 ? tdraw_black_color(window)
                                             : tdraw_white_color(window));
        }
        if (w[i] == 1) {
            tdraw_fill_rect(window, x + w[i + 2], y + w[i + 3], x + w[i + 4], y + w[i + 5]);
        } else {
            // Only the points drawn are capped; the step below still uses the full length and
            // lands on the next entry.
            int n = w[i + 2] < k_polyline_max ? w[i + 2] : k_polyline_max;
            int32_t px[k_polyline_max], py[k_polyline_max];
            for (int k = 0; k < n; ++k) {
                px[k] = x + w[i + 3 + 2 * k];
                py[k] = y + w[i + 4 + 2 * k];
            }
            tdraw_polyline(window, n, px, py);
        }
        i += len;
    }
    // Reached after an early break too, so the caller's colour comes back either way.
    tdraw_set_color(window, saved);
}

void tdraw_free_picture(TwinPicture* picture)
{
    if (!picture)
        return;
    // The words are a separate allocation and must go while the struct still holds their pointer.
    free(picture->words);
    free(picture);
}
