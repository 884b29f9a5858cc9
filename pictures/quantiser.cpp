// Median-cut colour quantiser and line mapping.

#include "pictures/quantiser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win_kernel.h"

namespace {

// One cell for each colour at 5 bits per channel. The histogram and the nearest-colour cache both
// have this size, but they pack the channels in opposite orders, so an index into one must not be
// used for the other.
constexpr int CELLS = 32 * 32 * 32;
// Cutting a box takes two new records and never reuses the old one. With k not negative, 256 boxes
// need 255 cuts, that is 1 + 2 * 255 = 511 records.
constexpr int MAX_BOXES = 799;
// Not a multiple of 3: a pixel takes three offsets, so after each wrap the channels draw different
// entries and the pattern repeats only after 13123 pixels.
constexpr int NOISE_SIZE = 13123;
// Marks an unfilled cache entry; it lies outside the palette indices 0 to 255.
constexpr uint16_t UNKNOWN = 1024;

uint32_t histogram[CELLS];
int distinct = 0;

int hist_index(int r5, int g5, int b5) { return b5 * 1024 + g5 * 32 + r5; }

// A block of histogram cells and, through next, a link in the list of boxes still in play. longest
// is its widest extent as hi - lo, so 0 means a single cell that cannot be cut.
struct Box {
    int longest = 0;
    int lo[3] = {0, 0, 0};  // red, green, blue in 5-bit units, inclusive
    int hi[3] = {31, 31, 31};
    int mean[3] = {0, 0, 0};
    int next = -1;
};

Box boxes[MAX_BOXES];
int box_count = 0;  // records used in this run
// Head of a list linked by record number and sorted by falling longest, so the next box to cut is
// always first; -1 ends it.
int box_head = -1;

int16_t noise[NOISE_SIZE];
bool noise_ready = false;

// Mapping state.
const uint32_t* map_r = nullptr;
const uint32_t* map_g = nullptr;
const uint32_t* map_b = nullptr;
int map_first = 0, map_last = -1, map_ham = 0;
int16_t dither[NOISE_SIZE];
int dither_pos = 0;
uint16_t cache[CELLS];

uint32_t cell(const int* c) { return histogram[hist_index(c[0], c[1], c[2])]; }

// True when the face of the box at value v on axis a holds only empty cells.
bool face_empty(const Box& b, int axis, int v)
{
    int c[3];
    const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
    c[axis] = v;
    for (c[a1] = b.lo[a1]; c[a1] <= b.hi[a1]; c[a1]++)
        for (c[a2] = b.lo[a2]; c[a2] <= b.hi[a2]; c[a2]++)
            if (cell(c))
                return false;
    return true;
}

// Pulls each side in to the first slice that holds pixels. One pass over the axes is enough,
// because only empty cells are dropped and faces already settled stay occupied. A box without
// pixels collapses to one cell with longest 0.
void shrink(Box& b)
{
    for (int axis = 0; axis < 3; axis++) {
        while (b.hi[axis] > b.lo[axis] && face_empty(b, axis, b.hi[axis]))
            b.hi[axis]--;
        while (b.lo[axis] < b.hi[axis] && face_empty(b, axis, b.lo[axis]))
            b.lo[axis]++;
    }
    b.longest = std::max({b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2]});
}

// Takes a record for a new box; -1 when the table is full.
int new_box(const Box& from)
{
    if (box_count >= MAX_BOXES)
        return -1;
    boxes[box_count] = from;
    return box_count++;
}

// Goes behind boxes of equal longest, so equally wide boxes are cut in the order they were
// inserted.
void insert(int i)
{
    int* link = &box_head;
    while (*link >= 0 && boxes[*link].longest >= boxes[i].longest)
        link = &boxes[*link].next;
    boxes[i].next = *link;
    *link = i;
}

// Sums of the box's counts per slice along an axis.
void slice_sums(const Box& b, int axis, uint64_t* sums)
{
    int c[3];
    for (int i = 0; i < 32; i++)
        sums[i] = 0;
    for (c[0] = b.lo[0]; c[0] <= b.hi[0]; c[0]++)
        for (c[1] = b.lo[1]; c[1] <= b.hi[1]; c[1]++)
            for (c[2] = b.lo[2]; c[2] <= b.hi[2]; c[2]++)
                sums[c[axis]] += cell(c);
}

// Picks the widest axis; on a tie blue wins over green and green over red. Extents 5, 5, 3 give
// green, and 5, 5, 5 give blue.
int cut_axis(const Box& b)
{
    const int dr = b.hi[0] - b.lo[0], dg = b.hi[1] - b.lo[1], db = b.hi[2] - b.lo[2];
    if (dg >= dr)
        return dg > db ? 1 : 2;
    return db < dr ? 0 : 2;
}

// Returns the last slice of the lower half. Slices 3, 4, 5 with sums 1, 1, 8 have half 5, first
// exceeded at slice 5, so the result is 4 and the halves are 3..4 and 5..5. If the first slice
// already exceeds half, it is returned itself. For lo < hi the result stays below hi, so neither
// half has an inverted range.
int median(const Box& b, int axis)
{
    uint64_t sums[32], total = 0;
    slice_sums(b, axis, sums);
    for (int i = b.lo[axis]; i <= b.hi[axis]; i++)
        total += sums[i];
    const uint64_t half = total / 2;
    uint64_t run = 0;
    int m = b.hi[axis];
    for (int i = b.lo[axis]; i <= b.hi[axis]; i++) {
        run += sums[i];
        if (run > half) {
            m = i;
            break;
        }
    }
    return m > b.lo[axis] ? m - 1 : b.lo[axis];
}

// Mean colour of a box; false for a box without pixels (it gives no entry).
bool box_mean(Box& b)
{
    uint64_t total = 0;
    for (int axis = 0; axis < 3; axis++) {
        uint64_t sums[32], weighted = 0;
        slice_sums(b, axis, sums);
        total = 0;
        for (int i = b.lo[axis]; i <= b.hi[axis]; i++) {
            total += sums[i];
            // Slices are weighted by their 8-bit value: 3 pixels in slice 2 and 1 in slice 4 give
            // (48 + 32) / 4 = 20. The division drops the fraction.
            weighted += uint64_t(i) * 8 * sums[i];
        }
        if (total == 0)
            return false;
        b.mean[axis] = int(weighted / total);
    }
    return true;
}

void fill_noise()
{
    // The mask keeps the values at 0 to 32767, so the remainder taken in img_quant_setup_map is
    // never negative.
    for (auto& v : noise)
        v = int16_t(plat_rand() & 0x7FFF);
    noise_ready = true;
}

int distance(int r, int g, int b, int pr, int pg, int pb)
{
    return std::abs(r - pr) + std::abs(g - pg) + std::abs(b - pb);
}

int nearest(int r, int g, int b)
{
    // The start value exceeds the largest possible distance, 3 * 255 = 765, so the first entry is
    // always taken; later ones must be strictly closer, so ties go to the lowest index.
    int best = 60000, index = map_first;
    for (int i = map_first; i <= map_last; i++) {
        const int d = distance(r, g, b, int(map_r[i] & 0xFF), int(map_g[i] & 0xFF), int(map_b[i] & 0xFF));
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

// The first colour to reach a key decides the entry for every later colour with that key, so
// results depend on the order of the pixels. The cache holds for one palette only and is emptied
// by img_quant_setup_map.
int cached_nearest(int key, int r, int g, int b)
{
    if (cache[key] == UNKNOWN)
        cache[key] = uint16_t(nearest(r, g, b));
    return cache[key];
}

// The position runs on from line to line and only img_quant_setup_map sets it back, so the same
// lines mapped in the same order after a setup get the same offsets.
int next_offset()
{
    const int d = dither[dither_pos];
    if (++dither_pos >= NOISE_SIZE)
        dither_pos = 0;
    return d;
}

int clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

void img_quant_init()
{
    if (!noise_ready)
        fill_noise();
}

void img_quant_exit() {}

void img_quant_reset()
{
    std::memset(histogram, 0, sizeof histogram);
    distinct = 0;
}

void img_quant_add_line(int width, const uint8_t* red, const uint8_t* green, const uint8_t* blue)
{
    for (int x = 0; x < width; x++) {
        uint32_t& c =
            histogram[hist_index(img_quant_reduce(red[x]), img_quant_reduce(green[x]), img_quant_reduce(blue[x]))];
        if (c == 0)
            distinct++;
        // A full counter stays at its maximum; wrapping to 0 would make the cell look empty and
        // count it as distinct again.
        if (c != UINT32_MAX)
            c++;
    }
}

int img_quant_distinct() { return distinct; }

// Taking frequent colours clears their histogram cells, so the picture has to be counted again
// after img_quant_reset before another palette is built from it. The colour arrays need room for n
// entries, with n limited to 1..256.
int img_quant_make_palette(int n, int k, int* count, uint32_t* red, uint32_t* green, uint32_t* blue, char* message)
{
    *count = 0;
    uint64_t total = 0;
    for (uint32_t c : histogram)
        total += c;
    if (total == 0) {
        std::snprintf(message, 100, "Noch kein RGB-Werte");
        return 0;
    }
    if (n > 256)
        n = 256;
    if (n < 1)
        n = 1;
    if (k > n)
        k = n;

    struct Colour {
        int r, g, b;
    };
    std::vector<Colour> out;

    // 1. Frequent colours: cells holding more than 1/80 of the pixels.
    if (k > 0) {
        std::vector<int> candidates;
        // The limit is a whole-number division: 8000 pixels require at least 101 in a cell, while
        // below 80 pixels the limit is 0 and every occupied cell qualifies.
        for (int i = 0; i < CELLS; i++)
            if (histogram[i] > total / 80)
                candidates.push_back(i);
        // Equal counts keep the order of the cell index.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](int a, int b) { return histogram[a] > histogram[b]; });
        if (int(candidates.size()) < k)
            k = int(candidates.size());
        for (int i = 0; i < k; i++) {
            const int c = candidates[size_t(i)];
            out.push_back({(c & 31) * 8, ((c >> 5) & 31) * 8, ((c >> 10) & 31) * 8});
            // Removes the colour from the median cut, which would otherwise spend boxes on it
            // again. total keeps its old value, as the candidates are already chosen.
            histogram[c] = 0;
        }
    }

    // 2. Median cut of the rest into up to n - k boxes.
    box_count = 0;
    box_head = -1;
    if (n - k > 0) {
        Box first;
        shrink(first);
        insert(new_box(first));
        int live = 1;
        while (live < n - k) {
            const int i = box_head;
            box_head = boxes[i].next;
            // The list is sorted, so a first box of one cell means that no box can be cut further;
            // it goes back in the list and the palette ends up smaller than n.
            if (boxes[i].longest == 0) {
                insert(i);
                break;
            }
            const int axis = cut_axis(boxes[i]);
            const int c = median(boxes[i], axis);
            Box low = boxes[i], high = boxes[i];
            low.hi[axis] = c;
            high.lo[axis] = c + 1;
            shrink(low);
            shrink(high);
            const int a = new_box(low), b = a < 0 ? -1 : new_box(high);
            if (a < 0 || b < 0) {
                std::snprintf(message, 100, "Zu viele verschieden Farbbereiche");
                return 0;
            }
            insert(a);
            insert(b);
            live++;
        }
        // Only a box left without pixels fails here, which happens when the frequent colours used
        // up the whole histogram.
        for (int i = box_head; i >= 0; i = boxes[i].next)
            if (box_mean(boxes[i]))
                out.push_back({boxes[i].mean[0], boxes[i].mean[1], boxes[i].mean[2]});
    }

    // Sorting mixes frequent colours and box means, so an index says nothing about frequency.
    // Equal colours are not merged.
    std::stable_sort(out.begin(), out.end(), [](const Colour& a, const Colour& b) {
        if (a.r != b.r)
            return a.r < b.r;
        if (a.g != b.g)
            return a.g < b.g;
        return a.b < b.b;
    });
    for (size_t i = 0; i < out.size(); i++) {
        red[i] = uint32_t(out[i].r);
        green[i] = uint32_t(out[i].g);
        blue[i] = uint32_t(out[i].b);
    }
    *count = int(out.size());
    std::snprintf(message, 100, "Kein Fehler");
    return 1;
}

void img_quant_setup_map(int amplitude, const uint32_t* red, const uint32_t* green, const uint32_t* blue, int first,
                         int last, int ham_kind)
{
    if (!noise_ready)
        fill_noise();
    map_r = red, map_g = green, map_b = blue;
    map_first = std::clamp(first, 0, 255);
    // A last below first becomes first, so there is always at least one entry to choose from.
    map_last = std::clamp(last, map_first, 255);
    map_ham = ham_kind;
    // Amplitude 16 gives offsets from -8 to 7, amplitude 5 from -2 to 2.
    for (int i = 0; i < NOISE_SIZE; i++)
        dither[i] = amplitude >= 1 ? int16_t(noise[i] % amplitude - amplitude / 2) : int16_t(0);
    dither_pos = 0;
    for (auto& c : cache)
        c = UNKNOWN;
}

void img_quant_map_line(int width, const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint8_t* index)
{
    if (!map_r)
        return;
    if (map_ham == 0) {
        for (int x = 0; x < width; x++) {
            int r = red[x], g = green[x], b = blue[x];
            r = clamp255(r + next_offset());
            g = clamp255(g + next_offset());
            b = clamp255(b + next_offset());
            // The key is built from the dithered colour, with red in the top bits, and serves only
            // the cache.
            const int key = img_quant_reduce(r) * 1024 + img_quant_reduce(g) * 32 + img_quant_reduce(b);
            index[x] = uint8_t(cached_nearest(key, r, g, b));
        }
        return;
    }
    const bool ham8 = map_ham == 2;
    // Each HAM line starts from palette entry 0, whatever map_first is, because ham_decode starts
    // there too.
    int prev[3] = {int(map_r[0] & 0xFF), int(map_g[0] & 0xFF), int(map_b[0] & 0xFF)};
    static constexpr int BASE6[3] = {32, 48, 16}, BASE8[3] = {128, 192, 64};
    for (int x = 0; x < width; x++) {
        // Braced initialisers are evaluated left to right, so red, green and blue draw their
        // offsets in that order.
        int pix[3] = {clamp255(red[x] + next_offset()), clamp255(green[x] + next_offset()),
                      clamp255(blue[x] + next_offset())};
        int value[3];
        int key;
        if (ham8) {
            for (int c = 0; c < 3; c++)
                value[c] = pix[c];
            key = (pix[0] >> 3) * 1024 + (pix[1] >> 3) * 32 + (pix[2] >> 3);
        } else {
            // Rounds to the nearest multiple of 16; from 248 up it cuts to 240 instead, since
            // adding 8 would reach 256 and the mask would turn it into 0.
            for (int c = 0; c < 3; c++)
                value[c] = pix[c] < 248 ? (pix[c] + 8) & 0xF0 : pix[c] & 0xF0;
            key = (value[0] >> 3) * 1024 + (value[1] >> 3) * 32 + (value[2] >> 3);
        }
        const int p = cached_nearest(key, pix[0], pix[1], pix[2]);
        const int pc[3] = {int(map_r[p] & 0xFF), int(map_g[p] & 0xFF), int(map_b[p] & 0xFF)};
        const int dr = std::abs(pix[0] - prev[0]), dg = std::abs(pix[1] - prev[1]), db = std::abs(pix[2] - prev[2]);
        int axis;
        if (dg >= dr)
            axis = dg > db ? 1 : 2;
        else
            axis = db < dr ? 0 : 2;
        // The candidate that keeps the previous pixel and replaces only the channel that differs
        // most from it.
        int mod[3] = {prev[0], prev[1], prev[2]};
        mod[axis] = value[axis];
        const int dm = distance(pix[0], pix[1], pix[2], mod[0], mod[1], mod[2]);
        const int dp = distance(pix[0], pix[1], pix[2], pc[0], pc[1], pc[2]);
        // On a tie HAM8 changes the channel while HAM6 takes the palette entry.
        if (dm < dp || (ham8 && dm == dp)) {
            // The base holds the selector bits that ham_decode reads. In HAM6 a red of 96 gives 32
            // + 6 = 38, decoded as selector 2 and value 6 << 4 = 96.
            index[x] = uint8_t(ham8 ? BASE8[axis] + value[axis] / 4 : BASE6[axis] + value[axis] / 16);
            for (int c = 0; c < 3; c++)
                prev[c] = mod[c];
        } else {
            // Written without selector bits, so for HAM the palette range must end at 15 (HAM6) or
            // 63 (HAM8); a higher index would be decoded as a channel change.
            index[x] = uint8_t(p);
            for (int c = 0; c < 3; c++)
                prev[c] = pc[c];
        }
    }
}
